#pragma once

#include "cleanup/CleanupRecord.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"
#include "support/Json.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qm {

// The program's own files in its data folder: the cleanup history, the paths
// never to suggest, the marker that the welcome was passed and a copy of the
// last scan report. Writers never fail and report nothing: a failed write
// leaves the old file whole, and the next write of the same file brings it up
// to date. Readers give the empty value for a missing or unreadable file.
class AppFiles {
public:
    // `folder` is created (0700, with its parents) on the first write.
    explicit AppFiles(QString folder) : folder_(std::move(folder)) {}
    // The data folder of this home folder under the profile.
    static AppFiles forHome(const QString& home, const Platform& platform);

    const QString& folder() const { return folder_; }
    QString historyFile() const;
    QString ignoredFile() const;
    QString welcomeFile() const;
    QString lastScanFile() const;

    // Writes `value` pretty-printed with sorted keys to `path`, atomically.
    void write(const Json& value, const QString& path) const noexcept;
    // Writes `bytes` to `path` atomically, private to its owner (0600, also
    // when an older copy was wider), making the folder first. Whether the
    // file was written; a failure leaves the old file whole.
    bool writeBytes(QByteArrayView bytes, const QString& path) const noexcept;
    // The history, newest first; the model passes historyFile().
    void saveHistory(const QList<CleanupRecord>& records, const QString& path) const noexcept;
    // The paths never to suggest, sorted by Unicode scalar values.
    void saveIgnored(const QSet<QString>& paths) const noexcept;
    // Writes the empty "welcome-done" marker.
    void markWelcomeDone() const noexcept;
    // Replaces "last-scan.json" with a copy of the finished report at
    // `reportFile`. The old copy is removed first, so a missing source leaves
    // no stored report.
    void keepLastScan(const QString& reportFile) const noexcept;

    // The stored history, newest first; empty when the file is missing or any
    // part of it does not decode.
    QList<CleanupRecord> readHistory() const;
    // The stored paths never to suggest; empty when missing or unreadable.
    QSet<QString> readIgnored() const;
    // A file or folder named "welcome-done" exists.
    bool isWelcomeDone() const;
    // The report stored in "last-scan.json" (at lastScanFile()), or nothing
    // when it is missing or does not decode.
    std::optional<ScanReport> readLastScan() const;

private:
    QString folder_;
};

} // namespace qm
