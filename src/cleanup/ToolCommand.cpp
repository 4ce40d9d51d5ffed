#include "cleanup/ToolCommand.h"

#include <algorithm>

namespace qm {

namespace {

ToolCommand command(const char* id, const char* tool, QStringList arguments, double timeout,
                    bool emptiesCacheWhenMissing, bool needsDockerEngine) {
    return ToolCommand{QString::fromLatin1(id), QString::fromLatin1(tool),
                       std::move(arguments),    timeout,
                       emptiesCacheWhenMissing, needsDockerEngine};
}

// The patterns guard arguments handed to tools, so a fixed pattern that
// doesn't compile is a programming error that must stop the program.
QRegularExpression fixedPattern(const char* pattern) {
    QRegularExpression expression(QString::fromLatin1(pattern));
    if (!expression.isValid())
        qFatal("Fixed pattern %s does not compile: %s", pattern,
               qPrintable(expression.errorString()));
    return expression;
}

} // namespace

ToolCommand ToolCommand::ArgumentCommand::command(const QString& id,
                                                  const QStringList& arguments) const {
    return ToolCommand{id, tool, fixedArguments + arguments, 600, false, needsDockerEngine};
}

const std::map<QString, ToolCommand>& ToolCommand::allowList() {
    static const std::map<QString, ToolCommand> table = [] {
        const ToolCommand commands[] = {
            command("npm.cache_clean", "npm", {"cache", "clean", "--force"}, 300, true, false),
            command("yarn.cache_clean", "yarn", {"cache", "clean"}, 300, true, false),
            command("pnpm.store_prune", "pnpm", {"store", "prune"}, 600, true, false),
            command("pip.cache_purge", "python3", {"-m", "pip", "cache", "purge"}, 300, true,
                    false),
            command("uv.cache_clean", "uv", {"cache", "clean"}, 300, true, false),
            command("pod.cache_clean", "pod", {"cache", "clean", "--all"}, 300, true, false),
            command("conda.clean_all", "conda", {"clean", "--all", "-y"}, 600, false, false),
            command("go.clean_modcache", "go", {"clean", "-modcache"}, 600, false, false),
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

// \A and \z instead of ^ and $: "$" would also accept a text ending in a line feed.
const QRegularExpression& ToolCommand::namePattern() {
    static const QRegularExpression pattern = fixedPattern(R"(\A[A-Za-z0-9][A-Za-z0-9_.-]*\z)");
    return pattern;
}

const QRegularExpression& ToolCommand::uuidPattern() {
    static const QRegularExpression pattern = fixedPattern(
        R"(\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\z)");
    return pattern;
}

const QRegularExpression& ToolCommand::modelPattern() {
    static const QRegularExpression pattern = fixedPattern(R"(\A[A-Za-z0-9][A-Za-z0-9._:/-]*\z)");
    return pattern;
}

bool ToolCommand::isCachePath(const QString& path, const QString& home) {
    if (!path.startsWith(home + u'/'))
        return false;
    static const QString fragments[] = {"/Library/Caches/", "/.cache/", "/.npm/", "/.pnpm-store",
                                        "/Library/pnpm/store"};
    return std::any_of(std::begin(fragments), std::end(fragments),
                       [&](const QString& fragment) { return path.contains(fragment); });
}

} // namespace qm
