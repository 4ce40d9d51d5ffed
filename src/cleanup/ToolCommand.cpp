#include "cleanup/ToolCommand.h"

#include "support/Regex.h"
#include "support/Subprocess.h"
#include "support/Uuid.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// `emptiesWholeCache` marks a purge; every other command keeps part of its
// cache on purpose (what a project uses, the newest versions, what runs).
ToolCommand command(const char* id, const char* tool, QStringList arguments, double timeout,
                    bool emptiesCacheWhenMissing, bool needsDockerEngine,
                    bool emptiesWholeCache = false) {
    return ToolCommand{
        QString::fromLatin1(id), QString::fromLatin1(tool), std::move(arguments), timeout,
        emptiesCacheWhenMissing, needsDockerEngine,         emptiesWholeCache};
}

constexpr qsizetype kTailCharacters = 2000;

// The folders every tool run finds on its PATH after its own.
const char* const kCommonToolFolders[] = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin",
                                          "/usr/sbin",         "/sbin"};

QString toolPath(const QString& executable, const Platform& platform) {
    QStringList folders{QFileInfo(executable).path()};
    for (const char* folder : kCommonToolFolders)
        folders << QString::fromLatin1(folder);
    // Only plain absolute folders: "~" and version patterns name places in one
    // user's home that the tools find for themselves.
    for (const QString& extra : platform.extraToolFolders) {
        if (extra.startsWith(u'/') && !extra.contains(u'*') && !folders.contains(extra))
            folders << extra;
    }
    return folders.join(u':');
}

// Bytes at the end of `data` that start a UTF-8 sequence not yet complete.
qsizetype incompleteTail(QByteArrayView data) {
    const qsizetype size = data.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(data[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The output file read back from its start: the tail of its text, or the
// empty text when any of it is not UTF-8. Reads in pieces, keeping only the
// end, so a chatty tool costs no memory; stops at the size it had when the
// reading began, as a child that outlived its run may still be writing.
QString readOutputTail(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    const off_t size = info.st_size;
    QString text;
    QByteArray carry;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (off_t offset = 0; offset < size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(buffer.size(), size - offset));
        const ssize_t got = ::pread(fd, buffer.data(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        offset += got;
        QByteArray piece = carry;
        piece.append(buffer.constData(), got);
        const qsizetype held = incompleteTail(piece);
        carry = piece.right(held);
        piece.chop(held);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text += decoder.decode(piece);
        if (decoder.hasError())
            return {};
        // Twice the characters kept: each may take two code units.
        if (text.size() > 4 * kTailCharacters)
            text = text.right(2 * kTailCharacters + 2);
    }
    if (!carry.isEmpty())
        return {}; // ends inside a sequence
    return ToolCommand::outputTail(text);
}

} // namespace

ToolCommand ToolCommand::ArgumentCommand::command(const QString& id,
                                                  const QStringList& arguments) const {
    return ToolCommand{id, tool, fixedArguments + arguments, 600, false, needsDockerEngine, false};
}

const std::map<QString, ToolCommand>& ToolCommand::allowList() {
    static const std::map<QString, ToolCommand> table = [] {
        const ToolCommand commands[] = {
            command("npm.cache_clean", "npm", {"cache", "clean", "--force"}, 300, true, false,
                    true),
            command("yarn.cache_clean", "yarn", {"cache", "clean"}, 300, true, false, true),
            command("pnpm.store_prune", "pnpm", {"store", "prune"}, 600, true, false),
            // Isolated: neither the working folder nor PYTHON* variables
            // decide which pip runs.
            command("pip.cache_purge", "python3", {"-I", "-m", "pip", "cache", "purge"}, 300, true,
                    false, true),
            command("uv.cache_clean", "uv", {"cache", "clean"}, 300, true, false, true),
            command("pod.cache_clean", "pod", {"cache", "clean", "--all"}, 300, true, false, true),
            command("conda.clean_all", "conda", {"clean", "--all", "-y"}, 600, false, false),
            command("go.clean_modcache", "go", {"clean", "-modcache"}, 600, false, false, true),
            command("brew.cleanup", "brew", {"cleanup"}, 900, true, false),
            command("brew.cleanup_prune_all", "brew", {"cleanup", "--prune=all"}, 900, true, false),
            command("docker.system_prune", "docker", {"system", "prune", "-f"}, 900, false, true),
            command("docker.builder_prune", "docker", {"builder", "prune", "-f"}, 900, false, true),
            command("docker.image_prune_dangling", "docker", {"image", "prune", "-f"}, 900, false,
                    true),
            command("docker.image_prune_unused", "docker", {"image", "prune", "-a", "-f"}, 900,
                    false, true),
            command("docker.container_prune", "docker", {"container", "prune", "-f"}, 900, false,
                    true),
            command("simctl.delete_unavailable", "simctl", {"delete", "unavailable"}, 300, false,
                    false),
        };
        std::map<QString, ToolCommand> byId;
        for (const ToolCommand& c : commands)
            byId.emplace(c.id, c);
        return byId;
    }();
    return table;
}

const std::map<QString, ToolCommand::ArgumentCommand>& ToolCommand::argumentCommands() {
    static const std::map<QString, ArgumentCommand> table = {
        {QStringLiteral("docker.volume_remove"),
         {QStringLiteral("docker"), {"volume", "rm"}, &namePattern(), true}},
        {QStringLiteral("simctl.delete_device"),
         {QStringLiteral("simctl"), {"delete"}, &uuidPattern(), false}},
        {QStringLiteral("simctl.runtime_delete"),
         {QStringLiteral("simctl"), {"runtime", "delete"}, &namePattern(), false}},
        {QStringLiteral("ollama.rm"), {QStringLiteral("ollama"), {"rm"}, &modelPattern(), false}},
    };
    return table;
}

const std::map<QString, ToolCommand::ArgumentCommand>& ToolCommand::uninstallCommands() {
    // Non-interactive: with no terminal to answer it, flatpak's question
    // would end the run.
    static const std::map<QString, ArgumentCommand> table = {
        {QStringLiteral("flatpak.uninstall_user"),
         {QStringLiteral("flatpak"),
          {"uninstall", "--user", "--noninteractive"},
          &flatpakIdPattern(),
          false}},
    };
    return table;
}

std::optional<ToolCommand> ToolCommand::withArguments(const QString& id,
                                                      const QStringList& arguments) {
    for (const auto* table : {&argumentCommands(), &uninstallCommands()}) {
        const auto entry = table->find(id);
        if (entry == table->end())
            continue;
        // One app per uninstall, never none.
        if (table == &uninstallCommands() && arguments.size() != 1)
            return std::nullopt;
        const bool allMatch =
            std::all_of(arguments.begin(), arguments.end(), [&](const QString& argument) {
                return entry->second.pattern->match(argument).hasMatch();
            });
        if (!allMatch)
            return std::nullopt;
        return entry->second.command(id, arguments);
    }
    return std::nullopt;
}

// \A and \z instead of ^ and $: "$" would also accept a text ending in a line feed.
const QRegularExpression& ToolCommand::namePattern() {
    static const QRegularExpression pattern =
        makeFixedRegex(QStringLiteral(R"(\A[A-Za-z0-9][A-Za-z0-9_.-]*\z)"));
    return pattern;
}

const QRegularExpression& ToolCommand::uuidPattern() {
    static const QRegularExpression pattern = makeFixedRegex(QStringLiteral(
        R"(\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\z)"));
    return pattern;
}

const QRegularExpression& ToolCommand::modelPattern() {
    static const QRegularExpression pattern =
        makeFixedRegex(QStringLiteral(R"(\A[A-Za-z0-9][A-Za-z0-9._:/-]*\z)"));
    return pattern;
}

const QRegularExpression& ToolCommand::flatpakIdPattern() {
    static const QRegularExpression pattern = makeFixedRegex(
        QStringLiteral(R"(\A[A-Za-z_][A-Za-z0-9_-]*(\.[A-Za-z_][A-Za-z0-9_-]*){2,}\z)"));
    return pattern;
}

bool ToolCommand::isCachePath(const QString& path, const QString& home, const Platform& platform) {
    if (!path.startsWith(home + u'/'))
        return false;
    static const QString fragments[] = {"/Library/Caches/", "/.cache/", "/.npm/", "/.pnpm-store",
                                        "/Library/pnpm/store"};
    const auto inPath = [&](const QString& fragment) { return path.contains(fragment); };
    return std::any_of(std::begin(fragments), std::end(fragments), inPath) ||
           std::any_of(platform.extraCacheFragments.begin(), platform.extraCacheFragments.end(),
                       inPath);
}

QString ToolCommand::outputTail(const QString& text) {
    qsizetype start = text.size();
    for (qsizetype characters = 0; start > 0 && characters < kTailCharacters; ++characters) {
        --start;
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
            --start;
    }
    return text.mid(start);
}

ToolCommand::ProcessResult
ToolCommand::runProcess(const QString& executable, const QStringList& arguments,
                        const QString& workingFolder, double timeout, const Platform& platform,
                        const QString& logFolder, std::chrono::milliseconds grace) {
    // Never a path built from an empty or relative folder text.
    const QString folder = logFolder.startsWith(QLatin1Char('/')) ? logFolder : temporaryFolder();
    const QByteArray logPath = QFile::encodeName(folder + QStringLiteral("/quillmoor-tool-") +
                                                 newUuidText() + QStringLiteral(".log"));
    const int fd =
        ::open(logPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {-1, QStringLiteral("Couldn't capture the tool's output."), false};

    Subprocess::Options options(workingFolder);
    options.executable = executable;
    options.arguments = arguments;
    options.environment = Subprocess::withVariable(
        Subprocess::withVariable(Subprocess::currentEnvironment(), QStringLiteral("TMPDIR"),
                                 temporaryFolder()),
        QStringLiteral("PATH"), toolPath(executable, platform));
    options.output = Subprocess::Target::descriptor(fd);
    options.error = Subprocess::Target::descriptor(fd);

    // NaN and negative limits count as none left.
    const double seconds = timeout > 0 ? timeout : 0;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(std::min(seconds, 1e9)));

    ProcessResult result;
    try {
        const Subprocess::Result run = Subprocess::run(options, limit, grace);
        result.timedOut = run.timedOut;
        result.status = !run.timedOut && run.exit ? run.exit->status() : -1;
        result.output = readOutputTail(fd);
    } catch (const Error& error) {
        result = {-1, error.message(), false};
    }
    ::close(fd);
    ::unlink(logPath.constData());
    return result;
}

} // namespace qm
