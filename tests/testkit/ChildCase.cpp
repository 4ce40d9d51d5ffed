/*
 * Runs one disabled gtest case of this same binary in a child process and reports whether it
 * passed. The child may run as user nobody through setpriv, or in a private mount namespace
 * through unshare. Each tool is first probed on /bin/true, and for nobody each reachable folder is
 * opened up. Any problem becomes a refusal text instead of a run. The child gets this process's
 * environment plus QM_TEST_ROOT and the case's own entries, and run limits it to five minutes.
 */
#include "ChildCase.h"

#include "TestRoot.h"
#include "support/Subprocess.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

namespace {

const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");
const QString kUnshare = QStringLiteral("/usr/bin/unshare");
const QStringList kAsNobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")};
const QStringList kOwnMounts = {QStringLiteral("-m"), QStringLiteral("--propagation"),
                                QStringLiteral("private")};
constexpr auto kLimit = std::chrono::minutes(5);

Subprocess::Result run(const QString& executable, const QStringList& arguments,
                       const QStringList& environment) {
    Subprocess::Options options(QDir::currentPath());
    options.executable = executable;
    options.arguments = arguments;
    options.environment = environment;
    options.output = Subprocess::Target::pipe();
    options.error = Subprocess::Target::pipe();
    return Subprocess::run(options, kLimit);
}

// Why `executable arguments /bin/true` cannot run here; empty when it can.
QString refusalOf(const QString& executable, QStringList arguments, const QString& what) {
    if (!QFile::exists(executable))
        return executable + QStringLiteral(" is not installed");
    arguments << QStringLiteral("/bin/true");
    try {
        const Subprocess::Result probe =
            run(executable, arguments, Subprocess::currentEnvironment());
        // A failed exit, a run with no exit, or a start error all become a refusal that quotes
        // what went wrong.
        if (probe.exit && probe.exit->succeeded())
            return {};
        return what + QStringLiteral(" is refused here: ") +
               QString::fromLocal8Bit(probe.error).trimmed();
    } catch (const std::exception& error) {
        return what + QStringLiteral(" is refused here: ") + QString::fromLocal8Bit(error.what());
    }
}

QString openFor(const ChildCase& child) {
    for (const QString& folder : child.reachable) {
        const QByteArray name = QFile::encodeName(folder);
        struct stat info {};
        // Adds read and search rights for everyone while keeping the other mode bits: 0700 becomes
        // 0755 and 0770 becomes 0775.
        if (::stat(name.constData(), &info) != 0 ||
            ::chmod(name.constData(), (info.st_mode & 07777) | 0755) != 0)
            return QStringLiteral("cannot open %1 for user nobody").arg(folder);
        if (const QString why = nobodyCannotReach(folder); !why.isEmpty())
            return why;
    }
    return {};
}

} // namespace

// Returns the first reason found, checked in order: not root, setpriv unusable, then a folder
// nobody cannot reach. An empty result means the run may go ahead.
QString nobodyRefusal(const QStringList& folders) {
    if (::geteuid() != 0)
        return QStringLiteral("needs root to drop to user nobody");
    if (QString why = refusalOf(kSetpriv, kAsNobody, QStringLiteral("dropping to user nobody"));
        !why.isEmpty())
        return why;
    for (const QString& folder : folders) {
        if (QString why = nobodyCannotReach(folder); !why.isEmpty())
            return why;
    }
    return {};
}

// Passing needs no refusal, exit code 0 and gtest's OK line for this test. The space after the
// name stops a longer test name with the same start from matching.
bool ChildRun::passed() const {
    return refused.isEmpty() && exitCode == 0 &&
           output.contains("[       OK ] " + QFile::encodeName(test) + ' ');
}

ChildRun runDisabledCase(const ChildCase& child) {
    ChildRun result;
    result.test = child.test;
    // NobodyWhenRoot drops to nobody only when already running as root; otherwise the child runs
    // as this user.
    const bool asNobody = child.as == ChildCase::As::Nobody ||
                          (child.as == ChildCase::As::NobodyWhenRoot && ::geteuid() == 0);
    if (asNobody)
        result.refused = nobodyRefusal();
    else if (child.as == ChildCase::As::OwnMountNamespace)
        result.refused = refusalOf(kUnshare, kOwnMounts, QStringLiteral("unshare -m"));
    if (result.refused.isEmpty() && asNobody)
        result.refused = openFor(child);
    if (!result.refused.isEmpty())
        return result;

    // The child is this binary, found through /proc/self/exe. A run as nobody uses a reachable
    // copy of it instead.
    QString self = QFile::decodeName(std::filesystem::read_symlink("/proc/self/exe").c_str());
    if (asNobody)
        self = reachableCopy(self);
    const QStringList caseArguments = {QStringLiteral("--gtest_also_run_disabled_tests"),
                                       QStringLiteral("--gtest_filter=") + child.test};
    QStringList environment = Subprocess::currentEnvironment();
    // The child uses this process's test root and leaves it to us.
    try {
        environment =
            Subprocess::withVariable(environment, QStringLiteral("QM_TEST_ROOT"), testRoot());
    } catch (const std::exception&) {
        // No root to share: a child that needs one fails on its own.
    }
    for (const QString& entry : child.environment) {
        // Each entry is split at its first '=' and overrides or adds that variable.
        const qsizetype equals = entry.indexOf(u'=');
        environment =
            Subprocess::withVariable(environment, entry.left(equals), entry.mid(equals + 1));
    }

    QString executable = self;
    QStringList arguments = caseArguments;
    if (asNobody) {
        executable = kSetpriv;
        arguments = kAsNobody + QStringList{self} + caseArguments;
    } else if (child.as == ChildCase::As::OwnMountNamespace) {
        executable = kUnshare;
        arguments = kOwnMounts;
        if (child.mountScript.isEmpty())
            arguments << self;
        else
            arguments << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                      << QStringLiteral("{ %1\n} && exec \"$0\" \"$@\"").arg(child.mountScript)
                      << self;
        arguments += caseArguments;
    }
    const Subprocess::Result ran = run(executable, arguments, environment);
    // A signalled child is reported as 128 plus the signal, so SIGKILL (9) gives 137. No exit at
    // all gives -1.
    result.exitCode = ran.exit ? ran.exit->status() : -1;
    if (ran.exit && ran.exit->signalled)
        result.exitCode = 128 + ran.exit->value;
    result.output = ran.output + ran.error;
    return result;
}

} // namespace qm::test
