/*
 * Checks the child-case runner, which runs one disabled test of this binary in a child process: as
 * user nobody, in its own mount namespace, with extra environment entries, and with a mount
 * script. It refuses, giving a reason, when nobody cannot be used. The DISABLED_ cases are the
 * children; the other tests start them and read their output.
 */
#include "testkit/ChildCase.h"

#include "testkit/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qm {
namespace {

using As = test::ChildCase::As;

// Children for the cases below; run only by them.
TEST(ChildCaseChild, DISABLED_Passes) {
    // Prints the effective uid and QM_EXTRA, so the parent can check both who the child ran as and
    // that its extra environment entry arrived.
    std::printf("uid=%u extra=%s\n", static_cast<unsigned>(::geteuid()),
                qgetenv("QM_EXTRA").constData());
}

TEST(ChildCaseChild, DISABLED_Fails) {
    ADD_FAILURE() << "failing on purpose";
}

TEST(ChildCaseChild, DISABLED_SeesItsMount) {
    const QByteArray folder = qgetenv("QM_MOUNTED");
    struct statfs info {};
    ASSERT_EQ(::statfs(folder.constData(), &info), 0);
    EXPECT_EQ(info.f_type, 0x01021994); // tmpfs
    EXPECT_TRUE(QFile::exists(QFile::decodeName(folder) + u"/made-by-the-script"_qs));
}

// One row of the outcome table: the row's name, who the child runs as, its full test name, and
// whether it should pass.
struct OutcomeCase {
    const char* name;
    As as;
    const char* test;
    bool passes;
};

class ChildCaseOutcome : public testing::TestWithParam<OutcomeCase> {};

// A child passes only when its case ran and passed, with our extra entries
// and as the user asked for.
TEST_P(ChildCaseOutcome, Outcome) {
    const OutcomeCase& c = GetParam();
    QM_RUN_CHILD_CASE(
        run,
        {.test = QString::fromUtf8(c.test), .as = c.as, .environment = {u"QM_EXTRA=given"_qs}});
    EXPECT_EQ(run.passed(), c.passes) << run.output.toStdString();
    if (c.passes) {
        // Nobody means uid 65534 here. As::Nobody always means nobody; NobodyWhenRoot means nobody
        // only when this process is root, and otherwise the child keeps our uid.
        const bool nobody = c.as == As::Nobody || (c.as == As::NobodyWhenRoot && ::geteuid() == 0);
        const unsigned uid = nobody ? 65534 : ::geteuid();
        EXPECT_TRUE(run.output.contains("uid=" + QByteArray::number(uid) + " extra=given\n"))
            << run.output.toStdString();
    } else {
        // A case name that matches nothing can leave the child exiting 0 without running a test,
        // so a missing single-pass line also counts as failure.
        EXPECT_TRUE(run.exitCode != 0 || !run.output.contains("[  PASSED  ] 1 test"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildCaseOutcome,
    testing::Values(
        OutcomeCase{"Nobody", As::Nobody, "ChildCaseChild.DISABLED_Passes", true},
        OutcomeCase{"NobodyWhenRoot", As::NobodyWhenRoot, "ChildCaseChild.DISABLED_Passes", true},
        OutcomeCase{"OwnMounts", As::OwnMountNamespace, "ChildCaseChild.DISABLED_Passes", true},
        OutcomeCase{"CaseFails", As::NobodyWhenRoot, "ChildCaseChild.DISABLED_Fails", false},
        OutcomeCase{"NoSuchCase", As::NobodyWhenRoot, "ChildCaseChild.DISABLED_Missing", false}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST(ChildCase, MountScriptRunsFirstInTheChildsNamespaceOnly) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A name the shell must not split.
    const QString mounted = folder.filePath(u"mounted here"_qs);
    ASSERT_TRUE(QDir().mkpath(mounted));
    QM_RUN_CHILD_CASE(
        run,
        {.test = u"ChildCaseChild.DISABLED_SeesItsMount"_qs,
         .as = As::OwnMountNamespace,
         .environment = {u"QM_MOUNTED="_qs + mounted},
         .mountScript =
             u"mount -t tmpfs none \"$QM_MOUNTED\" && touch \"$QM_MOUNTED/made-by-the-script\""_qs});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    // The tmpfs and its file exist only in the child's mount namespace, so in ours the folder
    // stays empty.
    EXPECT_FALSE(QFile::exists(mounted + u"/made-by-the-script"_qs));
}

// Nobody cases are refused, with the reason, where nobody cannot reach the
// folders they need; the folders above are never opened for them.
TEST(ChildCase, RefusedWhereNobodyCannotReach) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can drop to user nobody";
    QTemporaryDir folder(test::testRoot() + u"/private-XXXXXX"_qs);
    ASSERT_TRUE(folder.isValid());
    const QString inner = folder.filePath(u"inner"_qs);
    ASSERT_TRUE(QDir().mkpath(inner));
    // At 0700 only the folder's owner, root, can pass it, so nobody cannot reach inner.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0700), 0);
    const test::ChildRun run =
        test::runDisabledCase({.test = u"ChildCaseChild.DISABLED_Passes"_qs, .reachable = {inner}});
    EXPECT_EQ(run.refused, u"user nobody cannot pass "_qs + folder.path() + u" (mode 0700)"_qs);
    // nobodyRefusal gives the same reason without starting a child.
    EXPECT_EQ(test::nobodyRefusal({inner}), run.refused);
    EXPECT_FALSE(run.passed());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &info), 0);
    // The mode is unchanged, which shows the runner refused rather than loosening the folder.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(ChildCase, NobodyRefusedWithoutRoot) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may drop to nobody";
    const test::ChildRun run =
        test::runDisabledCase({.test = u"ChildCaseChild.DISABLED_Passes"_qs});
    EXPECT_EQ(run.refused, u"needs root to drop to user nobody"_qs);
    EXPECT_EQ(test::nobodyRefusal(), run.refused);
}

} // namespace
} // namespace qm
