#pragma once

#include "cleanup/CleanupRecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <sys/stat.h>

namespace qm::test {

// An item's outcome as text, "partly(message)", for readable failures.
inline std::string describe(const CleanupRecord::Outcome& outcome) {
    static const char* const names[] = {"done", "alreadyGone", "partly", "failed"};
    std::string text = names[static_cast<int>(outcome.kind)];
    if (!outcome.message.isEmpty())
        text += "(" + outcome.message.toStdString() + ")";
    return text;
}

// Something at the path, a dangling link included.
inline bool there(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

inline bool there(const QString& path) {
    return there(QFile::encodeName(path));
}

} // namespace qm::test
