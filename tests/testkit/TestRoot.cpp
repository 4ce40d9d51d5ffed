/*
 * Gives each test process its own root folder. The root is made on the first call to testRoot()
 * under the base that testRootBaseFor() picks, and an exit handler removes it, but only in the
 * process that made it. A process started with QM_TEST_ROOT set reuses that root and registers no
 * handler. Making a root first clears the roots of dead processes. nobodyCannotReach() and
 * reachableCopy() check whether user nobody can pass into files and, if not, copy them.
 * removeTree() gives the owner full permissions back before deleting.
 */
#include "TestRoot.h"

#include "support/RealHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qm::test {

namespace {

// The uid that nobodyCannotReach() treats as user nobody when it picks which permission bit
// applies.
constexpr uid_t kNobody = 65534;

QString errnoText(int error) {
    return QString::fromStdString(std::error_code(error, std::generic_category()).message());
}

// Either an exact match or a prefix followed by a slash, so "/tmp/b" is under "/tmp" but "/tmpx"
// is not.
bool under(const QString& path, QStringView top) {
    return path == top || path.startsWith(top.toString() + u'/');
}

// What the exit handler removes; plain pointers, as static objects may be gone
// by the time it runs.
std::string* ownedRoot = nullptr;
std::string* ownedBase = nullptr;
// The pid that made the root. removeOwnRoot() compares against it because a forked child inherits
// the exit handler.
pid_t owner = 0;

void removeOwnRoot() {
    // A forked child that exits must not take its parent's root with it.
    if (::getpid() != owner || !ownedRoot)
        return;
    // rmdir fails while the base still holds other roots, so only the last process to leave
    // removes the base.
    removeTree(QFile::decodeName(ownedRoot->c_str()));
    // The shared base goes with the last root in it; rmdir leaves it while
    // another process still has one there.
    (void)::rmdir(ownedBase->c_str());
}

// Roots left by test processes that died before their exit handler ran.
void removeStaleRoots(const QString& base) {
    // Matches the "run-<pid>-XXXXXX" names that makeRootUnder() creates.
    static const QRegularExpression name(QStringLiteral("^run-([0-9]+)-"));
    const QStringList entries =
        QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        const auto match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const pid_t pid = static_cast<pid_t>(match.captured(1).toLongLong());
        struct stat info {};
        const QString path = base + u'/' + entry;
        // Skips this process's own roots and any entry owned by another user.
        if (pid <= 0 || pid == ::getpid() ||
            ::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::geteuid())
            continue;
        // ESRCH means no such process. Any other outcome, including a live unrelated process that
        // reused the pid, leaves the root in place.
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            removeTree(path);
    }
}

// Makes a fresh root under `base`, or says why it cannot. `makeParents`
// allows creating the base's parents (never for system places).
QString makeRootUnder(const QString& base, bool makeParents, QString& why) {
    const QByteArray baseName = QFile::encodeName(base);
    // Another process's removeOwnRoot() can rmdir the base between these steps. Both an lstat
    // failure and ENOENT from mkdtemp retry, up to 20 times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (makeParents)
            QDir().mkpath(QFileInfo(base).absolutePath());
        // Mode 0711 lets other users pass through the base without listing it.
        if (::mkdir(baseName.constData(), 0711) != 0 && errno != EEXIST) {
            why = base + QStringLiteral(": ") + errnoText(errno);
            return {};
        }
        struct stat info {};
        if (::lstat(baseName.constData(), &info) != 0)
            continue; // removed by another process leaving it empty
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
            why = base + QStringLiteral(" is not a folder of this user");
            return {};
        }
        // The mode is enforced on an existing base too, so a base made with other permissions is
        // corrected.
        if ((info.st_mode & 07777) != 0711 && ::chmod(baseName.constData(), 0711) != 0) {
            why = base + QStringLiteral(": ") + errnoText(errno);
            return {};
        }
        removeStaleRoots(base);
        QByteArray pattern =
            baseName + "/run-" + QByteArray::number(static_cast<qint64>(::getpid())) + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            if (errno == ENOENT)
                continue;
            why = base + QStringLiteral(": ") + errnoText(errno);
            return {};
        }
        ::chmod(pattern.constData(), 0711);
        return QFile::decodeName(pattern);
    }
    why = base + QStringLiteral(" kept vanishing");
    return {};
}

struct State {
    QString root;
    QString refusal; // why nobody cannot reach the root, when known at creation
};

State makeState() {
    State state;
    // An inherited root registers no exit handler, so a child never removes its parent's root.
    if (const char* inherited = std::getenv("QM_TEST_ROOT"); inherited && *inherited) {
        state.root = QFile::decodeName(inherited);
        return state;
    }
    const QString binaryDir = QStringLiteral(QM_BINARY_DIR);
    const bool asRoot = ::geteuid() == 0;
    QString base = testRootBaseFor(binaryDir, realHomePath(), asRoot);
    QString why;
    state.root = makeRootUnder(base, !asRoot, why);
    // When running as root and the /srv base fails, the code falls back to the normal user's base
    // and keeps the reason, so testRootRefusal() reports it.
    if (state.root.isEmpty() && asRoot) {
        // Left alone: the cases that drop to nobody skip with this reason.
        state.refusal = QStringLiteral("no test root that user nobody can reach: ") + why;
        base = testRootBaseFor(binaryDir, realHomePath(), false);
        state.root = makeRootUnder(base, true, why);
    }
    if (state.root.isEmpty())
        throw std::runtime_error("cannot make a test root: " + why.toStdString());
    // These heap strings are never freed, so they are still valid while the exit handler runs.
    ownedRoot = new std::string(QFile::encodeName(state.root).toStdString());
    ownedBase = new std::string(QFile::encodeName(base).toStdString());
    owner = ::getpid();
    std::atexit(removeOwnRoot);
    return state;
}

const State& state() {
    // Made on first call. If makeState() throws, the static stays uninitialised and the next call
    // tries again.
    static const State made = makeState();
    return made;
}

} // namespace

QString testRootBaseFor(const QString& binaryDir, const QString& realHome, bool asRoot) {
    if (asRoot)
        return QStringLiteral("/srv/quillmoor-tests");
    // For example, a binaryDir of "/tmp/b" gives the real home's "/.cache/quillmoor-tests", while
    // "/home/u/build" gives "/home/u/build/test-homes".
    if (under(binaryDir, u"/tmp") || under(binaryDir, u"/var") ||
        under(binaryDir, u"/private/tmp") || under(binaryDir, u"/private/var"))
        return realHome + QStringLiteral("/.cache/quillmoor-tests");
    return binaryDir + QStringLiteral("/test-homes");
}

const QString& testRoot() {
    return state().root;
}

QString testRootRefusal() {
    const State& made = state();
    // A refusal recorded when the root was made wins. Otherwise the path is checked again on every
    // call.
    return made.refusal.isEmpty() ? nobodyCannotReach(made.root) : made.refusal;
}

QString nobodyCannotReach(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString level;
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    // Starts at i = -1 so that "/" is checked too. For "/a/b" the levels are "/", "/a" and "/a/b".
    for (qsizetype i = -1; i < parts.size(); ++i) {
        level = i < 0 ? QStringLiteral("/") : (i == 0 ? QString() : level) + u'/' + parts[i];
        struct stat info {};
        if (::stat(QFile::encodeName(level).constData(), &info) != 0)
            return level + QStringLiteral(": ") + errnoText(errno);
        // Non-folders are skipped, because only search permission on folders decides whether
        // nobody can pass.
        if (!S_ISDIR(info.st_mode))
            continue;
        // Chooses one class as the owner, group and other bits do: owner if the uid is nobody,
        // group if the gid is nobody, otherwise other.
        const mode_t bit = info.st_uid == kNobody   ? S_IXUSR
                           : info.st_gid == kNobody ? S_IXGRP
                                                    : S_IXOTH;
        if (!(info.st_mode & bit))
            return QStringLiteral("user nobody cannot pass %1 (mode %2)")
                .arg(level)
                .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return {};
}

QString reachableCopy(const QString& path) {
    namespace fs = std::filesystem;
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // A path is used as it stands only if it is world-readable and every folder above it is
    // passable. stat follows links here.
    if (::stat(name.constData(), &info) == 0 && (info.st_mode & S_IROTH) &&
        nobodyCannotReach(path).isEmpty())
        return path;
    static std::mutex lock;
    static QHash<QString, QString> copies;
    const std::lock_guard guard(lock);
    // Copies are keyed by the given path, so each path is copied at most once per process.
    if (const auto found = copies.constFind(path); found != copies.constEnd())
        return *found;
    // Each copy gets its own numbered folder, such as copies/0 and then copies/1, so two sources
    // with the same file name do not collide.
    const QString folder = testRoot() + QStringLiteral("/copies/") + QString::number(copies.size());
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    ::chmod(QFile::encodeName(testRoot() + QStringLiteral("/copies")).constData(), 0711);
    ::chmod(QFile::encodeName(folder).constData(), 0711);
    const QString target = folder + u'/' + QFileInfo(path).fileName();
    const fs::path to = QFile::encodeName(target).toStdString();
    std::error_code ec;
    // Symbolic links are copied as links, not as the files they point to.
    fs::copy(name.toStdString(), to, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             ec);
    if (ec)
        throw std::runtime_error("cannot copy " + path.toStdString() + ": " + ec.message());
    // Readable by everyone; what the owner may run, everyone may.
    const auto open = [](const fs::path& p) {
        struct stat st {};
        // Links are skipped because chmod would change their targets.
        if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            return;
        // Adds read for everyone, and search/execute for everyone on folders and on
        // owner-executable files. For example, 0700 with owner x becomes 0755, and 0600 becomes
        // 0644.
        mode_t mode = (st.st_mode & 07777) | 0444;
        if (S_ISDIR(st.st_mode) || (st.st_mode & S_IXUSR))
            mode |= 0111;
        ::chmod(p.c_str(), mode);
    };
    open(to);
    for (auto it = fs::recursive_directory_iterator(to, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        open(it->path());
    copies.insert(path, target);
    return target;
}

void removeTree(const QString& path) {
    namespace fs = std::filesystem;
    const fs::path top = QFile::encodeName(path).toStdString();
    std::error_code ec;
    // A link, or anything that is not a folder, is removed as itself, so a link to a folder never
    // has its target emptied.
    if (fs::is_symlink(top, ec) || !fs::is_directory(top, ec)) {
        fs::remove(top, ec);
        return;
    }
    // Owner rwx goes on each folder before the iterator steps into it, so folders left without
    // permission can still be listed and emptied.
    fs::permissions(top, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(
             top, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(top, ec);
}

} // namespace qm::test
