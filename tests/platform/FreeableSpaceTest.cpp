/*
 * Tests FreeableSpace, which counts the blocks that removing a tree would give back, meaning
 * blocks of files whose last remaining name lies in what was measured. Trees come from the shared
 * measureTrees shapes inside a fake Linux home, and test::blocksOf gives the expected sum of the
 * listed paths' own blocks. Several trees can be added to one FreeableSpace, and a file is counted
 * once all its names fall inside them. Mounts inside a tree are checked by a child run in its own
 * mount namespace.
 */
#include "platform/FreeableSpace.h"

#include "platform/UniqueFd.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"
#include "testkit/MeasureTrees.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qm;
using qm::test::ChildCase;
using qm::test::FakeHome;

namespace {

// Sizes of written files in bytes.
constexpr std::int64_t KiB = 1024;

// top and outside are siblings in the fake home; trees link into outside, and what lies there must
// stay out of top's count.
class FreeableSpaceTest : public testing::Test {
protected:
    FakeHome fake{FakeHome::Layout::Linux};
    QString top() const { return fake.home() + "/tree"; }
    QString outside() const { return fake.home() + "/outside"; }
};

TEST_F(FreeableSpaceTest, CountsTheBlocksWhoseLastNameLiesInTheTree) {
    for (const test::MeasureTree& tree : test::measureTrees()) {
        SCOPED_TRACE(tree.name);
        // A previous tree may have left top as a folder or as a file, and outside with links into
        // it, so all three are cleared.
        QDir(top()).removeRecursively();
        QFile::remove(top());
        QDir(outside()).removeRecursively();
        // make returns the paths whose blocks should count, and blocksOf sums them.
        const std::int64_t expected = test::blocksOf(tree.make(top(), outside()));
        EXPECT_EQ(FreeableSpace::of(top()), expected);
    }
}

TEST_F(FreeableSpaceTest, TreesMeasuredTogetherCountASharedFileOnce) {
    // Two Trash entries holding one name each of the same file: emptying
    // both frees it, either alone frees nothing of it.
    const QString a = fake.home() + "/a";
    const QString b = fake.home() + "/b";
    FakeHome::writeFile(a + "/video", 300 * KiB);
    test::hardLink(a + "/video", b + "/video");
    const std::int64_t video = test::blocksOf({a + "/video"});

    // Measured alone, a counts only its own folder: the video keeps a name in b, so removing a
    // frees none of it.
    EXPECT_EQ(FreeableSpace::of(a), test::blocksOf({a}));
    FreeableSpace both;
    both.addAt(AT_FDCWD, QFile::encodeName(a));
    both.addAt(AT_FDCWD, QFile::encodeName(b));
    // Together, the two folders plus the video once, since both of its names now lie inside what
    // is measured.
    EXPECT_EQ(both.bytes(), test::blocksOf({a, b}) + video);
}

TEST_F(FreeableSpaceTest, WhatIsHeldOpenAfterItsLastNameWentHoldsNothing) {
    FakeHome::writeFile(top() + "/sub/a", 64 * KiB);
    FakeHome::writeFile(fake.home() + "/file", 64 * KiB);
    const UniqueFd folder(::open(QFile::encodeName(top()).constData(), O_RDONLY | O_DIRECTORY));
    // O_PATH gives a descriptor to the file without opening it for reading, which is all addOpen
    // needs.
    const UniqueFd file(::open(QFile::encodeName(fake.home() + "/file").constData(), O_PATH));
    ASSERT_TRUE(folder.valid() && file.valid());
    FreeableSpace before;
    // addOpen counts the open object and everything in it; addInside, below, counts only what it
    // holds.
    before.addOpen(folder.get());
    before.addOpen(file.get());
    EXPECT_EQ(before.bytes(),
              test::blocksOf({top(), top() + "/sub", top() + "/sub/a", fake.home() + "/file"}));
    FreeableSpace inside;
    inside.addInside(folder.get());
    EXPECT_EQ(inside.bytes(), test::blocksOf({top() + "/sub", top() + "/sub/a"}));

    ASSERT_TRUE(QDir(top()).removeRecursively());
    ASSERT_TRUE(QFile::remove(fake.home() + "/file"));
    // The descriptors still refer to the removed objects, but with no names left they add nothing.
    FreeableSpace after;
    after.addOpen(folder.get());
    after.addOpen(file.get());
    EXPECT_EQ(after.bytes(), 0);
}

// A missing path, a relative path and an empty string each measure 0.
TEST_F(FreeableSpaceTest, NothingThereOrNoAbsolutePathMeasuresNothing) {
    EXPECT_EQ(FreeableSpace::of(fake.home() + "/missing"), 0);
    EXPECT_EQ(FreeableSpace::of("relative/path"), 0);
    EXPECT_EQ(FreeableSpace::of(QString()), 0);
}

// In its own mount namespace: a bind mount of the same disk and a tmpfs are
// mounted inside the tree, each holding a file.
TEST(FreeableSpaceChild, DISABLED_MountsInsideAreNotMeasured) {
    // The parent passes the tree's path through the environment.
    const QString top = qEnvironmentVariable("QM_CHILD_TREE");
    ASSERT_TRUE(QFile::exists(top + "/bound/kept")) << "the bind mount is missing";
    ASSERT_TRUE(QFile::exists(top + "/memory/kept")) << "the tmpfs is missing";
    // Neither mount point nor anything in it is counted, only top and the file a.
    EXPECT_EQ(FreeableSpace::of(top), test::blocksOf({top, top + "/a"}));
    // Measured from its own top, a mount counts what it holds.
    EXPECT_EQ(FreeableSpace::of(top + "/bound"),
              test::blocksOf({top + "/bound", top + "/bound/kept"}));
}

// The bind mount shows outside's 512 KiB file inside top, and the tmpfs gets its own file; both
// must stay out of top's count. The child test carries the DISABLED_ prefix, so a normal run skips
// it, and this case starts it in a new mount namespace.
TEST_F(FreeableSpaceTest, AMountInsideIsNotMeasuredIntoTheTree) {
    FakeHome::writeFile(top() + "/a", 16 * KiB);
    ASSERT_TRUE(QDir().mkpath(top() + "/bound"));
    ASSERT_TRUE(QDir().mkpath(top() + "/memory"));
    FakeHome::writeFile(outside() + "/kept", 512 * KiB);
    QM_RUN_CHILD_CASE(
        run,
        ChildCase{.test = QStringLiteral("FreeableSpaceChild.DISABLED_MountsInsideAreNotMeasured"),
                  .as = ChildCase::As::OwnMountNamespace,
                  .environment = {QStringLiteral("QM_CHILD_TREE=") + top()},
                  .mountScript = QStringLiteral("mount --bind '%1' '%2/bound' && mount -t tmpfs "
                                                "none '%2/memory' && head -c 300000 /dev/zero > "
                                                "'%2/memory/kept'")
                                     .arg(outside(), top())});
    // The child's output is printed on failure so its own messages can be seen.
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

} // namespace
