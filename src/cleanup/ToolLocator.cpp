// Finding a tool's executable: the locating members of ToolCommand (search
// folders, version folders, the developer folder).

#include "cleanup/ToolCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Only '0' to '9' count: other Unicode digits compare as plain characters in numericCompare.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Runs of ASCII digits compare by value, everything else code unit by code
// unit; texts equal under that rule fall back to plain order so the sort is total.
int numericCompare(QStringView a, QStringView b) {
    // Example: "10.2" against "9.11" compares the runs "10" and "9" first; "10" is longer, so the
    // result is 1 and "10.2" counts as the larger.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            qsizetype endA = i;
            while (endA < a.size() && isAsciiDigit(a[endA]))
                ++endA;
            qsizetype endB = j;
            while (endB < b.size() && isAsciiDigit(b[endB]))
                ++endB;
            QStringView runA = a.sliced(i, endA - i);
            QStringView runB = b.sliced(j, endB - j);
            // Leading zeros go but one digit always stays, so "007" and "7" are equal runs and "0"
            // stays "0".
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.sliced(1);
            // After stripping, the longer run is the larger number, so runs are never converted to
            // integers and any length of digits compares without overflow.
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            // Runs of equal length: digit-by-digit order is numeric order.
            if (const int c = runA.compare(runB); c != 0)
                return c;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // One text ran out: the one with less left is smaller, so "1.2" comes before "1.2.1".
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    if (restA != restB)
        return restA < restB ? -1 : 1;
    // Texts equal under the numeric rule, such as "v007" and "v7", are decided here: '0' is below
    // '7', so "v007" comes first.
    return a.compare(b);
}

// A regular file (after links) that may be executed.
bool isExecutableFile(const QString& path) {
    // stat follows links, so a link to an executable file passes; access checks with the process's
    // real user and group.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::access(native.constData(), X_OK) == 0;
}

// A profile folder: "~" stands for the home folder, a "*" component for every
// version folder of the folder before it.
QStringList expandToolFolder(const QString& pattern, const QString& home) {
    // "~" expands only alone or before "/"; a "~name" pattern stays literal.
    QString folder = pattern;
    if (folder == u'~' || folder.startsWith(QStringLiteral("~/")))
        folder = home + folder.mid(1);
    const qsizetype star = folder.indexOf(QStringLiteral("/*"));
    if (star < 0)
        return {folder};
    const QString suffix = folder.mid(star + 2);
    QStringList expanded;
    for (const QString& version : ToolCommand::versionFolders(folder.left(star)))
        expanded << version + suffix;
    // Empty when the base folder doesn't exist, so the pattern adds no folder.
    return expanded;
}

} // namespace

// On every system but macOS, simctl is never found and locate's python3 fallback is skipped.
std::optional<QString> ToolCommand::developerDirectory(const Platform& platform) {
    if (platform.kind != Platform::Kind::MacOS)
        return std::nullopt;
    return developerDirectory(QStringLiteral("/usr/bin/xcode-select"), platform);
}

std::optional<QString> ToolCommand::developerDirectory(const QString& selector,
                                                       const Platform& platform) {
    // runProcess merges standard error into the output, so any status but 0, a time-out included
    // (-1), discards it; trimmed drops the final line feed.
    const ProcessResult result =
        runProcess(selector, {QStringLiteral("-p")}, QStringLiteral("/"), 10, platform);
    const QString folder = result.output.trimmed();
    if (result.status != 0 || folder.isEmpty())
        return std::nullopt;
    return folder;
}

QStringList ToolCommand::versionFolders(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        return {};
    // Files and links are listed too, not only folders; callers append sub-paths that then simply
    // hold no executables.
    QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) {
        return name.startsWith(u'.') || name == QStringLiteral("Current");
    });
    // Descending: "18.2.0" comes before "9.11.1".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return numericCompare(a, b) > 0; });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths << folder + u'/' + name;
    return paths;
}

QStringList ToolCommand::searchDirectories(const QString& home, const Platform& platform) {
    // Order matters: locate takes the first folder holding the tool.
    QStringList folders = {
        QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.docker/bin"),
        home + QStringLiteral("/.orbstack/bin"),
        QStringLiteral("/Applications/Docker.app/Contents/Resources/bin"),
        home + QStringLiteral("/.volta/bin"),
        home + QStringLiteral("/.local/bin"),
        home + QStringLiteral("/.cargo/bin"),
        home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/Library/pnpm"),
        home + QStringLiteral("/.pyenv/shims"),
        QStringLiteral("/usr/local/go/bin"),
        home + QStringLiteral("/go/bin"),
    };
    for (const char* conda :
         {"miniconda3", "anaconda3", "miniforge3", "opt/anaconda3", "opt/miniconda3"})
        folders << home + u'/' + QString::fromLatin1(conda) + QStringLiteral("/bin");
    // Newest Node version first, so its tools win over older installations.
    for (const QString& version : versionFolders(home + QStringLiteral("/.nvm/versions/node")))
        folders << version + QStringLiteral("/bin");
    for (const QString& version :
         versionFolders(home + QStringLiteral("/Library/Application Support/fnm/node-versions")))
        folders << version + QStringLiteral("/installation/bin");
    for (const QString& version :
         versionFolders(QStringLiteral("/Library/Frameworks/Python.framework/Versions")))
        folders << version + QStringLiteral("/bin");
    // Profile folders come last, after expansion, so they never shadow the built-in ones.
    for (const QString& extra : platform.extraToolFolders)
        folders << expandToolFolder(extra, home);
    return folders;
}

std::optional<QString> ToolCommand::locate(const QString& tool, const QString& home,
                                           const Platform& platform,
                                           const DeveloperDirectoryLookup& developerDirectory) {
    // Deferred: the selector process runs only for simctl or for the python3 fallback, once per
    // call at most.
    const auto developerFolder = [&] {
        return developerDirectory ? developerDirectory()
                                  : ToolCommand::developerDirectory(platform);
    };
    // simctl is only ever taken from the developer folder, never from the search folders.
    if (tool == QStringLiteral("simctl")) {
        const std::optional<QString> folder = developerFolder();
        if (!folder)
            return std::nullopt;
        const QString candidate = *folder + QStringLiteral("/usr/bin/simctl");
        if (isExecutableFile(candidate))
            return candidate;
        return std::nullopt;
    }
    for (const QString& folder : searchDirectories(home, platform)) {
        const QString candidate = folder + u'/' + tool;
        if (isExecutableFile(candidate))
            return candidate;
    }
    // /usr/bin is not a search folder, so the system python3 is reached only here, and only when a
    // developer folder is reported.
    if (tool == QStringLiteral("python3") && developerFolder()) {
        const QString system = QStringLiteral("/usr/bin/python3");
        if (isExecutableFile(system))
            return system;
    }
    return std::nullopt;
}

} // namespace qm
