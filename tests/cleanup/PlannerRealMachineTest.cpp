// The planner on reports the real scanner wrote about layouts of real Linux
// machines. The scanner runs on a fake system root; the report's paths are
// then read as if that root were "/", so the path rule judges the real
// places (/var/home, /tmp).

#include "DisposalText.h"
#include "cleanup/CleanupPlanner.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace qm {
namespace {

using test::FakeHome;

constexpr std::int64_t MB = 1'000'000;

// Scans `home` with the real script and plans the report with every path
// moved from the fake system root to "/".
CleanupPlan planAtRoot(const FakeHome& fh, const QString& home, QString* plannedHome = nullptr) {
    const QString out = fh.outFolder() + "/report.json";
    const auto run = test::runScanScript({"--out", out, "--home", home}, fh.sysroot());
    EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    bytes.replace(QFile::encodeName(fh.sysroot()) + '/', "/");
    const ScanReport report = ScanReport::decode(bytes);
    const CleanupPlanner planner(report, {}, Platform::forLinux(), report.hostHome().value_or(home),
                                 home);
    if (plannedHome)
        *plannedHome = planner.home();
    return planner.plan();
}

// The disposals of the plan's items and large files by path, "Brief".
std::map<std::string, std::string> disposals(const CleanupPlan& plan) {
    std::map<std::string, std::string> out;
    for (const QList<CleanupItem>* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            if (item.paths.size() == 1)
                out[item.paths.front().toStdString()] =
                    test::describe(item.disposal, test::DisposalDetail::Brief);
    return out;
}

QString moveHome(const FakeHome& fh, const QString& place) {
    const QString target = fh.sysroot() + "/" + place;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    EXPECT_EQ(
        ::rename(QFile::encodeName(fh.home()).constData(), QFile::encodeName(target).constData()),
        0);
    return target;
}

struct VarHome {
    const char* name;
    const char* place;
};

class PlannerHomesUnderVar : public testing::TestWithParam<VarHome> {};

INSTANTIATE_TEST_SUITE_P(Homes, PlannerHomesUnderVar,
                         testing::Values(VarHome{"VarHome", "var/home/alice"},
                                         VarHome{"RootHome", "var/roothome"}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a scan of a home under /var, its things can be picked; the system's
// own folders under /var stay refused.
TEST_P(PlannerHomesUnderVar, OffersTheHomesThings) {
    FakeHome fh(FakeHome::Layout::Linux);
    const QString h = moveHome(fh, GetParam().place);
    FakeHome::writeFile(h + "/.cache/go-build/cd/big-d", 11 * MB);
    FakeHome::writeFile(fh.sysroot() + "/var/log/journal/system.journal", 11 * MB);
    QString home;
    const CleanupPlan plan = planAtRoot(fh, h, &home);
    const std::string at = std::string("/") + GetParam().place;
    EXPECT_EQ(home.toStdString(), at);
    const auto seen = disposals(plan);
    EXPECT_EQ(seen.at(at + "/.cache/go-build"), "deleteForGood");
    EXPECT_EQ(seen.at(at + "/Movies/holiday.mkv"), "moveToTrash");
    EXPECT_EQ(seen.at("/var/log"), "manual System");
}

// The user's own large file in /tmp is explained as outside the home, never
// as part of the system nor as something an administrator could remove.
TEST(PlannerRealMachine, TemporaryFileIsOutsideTheHomeNotTheSystem) {
    FakeHome fh(FakeHome::Layout::Linux);
    FakeHome::writeReserved(fh.sysroot() + "/tmp/mine.tar", 101 * MB);
    FakeHome::writeReserved(fh.sysroot() + "/var/tmp/mine.iso", 101 * MB);
    const CleanupPlan plan = planAtRoot(fh, fh.home());
    int found = 0;
    for (const CleanupItem& item : plan.largeFiles) {
        if (item.paths.front() != "/tmp/mine.tar" && item.paths.front() != "/var/tmp/mine.iso")
            continue;
        ++found;
        EXPECT_EQ(test::describe(item.disposal),
                  "manual(Outside home: This is outside your home folder, so Quillmoor leaves it "
                  "to you. Delete it in the file manager if you don't need it.)");
    }
    EXPECT_EQ(found, 2);
}

// The program installed into the home and its data folder are never in the
// plan.
TEST(PlannerRealMachine, ProgramsOwnFilesAreNotOffered) {
    FakeHome fh(FakeHome::Layout::Linux);
    const QString h = fh.home();
    FakeHome::writeReserved(h + "/.local/share/Quillmoor/history.big", 101 * MB);
    FakeHome::writeReserved(h + "/.local/share/Quillmoor/more/x.bin", 101 * MB);
    const CleanupPlan plan = planAtRoot(fh, h);
    for (const QList<CleanupItem>* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            for (const QString& path : item.paths)
                EXPECT_FALSE(path.contains("/Quillmoor")) << path.toStdString();
    EXPECT_FALSE(plan.largeFiles.isEmpty());
}

} // namespace
} // namespace qm
