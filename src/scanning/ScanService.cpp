#include "scanning/ScanService.h"

#include "platform/DescriptorRemover.h"
#include "platform/SystemFacts.h"
#include "platform/TemporaryFolder.h"
#include "scanning/DiskWalker.h"
#include "scanning/ScanError.h"
#include "scanning/WalkError.h"
#include "scanning/WalkSpec.h"
#include "support/CancelFlag.h"
#include "support/DecimalText.h"
#include "support/Subprocess.h"
#include "support/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace qm {

namespace {

using Clock = Subprocess::Clock;

// A walk spec is a short list; a script that prints more is not printing one.
constexpr std::size_t kMaxWalkSpecBytes = 8 * 1024 * 1024;

// Thrown inside the pipeline when the scan was cancelled.
struct Cancelled {};

// Removes the walk folder with all it holds, through the one descriptor
// remover: a link put in its place, or inside it, is removed as a link and
// never followed.
void removeTemporary(const QString& temporaryFolder, const QString& folder) {
    DescriptorRemover(temporaryFolder).remove(folder);
}

// One scan's working state, shared with the thread that runs it.
class ScanRun {
public:
    ScanRun(ScanService::Settings settings, std::shared_ptr<ScanChannel> channel)
        : settings_(std::move(settings)), channel_(std::move(channel)),
          last_([channel = channel_](const ScanProgress& progress) {
              channel->yield(ScanEvent::makeProgress(progress));
          }) {}

    CancelFlag& cancelFlag() { return cancel_; }

    void run();

private:
    Subprocess::Options scriptRun(QStringList arguments) const;
    std::optional<Subprocess::Exit> waitForExit(Subprocess& script,
                                                Subprocess::Deadline deadline) const;
    std::optional<WalkSpec> listWalkSpec();
    bool walk(const WalkSpec& spec);
    QString runScanner(bool walked, int from, int to);

    ScanService::Settings settings_;
    std::shared_ptr<ScanChannel> channel_;
    LastProgress last_;
    CancelFlag cancel_;
    QString walkFolder_;
};

Subprocess::Options ScanRun::scriptRun(QStringList arguments) const {
    // The script names every folder it reads; it needs none of this program's.
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = settings_.shell;
    options.arguments = QStringList{*settings_.scriptPath} + arguments;
    options.environment = *settings_.environment;
    return options;
}

// Waits for a script to end: until `deadline`, then (or once the scan is
// cancelled) it is asked to end and given the grace period. Nothing when it
// outlived that; it is then left to end on its own.
std::optional<Subprocess::Exit> ScanRun::waitForExit(Subprocess& script,
                                                     Subprocess::Deadline deadline) const {
    for (;;) {
        auto slice = Clock::now() + std::chrono::milliseconds(100);
        if (deadline)
            slice = std::min(slice, *deadline);
        if (auto exit = script.waitUntil(slice))
            return exit;
        if (cancel_.isCancelled() || (deadline && Clock::now() >= *deadline))
            break;
    }
    script.terminate();
    return script.waitUntil(Clock::now() + settings_.terminationGrace);
}

// The first run: the walk spec on standard output within the time limit.
// Nothing when the run fails in any way; throws Cancelled.
std::optional<WalkSpec> ScanRun::listWalkSpec() {
    Subprocess::Options options = scriptRun({"--walk-spec", "--home", settings_.home});
    options.output = Subprocess::Target::pipe();
    const auto deadline = Clock::now() + settings_.walkSpecLimit;

    std::optional<Subprocess> script;
    try {
        script.emplace(options);
    } catch (const Subprocess::StartError&) {
        return std::nullopt;
    }
    std::string text;
    bool usable = true;
    {
        CancelFlag::Handler stop(cancel_, [&] {
            script->terminate();
            script->interrupt();
        });
        try {
            const auto end = script->readLines(
                [&](Subprocess::Channel, QByteArrayView line) {
                    if (text.size() + std::size_t(line.size()) + 1 > kMaxWalkSpecBytes) {
                        usable = false;
                        return;
                    }
                    text.append(line.data(), std::size_t(line.size()));
                    text.push_back('\n');
                },
                deadline);
            if (end == Subprocess::ReadEnd::DeadlinePassed)
                usable = false;
            if (end != Subprocess::ReadEnd::EndOfStreams)
                script->terminate(); // the time limit, or what it left running
        } catch (const Error&) {
            usable = false;
        }
    }
    const auto exit = waitForExit(*script, deadline);
    if (cancel_.isCancelled())
        throw Cancelled{};
    if (!usable || !exit || !exit->succeeded())
        return std::nullopt;
    WalkSpec spec = WalkSpec::parse(text);
    if (spec.roots.empty())
        return std::nullopt; // "The scanner didn't list what to measure."
    return spec;
}

// The walk on its own thread; true when the result files are complete.
// Throws Cancelled.
bool ScanRun::walk(const WalkSpec& spec) {
    const auto used = volumeUsedBytes(settings_.home);

    std::optional<WalkError::Kind> failure;
    std::thread thread([&] {
        pthread_setname_np(pthread_self(), "Quillmoor scan");
        try {
            DiskWalker walker(spec, settings_.stallLimit, settings_.makeLister);
            walker.run(
                walkFolder_, ScanService::walkerThreadCount(),
                [&](std::int64_t bytes) { last_.report(ScanProgress::measured(bytes, used)); },
                &cancel_);
        } catch (const WalkError& error) {
            failure = error.kind();
        } catch (...) {
            failure = WalkError::Kind::CannotWrite;
        }
    });
    thread.join();
    if (failure == WalkError::Kind::Cancelled || cancel_.isCancelled())
        throw Cancelled{};
    return !failure;
}

// The second run: the report, with the script's progress on standard error.
// Returns the report's path; throws ScanError, Error or Cancelled.
QString ScanRun::runScanner(bool walked, int from, int to) {
    const QString reportPath =
        settings_.temporaryFolder + "/quillmoor-scan-" + newUuidText() + ".json";
    QStringList arguments{"--out", reportPath, "--home", settings_.home};
    if (walked)
        arguments << "--walked" << walkFolder_;
    Subprocess::Options options = scriptRun(arguments);
    options.error = Subprocess::Target::pipe();

    Subprocess script(options); // a StartError ends the scan with its message
    std::deque<QString> diagnostics;
    bool silent = false;
    {
        CancelFlag::Handler stop(cancel_, [&] {
            script.terminate();
            script.interrupt();
        });
        // A script stuck on something (a pipe it reads, a device) would hold
        // the scan forever: a long silence ends the run.
        auto lastLine = Clock::now();
        for (;;) {
            const auto end = script.readLines(
                [&](Subprocess::Channel, QByteArrayView line) {
                    lastLine = Clock::now();
                    ScanService::handleScannerLine(line, from, to, last_, diagnostics);
                },
                lastLine + settings_.reportSilenceLimit);
            if (end == Subprocess::ReadEnd::DeadlinePassed) {
                if (Clock::now() < lastLine + settings_.reportSilenceLimit)
                    continue; // a line came meanwhile
                silent = true;
            }
            if (end != Subprocess::ReadEnd::EndOfStreams)
                script.terminate(); // the silence, or something it started holds the stream
            break;
        }
    }
    const auto exit = waitForExit(script, std::nullopt);
    if (cancel_.isCancelled())
        throw Cancelled{};
    if (silent) {
        diagnostics.push_back(QStringLiteral("The scanner stopped making progress."));
        while (diagnostics.size() > 3)
            diagnostics.pop_front();
        throw ScanError::failed(
            exit ? exit->status() : SIGTERM,
            QStringList(diagnostics.begin(), diagnostics.end()).join(QLatin1Char(' ')));
    }
    if (!exit)
        throw Cancelled{};
    // The scanner's own words name a path of this computer: the window says
    // what the user can do.
    if (!exit->signalled && exit->value == ScanService::kIncompleteStatus)
        throw ScanError::scannerIncomplete();
    if (!exit->succeeded())
        throw ScanError::failed(
            exit->status(),
            QStringList(diagnostics.begin(), diagnostics.end()).join(QLatin1Char(' ')));
    return reportPath;
}

void ScanRun::run() {
    if (!settings_.scriptPath) {
        channel_->fail(ScanError::scannerMissing().message());
        return;
    }
    if (const auto refusal = ScanService::homeRefusal(settings_.home, *settings_.platform)) {
        channel_->fail(*refusal);
        return;
    }
    walkFolder_ = settings_.temporaryFolder + "/quillmoor-walk-" + newUuidText();
    std::optional<QString> reportPath;
    std::optional<ScanChannel::Ending> ending;
    try {
        bool walked = false;
        if (const auto spec = listWalkSpec())
            walked = walk(*spec);
        if (cancel_.isCancelled())
            throw Cancelled{};
        const int from = walked ? 80 : std::min(last_.last(), 99);
        reportPath = runScanner(walked, from, 100);
    } catch (const Cancelled&) {
        ending = ScanChannel::Ending{ScanChannel::Ending::Kind::Cancelled, {}};
    } catch (const Error& error) {
        ending = ScanChannel::Ending{ScanChannel::Ending::Kind::Failed, error.message()};
    } catch (const std::exception& error) {
        ending = ScanChannel::Ending{ScanChannel::Ending::Kind::Failed,
                                     QString::fromLocal8Bit(error.what())};
    }
    removeTemporary(settings_.temporaryFolder, walkFolder_);
    if (reportPath) {
        channel_->yield(ScanEvent::finished(*reportPath));
        channel_->finish();
    } else if (ending->kind == ScanChannel::Ending::Kind::Cancelled) {
        channel_->finishCancelled();
    } else {
        channel_->fail(ending->message);
    }
}

bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

bool hasVariable(const QStringList& environment, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    return std::any_of(environment.begin(), environment.end(),
                       [&](const QString& entry) { return entry.startsWith(prefix); });
}

// `environment` without any entry for the variable `name`.
QStringList withoutVariable(QStringList environment, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    environment.removeIf([&](const QString& entry) { return entry.startsWith(prefix); });
    return environment;
}

// The running program's file, resolved; empty when the system doesn't say.
QString runningProgram() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
}

} // namespace

ScanService::ScanService(Settings settings) : settings_(std::move(settings)) {}

void ScanService::scan(std::shared_ptr<ScanChannel> channel) const {
    Settings settings = settings_;
    if (!settings.environment)
        settings.environment = Subprocess::currentEnvironment();
    // The scripts' sort and bash write into $TMPDIR too: they get the same
    // folder as the pipeline, a usable one.
    if (!settings.temporaryFolder.startsWith(QLatin1Char('/')))
        settings.temporaryFolder = temporaryFolderIn(*settings.environment);
    settings.environment = Subprocess::withVariable(*settings.environment, QStringLiteral("TMPDIR"),
                                                    settings.temporaryFolder);
    // The scripts find the user's data folder (and so the Trash) where the
    // profile does, whatever this process inherited.
    const QString dataHomeVariable = QStringLiteral("XDG_DATA_HOME");
    settings.environment = settings.platform->xdgDataHome.isEmpty()
                               ? withoutVariable(*settings.environment, dataHomeVariable)
                               : Subprocess::withVariable(*settings.environment, dataHomeVariable,
                                                          settings.platform->xdgDataHome);
    // The scanner never offers the running program's own file.
    if (!hasVariable(*settings.environment, QStringLiteral("QUILLMOOR_PROGRAM")))
        if (const QString program = runningProgram(); !program.isEmpty())
            settings.environment = Subprocess::withVariable(
                *settings.environment, QStringLiteral("QUILLMOOR_PROGRAM"), program);
    auto run = std::make_shared<ScanRun>(std::move(settings), channel);
    std::weak_ptr<ScanRun> weak = run;
    channel->setOnTermination([weak] {
        if (auto alive = weak.lock())
            alive->cancelFlag().cancel();
    });
    std::thread([run] { run->run(); }).detach();
}

std::optional<QString> ScanService::locateScript(const QString& executableDir,
                                                 const QString& buildTree,
                                                 const QString& sourceResources) {
    const QString installed = QDir::cleanPath(executableDir + "/../share/quillmoor/scan.sh");
    if (isFile(installed))
        return installed;
    const QString tree = QDir::cleanPath(buildTree);
    const QString dir = QDir::cleanPath(executableDir);
    if (!buildTree.isEmpty() && (dir == tree || dir.startsWith(tree + '/'))) {
        const QString source = QDir::cleanPath(sourceResources + "/scan.sh");
        if (isFile(source))
            return source;
    }
    return std::nullopt;
}

std::optional<QString> ScanService::locateScript() {
    return locateScript(programFolder(), QStringLiteral(QM_SCANNING_BUILD_TREE),
                        QStringLiteral(QM_SCANNING_SOURCE_RESOURCES));
}

int ScanService::walkerThreadCount(int cores) {
    return std::min(std::max(2 * cores, 4), 16);
}

int ScanService::walkerThreadCount() {
    return walkerThreadCount(usableCoreCount());
}

namespace {

// The resolved path of `path`, or its cleaned text when it can't be resolved.
QString resolvedPath(const QString& path) {
    QString resolved = QDir::cleanPath(path);
    if (char* real = ::realpath(QFile::encodeName(path).constData(), nullptr)) {
        resolved = QFile::decodeName(real);
        ::free(real);
    }
    return resolved;
}

// An account's home folder other than `resolvedHome` that lies inside it:
// NAME under each homes top, and each single home (no links, as the scanner
// finds them). Empty when there is none.
QString heldHome(const QString& resolvedHome, const Platform& platform, const QString& root) {
    QStringList candidates;
    for (const QString& top : platform.homesTops) {
        const QString folder = root + QLatin1Char('/') + top;
        const QStringList names =
            QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString& name : names)
            if (top + QLatin1Char('/') + name != platform.sharedHome)
                candidates << folder + QLatin1Char('/') + name;
    }
    for (const QString& single : platform.singleHomeTops)
        candidates << root + QLatin1Char('/') + single;
    const QString below = resolvedHome == QLatin1String("/") ? resolvedHome : resolvedHome + '/';
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.isDir() || info.isSymLink())
            continue;
        const QString real = resolvedPath(candidate);
        if (real != resolvedHome && real.startsWith(below))
            return candidate;
    }
    return {};
}

} // namespace

std::optional<QString> ScanService::homeRefusal(const QString& home, const Platform& platform,
                                                const QString& systemRoot) {
    if (home.contains(QLatin1Char('\t')) || home.contains(QLatin1Char('\n')) ||
        home.contains(QLatin1Char('\r')))
        return QStringLiteral(
            "The home folder's path holds a tab or a line break. Quillmoor can't scan it.");
    // A name that is not UTF-8 arrives with replacement characters and names
    // another folder.
    if (home.contains(QChar::ReplacementCharacter) ||
        QFile::decodeName(QFile::encodeName(home)) != home)
        return QStringLiteral(
            "The home folder's path is not valid UTF-8. Quillmoor can't scan it.");
    const QString resolved = resolvedPath(home);
    if (resolved == QLatin1String("/"))
        return QStringLiteral(
            "Quillmoor can't scan \"/\" as the home folder: it holds the whole system.");
    const QStringList parts = resolved.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool system = (parts.size() == 1 && platform.systemTops.contains(parts[0])) ||
                        (parts.size() == 2 && parts[0] == QLatin1String("private") &&
                         platform.privateSystemFolders.contains(parts[1]));
    if (system)
        return QStringLiteral("The home folder %1 is a folder of the system. Quillmoor can't "
                              "scan it as a home folder.")
            .arg(resolved);
    QString root = systemRoot;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (const QString other = heldHome(resolved, platform, root); !other.isEmpty())
        return QStringLiteral("The home folder %1 holds another account's home folder (%2). "
                              "Quillmoor scans one account's own home folder.")
            .arg(resolved, other);
    return std::nullopt;
}

void ScanService::handleScannerLine(QByteArrayView line, int from, int to, LastProgress& progress,
                                    std::deque<QString>& diagnostics) {
    static constexpr QByteArrayView kProgress("@progress ");
    if (line.startsWith(kProgress)) {
        QByteArrayView rest = line.sliced(kProgress.size());
        while (!rest.isEmpty() && rest.front() == ' ')
            rest = rest.sliced(1);
        const qsizetype blank = rest.indexOf(' ');
        const QByteArrayView first = blank < 0 ? rest : rest.first(blank);
        const QByteArrayView message = blank < 0 ? QByteArrayView() : rest.sliced(blank + 1);
        if (const auto number =
                parseDecimal(std::string_view(first.data(), std::size_t(first.size())))) {
            const auto n = std::clamp<std::int64_t>(*number, 0, 100);
            const int percent = from + static_cast<int>(n * (to - from) / 100);
            progress.report(percent, QString::fromUtf8(message));
            return;
        }
    } else if (line.startsWith("@done")) {
        return;
    }
    // A blank line tells nothing and would push a real message out.
    if (line.trimmed().isEmpty())
        return;
    diagnostics.push_back(QString::fromUtf8(line));
    while (diagnostics.size() > 3)
        diagnostics.pop_front();
}

} // namespace qm
