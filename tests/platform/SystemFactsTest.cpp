/*
 * Checks three system facts against what the kernel and file system report directly:
 * usableCoreCount against this thread's scheduler affinity mask, volumeUsedBytes against the block
 * counts that stat -f prints for a temporary folder, and programFolder against the folder that
 * holds this test binary.
 */
#include "platform/SystemFacts.h"

#include "support/Subprocess.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

TEST(SystemFacts, CoresAreTheOnesThisThreadMayUse) {
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(usableCoreCount(), CPU_COUNT(&original));
    // With fewer than three allowed CPUs the loop below can't take three, and the expected count
    // of 3 would fail.
    if (CPU_COUNT(&original) < 3)
        GTEST_SKIP() << "needs three CPUs to pin to";
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    // Takes the first three CPUs of the original mask in order; for example, an allowed set
    // {0,2,5,7} gives {0,2,5}.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 3; ++cpu) {
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof pinned, &pinned), 0);
    // The count is read while pinned, and the original mask is put back before the check, so a
    // failure still leaves the thread unpinned.
    const int cores = usableCoreCount();
    ::sched_setaffinity(0, sizeof original, &original);
    EXPECT_EQ(cores, 3);
}

TEST(SystemFacts, UsedBytesAgreeWithTheFileSystemsFigures) {
    QTemporaryDir temp;
    // %b total blocks, %f free blocks, %S the fundamental block size.
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = "/usr/bin/stat";
    options.arguments = {"-f", "-c", "%b %f %S", temp.path()};
    options.output = Subprocess::Target::pipe();
    const auto result = Subprocess::run(options, 10s);
    const QList<QByteArray> figures = result.output.trimmed().split(' ');
    ASSERT_EQ(figures.size(), 3) << result.output.toStdString();
    // Used bytes are (total − free) blocks times the block size; for example, 1000 total and 400
    // free blocks of 4096 bytes give 600 × 4096 = 2,457,600.
    const std::int64_t expected =
        (figures[0].toLongLong() - figures[1].toLongLong()) * figures[2].toLongLong();
    // A volume with no used blocks must give no figure at all rather than zero.
    if (expected <= 0)
        EXPECT_EQ(volumeUsedBytes(temp.path()), std::nullopt);
    else
        EXPECT_NEAR(double(*volumeUsedBytes(temp.path())), double(expected), 64e6);
    EXPECT_EQ(volumeUsedBytes(temp.path() + "/missing"), std::nullopt);
}

TEST(SystemFacts, ProgramFolderHoldsThisTest) {
    const QString folder = programFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + "/test_platform").isExecutable()) << folder.toStdString();
}

} // namespace
