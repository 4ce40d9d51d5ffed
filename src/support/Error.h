#pragma once

#include <QString>
#include <stdexcept>

namespace qm {

// The project's error: an operation that fails throws one, carrying the
// sentence a person may be shown.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace qm
