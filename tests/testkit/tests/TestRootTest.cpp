/*
 * Tests the per-process test root: testRootBaseFor's choice of base folder, and the live root's
 * place, name and mode. It also tests a read inside the root as nobody, the root's removal after a
 * run (including a dead process's leftover), and nobodyCannotReach naming the folder that blocks.
 * The children here are this binary run again with one disabled case.
 */
#include "testkit/TestRoot.h"

#include "support/Subprocess.h"
#include "testkit/ChildCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

// One row: the row's name, the build folder, whether the process runs as root, and the base
// expected for the fixed home.
struct BaseCase {
    const char* name;
    const char* binaryDir;
    bool asRoot;
    const char* expected;
};

class TestRootBase : public testing::TestWithParam<BaseCase> {};

TEST_P(TestRootBase, Rule) {
    const BaseCase& c = GetParam();
    EXPECT_EQ(test::testRootBaseFor(QString::fromUtf8(c.binaryDir), u"/home/ann"_qs, c.asRoot),
              QString::fromUtf8(c.expected));
}

// For non-root runs, a build folder under /tmp or /var, or /tmp itself, moves to a cache folder in
// the home, while /tmpfs only shares the text and stays. As root, the base is one fixed folder
// under /srv whatever the build folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestRootBase,
    testing::Values(
        BaseCase{"BuildTreeElsewhere", "/home/ann/q/build", false, "/home/ann/q/build/test-homes"},
        BaseCase{"BuildTreeUnderTmp", "/tmp/ci/q/build", false, "/home/ann/.cache/quillmoor-tests"},
        BaseCase{"BuildTreeIsTmp", "/tmp", false, "/home/ann/.cache/quillmoor-tests"},
        BaseCase{"BuildTreeUnderVar", "/var/lib/ci/build", false,
                 "/home/ann/.cache/quillmoor-tests"},
        BaseCase{"NameOnlyStartsLikeTmp", "/tmpfs/build", false, "/tmpfs/build/test-homes"},
        // Root's build tree may lie under a private folder: never used.
        BaseCase{"RootUnderPrivateFolder", "/root/p/build", true, "/srv/quillmoor-tests"},
        BaseCase{"RootUnderTmp", "/tmp/ci/q/build", true, "/srv/quillmoor-tests"}),
    [](const testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

// Compares whole path parts: "/tmpfs" is not under "/tmp", which needs equality or a "/tmp/"
// prefix.
bool under(const QString& path, const QString& top) {
    return path == top || path.startsWith(top + u'/');
}

TEST(TestRoot, OutsideTmpAndVarAndMadeForThisProcess) {
    const QString root = test::testRoot();
    // canonicalFilePath resolves links, so a root reached through a link into /tmp still fails. It
    // is empty when the root does not exist.
    const QString real = QFileInfo(root).canonicalFilePath();
    ASSERT_FALSE(real.isEmpty()) << root.toStdString();
    for (const QString& top : {u"/tmp"_qs, u"/var"_qs})
        EXPECT_FALSE(under(real, top)) << real.toStdString();
    // The name carries this process's id, so the roots of two running processes differ.
    EXPECT_TRUE(
        QFileInfo(root).fileName().startsWith(u"run-"_qs + QString::number(::getpid()) + u'-'))
        << root.toStdString();
    if (::geteuid() == 0 && test::testRootRefusal().isEmpty()) {
        EXPECT_EQ(QFileInfo(root).absolutePath(), u"/srv/quillmoor-tests"_qs);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &info), 0);
        // 0711 lets other users pass through the root without listing it.
        EXPECT_EQ(info.st_mode & 07777, 0711u);
    }
}

// The child half of NobodyReadsAFileInside.
TEST(TestRootChild, DISABLED_ReadAsNobody) {
    // The runner must have dropped this child to nobody, uid 65534.
    EXPECT_EQ(::geteuid(), 65534u);
    QFile file(qEnvironmentVariable("QM_READ_FILE"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(file.readAll(), "inside");
}

TEST(TestRoot, NobodyReadsAFileInside) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to user nobody";
    if (const QString why = test::testRootRefusal(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir folder(test::testRoot() + u"/reach-XXXXXX"_qs);
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"file"_qs);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("inside");
    }
    // Listing the folder as reachable has the runner check that nobody can pass each folder above
    // it, and refuse otherwise.
    QM_RUN_CHILD_CASE(run, {.test = u"TestRootChild.DISABLED_ReadAsNobody"_qs,
                            .environment = {u"QM_READ_FILE="_qs + file},
                            .reachable = {folder.path()}});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

// The child half of GoneAfterTheRun: makes its own root, says where, and
// either exits or dies without running its exit handlers.
TEST(TestRootChild, DISABLED_MakeRoot) {
    const QString root = test::testRoot();
    QFile file(root + u"/left"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::printf("root=%s\n", QFile::encodeName(root).constData());
    // std::_Exit skips exit handlers and need not flush stdio, so the line is flushed first, and
    // the root is left on disk.
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("QM_DIE"))
        std::_Exit(0);
}

// Runs DISABLED_MakeRoot as a test process of its own (not sharing our root)
// and gives the root it made.
QString rootOfAChild(bool die) {
    QStringList environment = Subprocess::currentEnvironment();
    environment.removeIf([](const QString& entry) { return entry.startsWith(u"QM_TEST_ROOT="); });
    if (die)
        environment << u"QM_DIE=1"_qs;
    Subprocess::Options options(QDir::currentPath());
    options.executable = QFile::decodeName(std::filesystem::read_symlink("/proc/self/exe").c_str());
    options.arguments = {u"--gtest_also_run_disabled_tests"_qs,
                         u"--gtest_filter=TestRootChild.DISABLED_MakeRoot"_qs};
    options.environment = environment;
    options.output = Subprocess::Target::pipe();
    options.error = Subprocess::Target::pipe();
    const Subprocess::Result result = Subprocess::run(options, std::chrono::minutes(2));
    EXPECT_TRUE(result.exit && result.exit->succeeded()) << result.error.toStdString();
    const qsizetype at = result.output.indexOf("root=");
    if (at < 0)
        return {};
    const qsizetype end = result.output.indexOf('\n', at);
    // Skips the five bytes of "root=" and stops at the newline: for "root=/r/run-7-x\n" at 0,
    // mid(5, 10) gives "/r/run-7-x".
    return QFile::decodeName(result.output.mid(at + 5, end - at - 5));
}

TEST(TestRoot, GoneAfterTheRun) {
    const QString root = rootOfAChild(false);
    ASSERT_FALSE(root.isEmpty());
    EXPECT_NE(root, test::testRoot());
    // A child's root lies beside ours in the same base folder, and an ordinary exit removes it.
    EXPECT_EQ(QFileInfo(root).absolutePath(), QFileInfo(test::testRoot()).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(root)) << root.toStdString();

    // One left by a process that died is removed by the next that makes its own.
    const QString stale = rootOfAChild(true);
    ASSERT_FALSE(stale.isEmpty());
    // _Exit left the stale root and its file in place.
    EXPECT_TRUE(QFileInfo::exists(stale + u"/left"_qs)) << stale.toStdString();
    const QString next = rootOfAChild(false);
    // Making the next child's root cleared the stale one, and that child's own root went at its
    // exit.
    EXPECT_FALSE(QFileInfo::exists(stale)) << stale.toStdString();
    EXPECT_FALSE(QFileInfo::exists(next)) << next.toStdString();
    // Ours is untouched by them.
    EXPECT_TRUE(QFileInfo(test::testRoot()).isDir());
}

TEST(TestRoot, NobodyCannotReachNamesTheFolderInTheWay) {
    QTemporaryDir folder(test::testRoot() + u"/walls-XXXXXX"_qs);
    ASSERT_TRUE(folder.isValid());
    const QString inner = folder.filePath(u"inner"_qs);
    ASSERT_TRUE(QDir().mkpath(inner));
    // inner itself is open, so only the 0700 parent can block, and the message must name that
    // folder, not inner.
    ASSERT_EQ(::chmod(QFile::encodeName(inner).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0700), 0);
    EXPECT_EQ(test::nobodyCannotReach(inner),
              u"user nobody cannot pass "_qs + folder.path() + u" (mode 0700)"_qs);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
    // Whether nobody can then reach inner also depends on the folders above the test root, so that
    // part is checked only when the root itself is reachable.
    if (test::nobodyCannotReach(test::testRoot()).isEmpty()) {
        EXPECT_EQ(test::nobodyCannotReach(inner), QString());
    }
}

} // namespace
} // namespace qm
