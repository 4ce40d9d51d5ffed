// The planner on a report the real scanner wrote about a generated home.

#include "DisposalText.h"
#include "cleanup/CleanupPlanner.h"
#include "cleanup/PathRule.h"
#include "support/RealHome.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace qm;
using Disposal = CleanupItem::Disposal;

namespace {

// Runs the real scan script on a generated Linux home under a fake system root, decodes the JSON
// report it writes, and plans that report with CleanupPlanner for Linux. seen() reduces each
// planned item to four strings keyed by id, with the home shortened to "~" and the root to
// "<sys>", so whole maps compare with one EXPECT_EQ. The first test checks the full plan, the SDK
// byte split and the size order. The second test hides folders behind symlinks and checks that
// nothing is offered twice or through a link. MB is decimal, so 11 * MB is 11,000,000 bytes.
constexpr std::int64_t MB = 1'000'000;

// The defaulted == lets EXPECT_EQ compare whole maps of these, and operator<< below makes a
// failing comparison print each field.
struct Seen {
    std::string name;
    std::string detail;
    std::string group;
    std::string disposal;
    bool operator==(const Seen&) const = default;
};

// Prints as {name | detail | group | disposal}.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.name << " | " << s.detail << " | " << s.group << " | " << s.disposal
              << "}";
}

// The plan's items by id, with the home written as "~" and the fake system
// root as "<sys>".
std::map<std::string, Seen> seen(const QList<CleanupItem>& items, const test::FakeHome& fh) {
    // Takes the text by value, so replace() edits a copy. The home is replaced before the system
    // root, and every occurrence of each is replaced.
    const auto shorter = [&](QString text) {
        return text.replace(fh.home(), QStringLiteral("~"))
            .replace(fh.sysroot(), QStringLiteral("<sys>"))
            .toStdString();
    };
    // Ordered by id. A second item with the same id overwrites the first, so a duplicate id
    // shrinks the map and fails the comparison.
    std::map<std::string, Seen> out;
    for (const CleanupItem& item : items)
        out[shorter(item.id)] = {
            item.name.toStdString(), shorter(item.detail), item.group.rawValue().toStdString(),
            qm::test::describe(item.disposal, qm::test::DisposalDetail::Brief)};
    return out;
}

// The path rule refuses system folders such as /tmp, so a build tree there (a
// fresh clone in the temporary folder, say) can't hold the fake home; the real
// home's cache folder can.
TEST(PlannerOnAScan, LinuxHomeGivesTheExpectedPlan) {
    // Items not written below, such as ~/Movies/holiday.mkv and org.example.Viewer, must come from
    // this layout.
    test::FakeHome fh(test::FakeHome::Layout::Linux);
    const QString h = fh.home();
    // Enough real bytes for the places that should pass the 10 MB threshold.
    test::FakeHome::writeFile(h + "/.cache/go-build/cd/big-d", 11 * MB);
    test::FakeHome::writeFile(h + "/Android/Sdk/system-images/android-34/x86_64/vendor.img",
                              11 * MB);
    test::FakeHome::writeFile(h + "/Android/Sdk/platform-tools/fastboot", 12 * MB);
    test::FakeHome::writeFile(h + "/.npm/_cacache/content-v2/sha512/aa/big", 11 * MB);
    test::FakeHome::writeFile(h + "/Projects/web/node_modules/big/dist.js", 11 * MB);
    // The 40 here appears in the expected detail "project untouched for 40 days".
    test::FakeHome::age(h + "/Projects/web", 40);
    test::FakeHome::writeFile(h + "/.cache/some-editor/blobs", 11 * MB);
    test::FakeHome::writeFile(h + "/.local/share/notes-app/attachments.db", 11 * MB);
    // This report is not rewritten, so the log folder keeps its fake-root path and is expected as
    // "<sys>/var/log".
    test::FakeHome::writeFile(fh.sysroot() + "/var/log/journal/system.journal", 11 * MB);

    const QString out = fh.outFolder() + "/report.json";
    const auto run = test::runScanScript({"--out", out, "--home", h}, fh.sysroot());
    // ASSERT stops the test if the scanner failed, printing its error output.
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ScanReport report = ScanReport::decode(file.readAll());

    // The host home comes from the report and falls back to h. The next line checks that the
    // planner settles on h.
    const CleanupPlanner planner(report, {}, Platform::forLinux(), report.hostHome().value_or(h),
                                 h);
    ASSERT_EQ(planner.home(), h);
    const CleanupPlan plan = planner.plan();

    // Ids are prefixed by how the item was found: known places, project artifacts, app-data
    // libraries, or the merged "appcaches" item.
    const std::map<std::string, Seen> expectedItems = {
        {"appcaches",
         {"App caches", "some-editor, org.example.Viewer \u00b7 ~/.cache and app data",
          "usuallySafe", "deleteForGood"}},
        {"artifact:~/Projects/web/node_modules",
         {"node_modules in web", "~/Projects/web/node_modules \u00b7 project untouched for 40 days",
          "redownload", "moveToTrash"}},
        {"known:<sys>/var/log",
         {"System logs", "<sys>/var/log", "usuallySafe", "manual Needs admin"}},
        {"known:~/.cache/go-build",
         {"Go build data", "~/.cache/go-build", "usuallySafe", "deleteForGood"}},
        {"known:~/.npm/_cacache",
         {"npm cache", "~/.npm/_cacache", "usuallySafe", "runTool npm.cache_clean"}},
        {"known:~/Android/Sdk",
         {"Android SDK, the rest", "~/Android/Sdk", "redownload", "manual Pick inside"}},
        {"known:~/Android/Sdk/system-images",
         {"Android system image", "~/Android/Sdk/system-images", "redownload", "moveToTrash"}},
        {"library:~/.local/share/notes-app",
         {"notes-app", "~/.local/share/notes-app", "unknown", "moveToTrash"}},
    };
    EXPECT_EQ(seen(plan.items, fh), expectedItems);
    const std::map<std::string, Seen> expectedLargeFiles = {
        {"large:~/Movies/holiday.mkv",
         {"holiday.mkv", "~/Movies \u00b7 video", "personal", "moveToTrash"}},
    };
    EXPECT_EQ(seen(plan.largeFiles, fh), expectedLargeFiles);

    // The SDK counts only what its separately listed parts leave.
    std::int64_t sdk = 0;
    std::int64_t parts = 0;
    // Entries whose inside is the SDK are its listed parts, and missing sizes count as 0. The SDK
    // item must then hold only the rest. For example, the 11 MB system image is a part, which is
    // why parts exceeds 11 MB.
    for (const auto& entry : *report.known) {
        if (entry.path == h + "/Android/Sdk")
            sdk = entry.bytes.value_or(0);
        if (entry.inside == h + "/Android/Sdk")
            parts += entry.bytes.value_or(0);
    }
    ASSERT_TRUE(plan.item(QStringLiteral("known:") + h + "/Android/Sdk"));
    EXPECT_EQ(plan.item(QStringLiteral("known:") + h + "/Android/Sdk")->bytes, sdk - parts);
    EXPECT_GT(parts, 11 * MB);
    // Items must be sorted by bytes, largest first. Each pair of neighbours is checked.
    for (qsizetype i = 1; i < plan.items.size(); ++i)
        EXPECT_GE(plan.items[i - 1].bytes, plan.items[i].bytes);
}

// Offered once: a large file inside a place another item offers is not a
// large file of its own; a place reached through a link is offered under its
// real path or not at all; "outside app data" is said only when true.
TEST(PlannerOnAScan, NothingIsOfferedTwiceOrThroughALink) {
    test::FakeHome fh(test::FakeHome::Layout::Linux);
    const QString h = fh.home();
    // Each of these files lies inside a place another item offers, except huge.otf. So none of
    // them except the font may show up as a large file.
    test::FakeHome::writeReserved(h + "/.cache/torch/hub/checkpoint.pt", 150 * MB);
    test::FakeHome::writeReserved(h + "/.local/share/JetBrains/Toolbox/apps/idea/lib/app.jar",
                                  150 * MB);
    test::FakeHome::writeReserved(h + "/.local/share/fonts/huge.otf", 150 * MB);
    test::FakeHome::writeReserved(h + "/.npm/_cacache/content-v2/big", 150 * MB);
    // ~/.npm moved to a folder of the home, ~/.var to another disk, both linked.
    const auto moveAndLink = [](const QString& from, const QString& to) {
        QDir().mkpath(QFileInfo(to).path());
        ASSERT_TRUE(QDir().rename(from, to));
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(from).constData()),
                  0);
    };
    moveAndLink(h + "/.npm", h + "/data/npm");
    // ~/.var goes outside the home. The viewer cache is written after the move, so it exists only
    // at its real place.
    moveAndLink(h + "/.var", fh.root() + "/other-disk/var");
    test::FakeHome::writeReserved(fh.root() + "/other-disk/var/app/org.example.Viewer/cache/big",
                                  150 * MB);

    const QString out = fh.outFolder() + "/report.json";
    const auto run = test::runScanScript({"--out", out, "--home", h}, fh.sysroot());
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ScanReport report = ScanReport::decode(file.readAll());
    const CleanupPlan plan =
        CleanupPlanner(report, {}, Platform::forLinux(), report.hostHome().value_or(h), h).plan();

    // The torch checkpoint, the JetBrains jar, the npm blob and the viewer cache are absent here,
    // because other items cover them or they are reached only through a link.
    const std::map<std::string, Seen> expectedLargeFiles = {
        {"large:~/Movies/holiday.mkv",
         {"holiday.mkv", "~/Movies \u00b7 video", "personal", "moveToTrash"}},
        {"large:~/.local/share/fonts/huge.otf",
         {"huge.otf", "~/.local/share/fonts \u00b7 OTF file", "personal", "moveToTrash"}},
    };
    EXPECT_EQ(seen(plan.largeFiles, fh), expectedLargeFiles);
    // Of the two large files, only holiday.mkv may be described as outside app data. huge.otf sits
    // under ~/.local/share.
    for (const CleanupItem& item : plan.largeFiles)
        EXPECT_EQ(item.about.contains(u"outside app data"), item.name == u"holiday.mkv")
            << item.about.toStdString();

    const std::optional<CleanupItem> caches = plan.item(QStringLiteral("appcaches"));
    ASSERT_TRUE(caches);
    EXPECT_TRUE(caches->paths.contains(h + "/.cache/torch"));
    ASSERT_TRUE(plan.item(QStringLiteral("library:") + h + "/.local/share/JetBrains"));
    // The npm cache is offered under its real path, not under ~/.npm.
    ASSERT_TRUE(plan.item(QStringLiteral("known:") + h + "/data/npm/_cacache"));

    // No offered path passes through a link, and none lies inside another.
    std::vector<std::string> paths;
    for (const auto* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            for (const QString& path : item.paths)
                paths.push_back(path.toStdString());
    const std::string home = h.toStdString();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(path.find(home + "/.npm"), std::string::npos);
        EXPECT_EQ(path.find(home + "/.var"), std::string::npos);
        EXPECT_EQ(path.find("other-disk"), std::string::npos);
        for (const std::string& other : paths)
            EXPECT_NE(path.rfind(other + "/", 0), 0u) << "inside " << other;
    }
}

} // namespace
