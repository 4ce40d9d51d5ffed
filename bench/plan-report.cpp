// Times planning a large scan report: 100,000 known items (or the number given
// as the first argument), three in four of them parts listed inside a folder
// and one in a hundred ignored, plus a fifth as many each of Library caches,
// app caches, project artifacts, Library folders, large files and apps, a
// third of which lie inside known folders. Prints the fastest and median of
// several runs (construction and plan(), not freeing the plan), under both
// profiles taking turns on the same report, in wall and CPU time, and the
// ratio of their median CPU times.
//
//   plan-report [known-items] [runs]

#include "CommandLine.h"
#include "cleanup/CleanupPlanner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <time.h>
#include <vector>

namespace {

using Report = qm::ScanReport;

Report makeReport(int knownCount, QSet<QString>& ignored) {
    std::mt19937_64 random(7);
    auto bytes = [&] { return static_cast<std::int64_t>(random() % 40'000'000'000ULL); };
    const QString home = QStringLiteral("/Users/alex");
    const QString actions[] = {
        "delete", "trash", "review", "open", "command:npm.cache_clean", "command:other.tool"};
    const QString risks[] = {"safe", "low", "medium", "high", "none"};

    Report report;
    report.host = Report::HostInfo{};
    report.host->home = home;

    std::vector<Report::KnownItem> known;
    known.reserve(static_cast<size_t>(knownCount));
    for (int i = 0; i < knownCount; ++i) {
        Report::KnownItem item;
        item.catalogId = QStringLiteral("cat.%1").arg(i % 400);
        item.app = QStringLiteral("App %1").arg(i % 400);
        item.kind = QStringLiteral("cache");
        item.risk = risks[i % 5];
        item.action = actions[i % 6];
        item.bytes = bytes();
        item.modifiedDaysAgo = i % 900;
        const int project = i / 4;
        const QString folder = home + QStringLiteral("/Library/Developer/Project-%1").arg(project);
        if (i % 4 == 0) {
            item.path = folder;
        } else {
            // Three parts listed inside the folder of the first.
            item.path = folder + QStringLiteral("/Part %1.noindex").arg(i % 4);
            item.inside = folder;
        }
        if (i % 50 == 7)
            item.path = QStringLiteral("/Applications/Tool %1.app").arg(i);
        if (i % 50 == 9)
            item.path = QStringLiteral("/Library/Caches/com.example.%1").arg(i);
        if (i % 100 == 3)
            ignored.insert(item.path);
        known.push_back(std::move(item));
    }
    report.known = std::move(known);

    const int share = knownCount / 5;
    // Every third path of the other lists lies inside a known folder.
    auto path = [&](int i, const QString& own) {
        return i % 3 == 0 ? home + QStringLiteral("/Library/Developer/Project-%1/%2")
                                       .arg(i)
                                       .arg(own.section(u'/', -1))
                          : own;
    };
    Report::Library library;
    library.caches.emplace();
    library.applicationSupport.emplace();
    for (int i = 0; i < share; ++i) {
        Report::LibraryEntry cache;
        cache.path = path(i, home + QStringLiteral("/Library/Caches/com.vendor.app%1").arg(i));
        cache.name = QStringLiteral("App %1").arg(i % 900);
        cache.bytes = bytes() / 100;
        cache.apple = i % 11 == 0;
        library.caches->push_back(cache);

        Report::LibraryEntry support;
        support.path =
            path(i, home + QStringLiteral("/Library/Application Support/Vendor %1").arg(i));
        support.bytes = bytes();
        if (i % 2)
            support.matchedApp = QStringLiteral("com.vendor.app%1").arg(i);
        support.orphanGuess = i % 7 == 0;
        library.applicationSupport->push_back(support);
    }
    report.library = library;

    report.appCaches.emplace();
    report.projectArtifacts.emplace();
    report.projectArtifacts->items.emplace();
    report.largeFiles.emplace();
    report.largeFiles->items.emplace();
    report.apps.emplace();
    for (int i = 0; i < share; ++i) {
        report.appCaches->push_back(
            {path(i,
                  home + QStringLiteral("/Library/Containers/com.vendor.app%1/Data/Library/Caches")
                             .arg(i)),
             std::nullopt, QStringLiteral("Owner %1").arg(i % 700), std::nullopt, bytes() / 100});
        report.projectArtifacts->items->push_back(
            {QStringLiteral("node_modules"),
             path(i, home + QStringLiteral("/Code/project-%1/node_modules").arg(i)), bytes(),
             i % 400});
        report.largeFiles->items->push_back(
            {path(i, home + QStringLiteral("/Movies/Render %1.mov").arg(i)), bytes(),
             QStringLiteral("video"), i % 900, i % 900});
        Report::AppEntry app;
        app.path = QStringLiteral("/Applications/App %1.app").arg(i);
        app.name = QStringLiteral("App %1").arg(i);
        app.bundleId = QStringLiteral("com.vendor.app%1").arg(i);
        report.apps->push_back(app);
    }
    return report;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// CPU time of this thread: less disturbed than wall time on a busy machine.
double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv, "usage: plan-report [known-items] [runs]\n");
    line.noMoreThan(2);
    const int knownCount =
        line.at(1) ? static_cast<int>(line.number(line.at(1), "known-items", 1, 10'000'000))
                   : 100'000;
    const int runs = line.at(2) ? static_cast<int>(line.number(line.at(2), "runs", 1, 1000)) : 5;
    QSet<QString> ignored;
    const Report report = makeReport(knownCount, ignored);

    // The profiles take turns, run by run, so a busy moment or the heap's
    // growth falls on both alike; each plan is freed untimed before the next.
    const qm::Platform* platforms[] = {&qm::Platform::forMacOS(), &qm::Platform::forLinux()};
    std::vector<double> times[2];
    std::vector<double> cpuTimes[2];
    long long items[2] = {};
    long long largeFiles[2] = {};
    for (int i = 0; i < runs; ++i)
        for (int p = 0; p < 2; ++p) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds();
            auto plan = std::make_unique<qm::CleanupPlan>(
                qm::CleanupPlanner::borrowing(report, ignored, *platforms[p], *report.host->home,
                                              *report.host->home)
                    .plan());
            cpuTimes[p].push_back(threadCpuSeconds() - cpuStart);
            times[p].push_back(seconds(std::chrono::steady_clock::now() - start));
            items[p] = static_cast<long long>(plan->items.size());
            largeFiles[p] = static_cast<long long>(plan->largeFiles.size());
        }
    double medianCpu[2] = {};
    for (int p = 0; p < 2; ++p) {
        std::sort(times[p].begin(), times[p].end());
        std::sort(cpuTimes[p].begin(), cpuTimes[p].end());
        medianCpu[p] = cpuTimes[p][cpuTimes[p].size() / 2];
        std::printf("%s profile: %d known, %d each of the other lists -> %lld items, %lld large "
                    "files; planner + plan(): fastest %.3f s, median %.3f s wall; median %.3f s "
                    "CPU (%d runs)\n",
                    qPrintable(platforms[p]->systemName), knownCount, knownCount / 5, items[p],
                    largeFiles[p], times[p].front(), times[p][times[p].size() / 2], medianCpu[p],
                    runs);
    }
    std::printf("Linux / macOS, median CPU: %.2f\n", medianCpu[1] / medianCpu[0]);
    return 0;
}
