// Times one cleanup list of many items offscreen: building the list model,
// the first paint of the pane, a search per keystroke (matching all, 1 %,
// none, then cleared), a pick toggled, and a jump to the end. Prints the
// median of each in milliseconds.
//
//   list-bench [--items N] [--runs R]
//       N items (default 100000), R timed runs of each step (default 7).

#include "CommandLine.h"
#include "app/AppModel.h"
#include "platform/DesktopService.h"
#include "screens/cleanup/CleanupListModel.h"
#include "screens/cleanup/CleanupListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The bench opens nothing on the desktop.
class QuietDesktop : public qm::DesktopService {
public:
    // Every call succeeds at once without touching the desktop; openTrash still calls done(true)
    // so a caller waiting on it proceeds, while reveal never calls its callback.
    bool isActive() const override { return true; }
    void setBadge(const QString&) override {}
    void clearBadge() override {}
    void requestAttention() override {}
    bool openUrl(const QUrl&) override { return true; }
    bool openFile(const QString&) override { return true; }
    void reveal(const QStringList&, std::function<void(bool)>) override {}
    void openTrash(const QString&, std::function<void(bool)> done) override { done(true); }
    void launchDesktopEntry(const QString&) override {}
};

// Item n is "Bench 0nnnn cache" at ~/.cache/bench-0nnnn: "bench" matches
// every item, "bench 01" one in a hundred (01000 to 01999 of 100,000).
qm::ScanReport benchReport(int items) {
    // Only host and known are filled; every other part of the report stays absent.
    qm::ScanReport report;
    report.host = qm::ScanReport::HostInfo{};
    report.host->home = QStringLiteral("/home/bench");
    report.known.emplace();
    report.known->reserve(std::size_t(items));
    for (int n = 0; n < items; ++n) {
        // Five zero-padded digits: n 1234 becomes "01234", so "bench 01" matches 01000 to 01999.
        // With other item counts that share changes, which is why the 1 % keystroke's row count
        // goes unchecked.
        const QString number = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        qm::ScanReport::KnownItem item;
        item.catalogId = QStringLiteral("bench.") + number;
        item.app = QStringLiteral("Bench ") + number;
        item.kind = QStringLiteral("cache");
        item.risk = QStringLiteral("safe");
        item.action = QStringLiteral("delete");
        item.path = QStringLiteral("/home/bench/.cache/bench-") + number;
        // Sizes rise by 1000 bytes per item from 20,000,000, so no two items have the same size.
        item.bytes = 20'000'000 + std::int64_t(n) * 1000;
        report.known->push_back(std::move(item));
    }
    return report;
}

// The offscreen platform says what it can't do on every window; the rest
// still goes to standard error.
void quietOffscreen(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Only messages containing "does not support" are dropped; every other message is printed.
    if (!message.contains(QStringLiteral("does not support")))
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Takes a copy so the caller's order is kept; even counts give the upper middle value, empty gives
// 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds `step` takes, including the events it posts and a
// synchronous repaint of `painted`.
double timed(QWidget* painted, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    // Running posted events before the repaint puts queued updates inside the timing.
    QCoreApplication::processEvents();
    painted->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* what, const std::vector<double>& runs) {
    // Each caller passes runs timings with runs at least 1, so min_element and max_element always
    // land on an element.
    std::printf("%-34s median %8.2f ms  (min %.2f, max %.2f, %zu runs)\n", what, median(runs),
                *std::min_element(runs.begin(), runs.end()),
                *std::max_element(runs.begin(), runs.end()), runs.size());
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv, "usage: list-bench [--items N] [--runs R]\n");
    int items = 100000;
    int runs = 7;
    // Options come in pairs from the first argument; an unknown one or a missing value ends the
    // program with the usage.
    for (int i = 1; i <= line.count(); i += 2) {
        const std::string option = argv[i];
        if (option == "--items")
            items = static_cast<int>(line.number(line.value(i), "--items", 1, 10'000'000));
        else if (option == "--runs")
            runs = static_cast<int>(line.number(line.value(i), "--runs", 1, 1000));
        else
            line.unknownOption(i);
    }
    // A platform already set in the environment is kept; otherwise offscreen is used, so no window
    // appears.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before QApplication, so messages from starting the platform are filtered too.
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);

    // A home and data folder of its own: nothing of the user's is read.
    QTemporaryDir folder;
    qm::AppModel::Environment environment;
    environment.platform = &qm::Platform::forLinux();
    environment.home = folder.path() + QStringLiteral("/home");
    environment.files = qm::AppFiles(folder.path() + QStringLiteral("/data"));
    environment.desktop = std::make_shared<QuietDesktop>();
    // Measuring the trash always reports no contents.
    environment.measureTrash = [] { return std::optional<qm::TrashService::Contents>(); };
    qm::AppModel model(std::move(environment));
    model.start();
    QElapsedTimer applying;
    applying.start();
    // Applying the report is timed once and printed, but kept out of the medians.
    model.applyReport(benchReport(items));
    const double applyMs = double(applying.nsecsElapsed()) / 1e6;
    const QList<qm::CleanupItem> listed = model.plan().itemsIn(qm::RiskGroup::UsuallySafe);
    std::printf("%lld items listed (report applied in %.0f ms, not timed below)\n",
                static_cast<long long>(listed.size()), applyMs);
    // Every bench item must land in UsuallySafe; any other count ends the bench with 1 instead of
    // timing a shorter list.
    if (listed.size() != items) {
        std::fprintf(stderr, "list-bench: the plan lists %lld of %d items\n",
                     static_cast<long long>(listed.size()), items);
        return 1;
    }

    std::vector<double> build;
    for (int run = 0; run < runs; ++run) {
        // A fresh model each run, so setItems always fills an empty one.
        qm::CleanupListModel rows;
        QElapsedTimer timer;
        timer.start();
        rows.setItems(listed);
        build.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("build the list model", build);

    std::vector<double> firstPaint;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Construction sits inside the timer, so first paint includes building the view; its
        // destruction at the end of the iteration comes after the time is recorded.
        qm::CleanupListView view(model, qm::ListContent::ofGroup(qm::RiskGroup::UsuallySafe));
        view.resize(1280, 820);
        view.show();
        QCoreApplication::processEvents();
        view.list()->viewport()->repaint();
        firstPaint.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("first paint", firstPaint);

    // One view is kept for the remaining steps, shown and settled before anything is timed.
    qm::CleanupListView view(model, qm::ListContent::ofGroup(qm::RiskGroup::UsuallySafe));
    view.resize(1280, 820);
    view.show();
    QCoreApplication::processEvents();
    QWidget* viewport = view.list()->viewport();

    struct Keystroke {
        const char* what;
        QString text;
        // Expected row count after the keystroke, or -1 to skip the check.
        qsizetype rows;
        std::vector<double> times;
    };
    // Order matters: each keystroke filters from the previous one's state, and "cleared" restores
    // all rows before the next run.
    std::vector<Keystroke> keystrokes = {
        {"keystroke: all match", QStringLiteral("bench"), items, {}},
        {"keystroke: 1 % match", QStringLiteral("bench 01"), -1, {}},
        {"keystroke: none match", QStringLiteral("zzz"), 0, {}},
        {"keystroke: cleared", QString(), items, {}},
    };
    for (int run = 0; run < runs; ++run)
        for (Keystroke& keystroke : keystrokes) {
            keystroke.times.push_back(
                timed(viewport, [&] { model.setSearchText(keystroke.text); }));
            // Every timed keystroke is checked, so a search that shows the wrong rows stops the
            // bench with 1 instead of reporting a fast time.
            const int shown = view.rows()->rowCount();
            if (keystroke.rows >= 0 && shown != keystroke.rows) {
                std::fprintf(stderr, "list-bench: \"%s\" shows %d rows\n",
                             keystroke.text.toUtf8().constData(), shown);
                return 1;
            }
        }
    for (const Keystroke& keystroke : keystrokes)
        report(keystroke.what, keystroke.times);

    std::vector<double> pick;
    const qm::CleanupItem& first = listed.first();
    for (int run = 0; run < runs; ++run)
        pick.push_back(timed(viewport, [&] { model.setPicked(first, run % 2 == 0); }));
    report("pick toggle", pick);

    std::vector<double> jump;
    for (int run = 0; run < runs; ++run) {
        jump.push_back(timed(viewport, [&] { view.list()->scrollToBottom(); }));
        // Scrolling back happens outside the timing, so each jump starts from the top.
        view.list()->scrollToTop();
        QCoreApplication::processEvents();
    }
    report("jump to the end", jump);
    // A maximum of 0 means the list fit the view and the jumps scrolled nothing, so the bench
    // fails.
    if (view.list()->verticalScrollBar()->maximum() <= 0) {
        std::fprintf(stderr, "list-bench: the list never scrolled\n");
        return 1;
    }
    return 0;
}
