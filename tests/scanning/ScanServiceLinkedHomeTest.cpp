// A home folder that is itself a symbolic link (/home/alice pointing to
// /data/alice), through the real scanner and walker: the target is measured,
// and every path is written under the home's own text.

#include "scanning/ScanReport.h"
#include "scanning/ScanService.h"
#include "support/Subprocess.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Scans `home` with the shipped scanner on the fake system root; the report.
ScanReport scanHome(const test::FakeHome& fake, const QString& home) {
    ScanService::Settings settings(home, Platform::forLinux());
    settings.scriptPath = test::scanScriptPath();
    settings.temporaryFolder = fake.outFolder();
    settings.environment = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                                    "QUILLMOOR_SCAN_SYSROOT", fake.sysroot());
    auto channel = std::make_shared<ScanChannel>();
    ScanService(settings).scan(channel);
    std::optional<ScanChannel::Ending> ending;
    std::vector<ScanEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!ending && std::chrono::steady_clock::now() < deadline) {
        auto batch = channel->waitAndTake(deadline);
        events.insert(events.end(), batch.events.begin(), batch.events.end());
        ending = batch.ending;
    }
    EXPECT_EQ(ending, (ScanChannel::Ending{ScanChannel::Ending::Kind::Normal, {}}));
    if (events.empty() || events.back().kind != ScanEvent::Kind::Finished)
        return {};
    QFile file(events.back().reportPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const ScanReport report = ScanReport::decode(file.readAll());
    file.remove();
    return report;
}

// The paths under `home` with their bytes, `home` written as `as`.
std::map<std::string, std::int64_t> underHome(const ScanReport::List<ScanReport::SizedPath>& list,
                                              const QString& home, const QString& as) {
    std::map<std::string, std::int64_t> result;
    for (const ScanReport::SizedPath& item : list.value_or(std::vector<ScanReport::SizedPath>{})) {
        if (item.path.startsWith(home + '/'))
            result[(as + item.path.mid(home.size())).toStdString()] = item.bytes.value_or(-1);
    }
    return result;
}

// Every path in the list, for looking for a text in any of them.
QStringList allPaths(const ScanReport::List<ScanReport::SizedPath>& list) {
    QStringList paths;
    for (const ScanReport::SizedPath& item : list.value_or(std::vector<ScanReport::SizedPath>{}))
        paths << item.path;
    return paths;
}

TEST(ScanPipelineLinkedHome, MeasuresTheTargetUnderTheHomesOwnPath) {
    test::FakeHome fake(test::FakeHome::Layout::Linux);
    const QString linked = fake.home();
    const QString target = fake.root() + "/data/alice";
    ASSERT_TRUE(QDir().mkpath(fake.root() + "/data"));
    ASSERT_TRUE(QDir().rename(linked, target));
    ASSERT_TRUE(QFile::link(target, linked));

    const ScanReport direct = scanHome(fake, target);
    const ScanReport viaLink = scanHome(fake, linked);

    ASSERT_TRUE(viaLink.scanner && viaLink.scanner->mode);
    EXPECT_EQ(*viaLink.scanner->mode, "walked");
    ASSERT_TRUE(viaLink.host && viaLink.host->home);
    EXPECT_EQ(*viaLink.host->home, linked);

    const auto top = underHome(viaLink.topFolders, linked, linked);
    EXPECT_FALSE(top.empty()) << "the home was left out of the walk";
    EXPECT_EQ(top, underHome(direct.topFolders, target, linked));
    EXPECT_EQ(underHome(viaLink.bigDirs, linked, linked),
              underHome(direct.bigDirs, target, linked));
    // The resolved path never shows: the path rule judges the home's own text.
    for (const QString& path : allPaths(viaLink.topFolders) + allPaths(viaLink.bigDirs))
        EXPECT_FALSE(path.startsWith(target)) << path.toStdString();
}

} // namespace
