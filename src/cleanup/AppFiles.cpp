/*
 * Stores and loads the program's small state files inside one data folder. Each path getter joins
 * folder_ with a fixed file name. Each save turns its value into bytes and hands them to the
 * private atomic writer. Each read goes through readFile and readJson, so a failure to open, read
 * or parse gives an empty result. The writers swallow every exception, so callers never see a
 * failure, while the readers catch only Error from decoding. keepLastScan and readLastScan meet
 * only through lastScanFile().
 */
#include "cleanup/AppFiles.h"

#include "support/AtomicFile.h"
#include "support/Error.h"
#include "support/TextList.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read error after a successful open also counts as missing, so a partial read is never
    // parsed.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<Json> readJson(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    try {
        // Whole numbers are kept as integers; a parse failure thrown as Error becomes nullopt, the
        // same as a missing file.
        return parseJson(*bytes, JsonNumbers::WholeAsIntegers);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

AppFiles AppFiles::forHome(const QString& home, const Platform& platform) {
    return AppFiles(platform.dataFolder(home));
}

QString AppFiles::historyFile() const {
    return folder_ + QStringLiteral("/history.json");
}

QString AppFiles::ignoredFile() const {
    return folder_ + QStringLiteral("/ignored.json");
}

QString AppFiles::welcomeFile() const {
    return folder_ + QStringLiteral("/welcome-done");
}

QString AppFiles::lastScanFile() const {
    return folder_ + QStringLiteral("/last-scan.json");
}

void AppFiles::write(const Json& value, const QString& path) const noexcept {
    try {
        // The bool from writeBytes is dropped here, so write gives its caller no sign of success.
        writeBytes(jsonBytes(value), path);
    } catch (...) {
        // Every writer is silent: the old file stays whole and the model's
        // state is unchanged.
    }
}

bool AppFiles::writeBytes(QByteArrayView bytes, const QString& path) const noexcept {
    try {
        makePrivateFolder(folder_);
    } catch (...) {
        // The write below fails by itself where the folder is missing.
    }
    try {
        // The temporary copy is made 0600 and renamed over the old file, so a
        // wider old copy never lends its mode to the new one.
        writeFileAtomically(path, bytes);
        return true;
    } catch (...) {
        return false;
    }
}

void AppFiles::saveHistory(const QList<CleanupRecord>& records,
                           const QString& path) const noexcept {
    try {
        write(CleanupRecord::listToJson(records), path);
    } catch (...) {
    }
}

void AppFiles::saveIgnored(const QSet<QString>& paths) const noexcept {
    try {
        // Sorting makes the bytes depend only on the set's contents, not on its hash order, so the
        // same set always writes the same file.
        QStringList sorted(paths.begin(), paths.end());
        sortByScalarValues(sorted);
        Json list = Json::array();
        for (const QString& path : sorted)
            list.push_back(toUtf8(path));
        write(list, ignoredFile());
    } catch (...) {
    }
}

void AppFiles::markWelcomeDone() const noexcept {
    try {
        // An empty file is enough, since isWelcomeDone only checks that the name exists.
        writeFileAtomically(welcomeFile(), QByteArrayView());
    } catch (...) {
    }
}

void AppFiles::keepLastScan(const QString& reportFile) const noexcept {
    try {
        makePrivateFolder(folder_);
    } catch (...) {
    }
    // Removed before the source is read, so if the read or the write below fails, readLastScan
    // finds nothing rather than the earlier report.
    QFile::remove(lastScanFile());
    try {
        // Through the private writer, so the copy is 0600 and never half written.
        if (const std::optional<QByteArray> bytes = readFile(reportFile))
            writeFileAtomically(lastScanFile(), *bytes);
    } catch (...) {
    }
}

QList<CleanupRecord> AppFiles::readHistory() const {
    const std::optional<Json> json = readJson(historyFile());
    if (!json)
        return {};
    try {
        return CleanupRecord::listFromJson(*json);
    } catch (const Error&) {
        return {};
    }
}

QSet<QString> AppFiles::readIgnored() const {
    const std::optional<Json> json = readJson(ignoredFile());
    // A file that parses but is not a JSON array is treated as unreadable.
    if (!json || !json->is_array())
        return {};
    QSet<QString> paths;
    for (const Json& element : *json) {
        const std::optional<QString> path = jsonString(element);
        // One non-string element discards the whole list, not just that element: ["a", 3] reads as
        // an empty set.
        if (!path)
            return {};
        paths.insert(*path);
    }
    return paths;
}

bool AppFiles::isWelcomeDone() const {
    return QFileInfo::exists(welcomeFile());
}

std::optional<ScanReport> AppFiles::readLastScan() const {
    // Not read at all when too large to decode.
    if (QFileInfo(lastScanFile()).size() > ScanReport::kMaxBytes)
        return std::nullopt;
    // A missing file has size 0 in QFileInfo, so it passes the size check above and is turned away
    // here instead.
    const std::optional<QByteArray> bytes = readFile(lastScanFile());
    if (!bytes)
        return std::nullopt;
    try {
        return ScanReport::decode(*bytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace qm
