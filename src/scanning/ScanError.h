#pragma once

#include "support/Error.h"

#include <QString>
#include <cstdint>

namespace qm {

// Why a scan ended without a report.
class ScanError : public Error {
public:
    enum class Kind {
        Failed,            // a run of the scanner ended badly
        ScannerMissing,    // the scanner script is not installed with the program
        ScannerIncomplete, // a part or a table of the scanner is missing or unreadable
    };

    // "The scan stopped (code <status>). <detail>". A script ended by a
    // signal reports the signal's number as its status.
    static ScanError failed(std::int32_t status, const QString& detail);
    // "The scanner is missing from the app. Reinstall Quillmoor."
    static ScanError scannerMissing();
    // "Quillmoor's scanner is incomplete. Reinstall Quillmoor." What is
    // missing, and where, is the scanner's own message, never the window's.
    static ScanError scannerIncomplete();

    Kind kind() const noexcept { return kind_; }
    std::int32_t status() const noexcept { return status_; }
    const QString& detail() const noexcept { return detail_; }

private:
    ScanError(Kind kind, const QString& message, std::int32_t status, QString detail)
        : Error(message), kind_(kind), status_(status), detail_(std::move(detail)) {}

    Kind kind_;
    std::int32_t status_;
    QString detail_;
};

} // namespace qm
