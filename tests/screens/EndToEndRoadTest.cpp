// The cleanup road through the whole window, acting only as a user does
// (clicks, keys) and checking the model and the files on disk.
#include "EndToEndFixture.h"
#include "EndToEndSteps.h"
#include "RoadPictures.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/history/HistoryView.h"
#include "screens/home/HomeView.h"
#include "screens/home/ScanningView.h"
#include "screens/panes/ConfirmPanel.h"
#include "screens/panes/SectionedListModel.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Lists every entry of the Trash's files folder, hidden ones included, so the emptied check also
// catches a leftover dot-file.
QStringList trashNames(const EndToEndFixture& f) {
    return QDir(f.trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The whole cleanup road on one fixture: welcome, held scan, picks in three groups, review, a held
// cleanup, History, then emptying the Trash.
TEST(EndToEnd, CleanupRoadFromTheWelcomeToAnEmptiedTrash) {
    // A guard against a hang, not a measurement.
    const Deadline deadline(std::chrono::seconds(60));
    EndToEndFixture f;
    // No markWelcomeDone here, so the window opens on the welcome; window() makes the window and
    // starts the model.
    AppModel& model = f.model();
    MainWindow& window = f.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RoadPictures pictures(QStringLiteral("road-a"));
    // The row labels the lists, review and history are expected to show: the build label carries
    // the right-to-left name, the data label the markup name.
    const QString safeName = QStringLiteral("Go build data");
    const QString buildName =
        QStringLiteral("Rust build output in ") + EndToEndFixture::rightToLeftName();
    const QString dataName = EndToEndFixture::markupName() + QStringLiteral(" data");

    // Welcome: the profile's wording.
    ASSERT_EQ(window.rootView()->screen(), RootView::Screen::Welcome);
    pictures.take(QStringLiteral("welcome"), QStringLiteral("The welcome, before any scan"),
                  window);
    // The welcome's scan button starts the real scanner on the fake home.
    click(button(&window, QStringLiteral("Scan my computer")));

    // The scanning screen, while the scanner waits before its report.
    ASSERT_TRUE(waitFor(deadline, [&] { return f.scanIsHeld(); }));
    ASSERT_EQ(window.rootView()->screen(), RootView::Screen::Scanning);
    auto* scanning = waitForShown<ScanningView>(&window, deadline);
    ASSERT_NE(scanning, nullptr);
    EXPECT_TRUE(label(scanning, QStringLiteral("Scanning your computer")));
    EXPECT_TRUE(model.scanProgress().has_value());
    EXPECT_TRUE(model.watchingScan());
    pictures.take(QStringLiteral("scanning"),
                  QStringLiteral("\"Scan my computer\": the scanning screen, the scanner held "
                                 "before its report"),
                  window);
    // Releases this scan and every later one.
    f.releaseScan();

    // Home with the first results.
    ASSERT_TRUE(
        waitFor(deadline, [&] { return window.rootView()->screen() == RootView::Screen::Main; }));
    // The message is built only when the assert fails, that is when scanError holds a value.
    ASSERT_FALSE(model.scanError()) << model.scanError()->toStdString();
    ASSERT_TRUE(model.report().has_value());
    auto* home = waitForShown<HomeView>(&window, deadline);
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(label(home, QStringLiteral("Your first scan is done")));
    pictures.take(QStringLiteral("home-first-results"),
                  QStringLiteral("Home with the first-results card"), window);
    click(button(home, QStringLiteral("Review usually safe")));
    // Following the card's button marks the first results as seen.
    EXPECT_FALSE(model.firstResultsNew());

    // "Usually safe": pick by the row's checkbox.
    CleanupListView* list = waitForList(window, RiskGroup::UsuallySafe, deadline);
    ASSERT_NE(list, nullptr);
    // Pick ids join a group prefix to the folder's path: known:, artifact: and library: for the
    // three picks here.
    const QString safeId = QStringLiteral("known:") + f.safeCache();
    clickPickBox(list, safeName);
    EXPECT_TRUE(model.picks().contains(safeId));
    pictures.take(QStringLiteral("usually-safe"),
                  QStringLiteral("\"Usually safe\" with one row picked by its checkbox"), window);

    // "Re-downloadable" from the sidebar: pick with the keyboard.
    clickSidebarRow(window, QStringLiteral("Re-downloadable"));
    list = waitForList(window, RiskGroup::Redownload, deadline);
    ASSERT_NE(list, nullptr);
    pickWithSpace(list, buildName);
    const QString buildId = QStringLiteral("artifact:") + f.projectBuild();
    EXPECT_TRUE(model.picks().contains(buildId));
    expectLiteral(list, buildName);
    pictures.take(QStringLiteral("redownloadable"),
                  QStringLiteral("\"Re-downloadable\" with the right-to-left project's build "
                                 "output picked with Space"),
                  window);

    // "Could hold your data": the markup-named app's folder.
    clickSidebarRow(window, QStringLiteral("Could hold your data"));
    list = waitForList(window, RiskGroup::YourData, deadline);
    ASSERT_NE(list, nullptr);
    // Selecting first puts the row in the inspector, as the picture expects, before its box is
    // clicked.
    selectRow(list, dataName);
    clickPickBox(list, dataName);
    const QString dataId = QStringLiteral("library:") + f.markupData();
    EXPECT_TRUE(model.picks().contains(dataId));
    expectLiteral(list, dataName);
    // The warning counts this group's picks: one here.
    EXPECT_TRUE(label(list, QStringLiteral("1 pick could delete your own files")));
    pictures.take(QStringLiteral("could-hold-your-data"),
                  QStringLiteral("\"Could hold your data\" with the markup-named app's folder "
                                 "picked and in the inspector, the warning over the button"),
                  window);
    click(button(list, QStringLiteral("Review and clean")));

    // The review: tick the box, then clean everything.
    auto* review = waitForShown<ReviewView>(&window, deadline);
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(model.selection(), SidebarItem::picked());
    expectLiteral(review, dataName);
    expectLiteral(review, buildName);
    // Matched by its start, since the rest of the button's text can vary with the picks.
    QPushButton* cleanAll = buttonStartingWith(review, QStringLiteral("Clean all "));
    ASSERT_NE(cleanAll, nullptr);
    // Disabled until the understood box is ticked.
    EXPECT_FALSE(cleanAll->isEnabled());
    click(review->understoodBox());
    ASSERT_TRUE(waitFor(deadline, [&] { return cleanAll->isEnabled(); }));
    pictures.take(QStringLiteral("review"),
                  QStringLiteral("The review of three picks, the box ticked and \"Clean all\" "
                                 "enabled"),
                  window);
    // Held before the click, so the first move to the Trash stops and the progress label can be
    // read while it waits.
    f.holdTrash();
    click(cleanAll);

    // Progress, held at the first move to the Trash.
    ASSERT_TRUE(waitFor(deadline, [&] { return f.trashIsHeld(); }));
    // The label is read as it stands at the held move: "Cleaning 1 of 3…" with three picks.
    ASSERT_TRUE(waitFor(deadline, [&] {
        return review->panel()->progressLabel()->isVisible() &&
               review->panel()->progressLabel()->text() == QStringLiteral("Cleaning 1 of 3\u2026");
    })) << review->panel()->progressLabel()->text().toStdString();
    EXPECT_FALSE(cleanAll->isVisible());
    pictures.take(QStringLiteral("cleaning"),
                  QStringLiteral("\"Cleaning 1 of 3…\", held at the first move to the Trash"),
                  window);
    f.releaseTrash();

    // History: one record, in the order the executor ran the items.
    auto* history = waitForShown<HistoryView>(&window, deadline);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(model.selection(), SidebarItem::history());
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_TRUE(model.picks().isEmpty());
    QStringList names;
    for (const CleanupRecord::Entry& entry : model.history().first().entries) {
        names << entry.name;
        EXPECT_EQ(entry.outcome, CleanupRecord::Outcome::done()) << entry.name.toStdString();
    }
    // Records follow the executor's order: the deleted cache, then the two folders moved to the
    // Trash.
    EXPECT_EQ(names, (QStringList{safeName, buildName, dataName}));
    // The Trash banner, which is expected to go once the Trash is emptied.
    ASSERT_TRUE(waitFor(deadline, [&] { return history->isBannerShown(); }));
    expectLiteral(history, dataName);
    expectLiteral(history, buildName);
    // The outcome lines are painted rows of the record's list.
    QStringList details;
    // The detail role holds each row's outcome line, the deleted cache's path shown under ~.
    for (int row = 0; row < history->rows()->rowCount(); ++row)
        details << history->rows()->index(row, 0).data(SectionedListModel::DetailRole).toString();
    EXPECT_TRUE(details.contains(QStringLiteral("Deleted for good \u00b7 ~/.cache/go-build")))
        << details.join(u'|').toStdString();
    pictures.take(QStringLiteral("history"),
                  QStringLiteral("History with the cleanup's record and the Trash banner"), window);

    // The files: deleted for good, or in the home's Trash under their names.
    // A cache folder may stay, emptied.
    EXPECT_FALSE(QFileInfo::exists(f.safeCache() + QStringLiteral("/00/big")));
    EXPECT_FALSE(QFileInfo::exists(f.projectBuild()));
    EXPECT_FALSE(QFileInfo::exists(f.markupData()));
    // The two trashed folders sit in the home's Trash by their own names, target and the markup
    // name.
    EXPECT_TRUE(QFileInfo(f.trashFiles() + QStringLiteral("/target")).isDir());
    EXPECT_TRUE(
        QFileInfo(f.trashFiles() + QLatin1Char('/') + EndToEndFixture::markupName()).isDir());
    // With the record that lets the file manager put it back.
    EXPECT_TRUE(QFileInfo::exists(f.fixture().trashFolder() + QStringLiteral("/info/") +
                                  EndToEndFixture::markupName() + QStringLiteral(".trashinfo")));
    // The folder named with a line break was never offered, and stays.
    EXPECT_TRUE(QFileInfo::exists(f.home() + QStringLiteral("/.local/share/") +
                                  EndToEndFixture::lineBreakName()));

    // Empty the Trash from the banner, confirmed in the alert.
    QPushButton* empty = button(history, QStringLiteral("Empty the Trash\u2026"));
    ASSERT_TRUE(waitFor(deadline, [&] { return empty->isEnabled(); }));
    click(empty);
    EmptyTrashAlert* alert = nullptr;
    ASSERT_TRUE(waitFor(deadline, [&] {
        alert = window.findChild<EmptyTrashAlert*>();
        return alert && alert->isVisible();
    }));
    pictures.take(QStringLiteral("empty-trash-alert"),
                  QStringLiteral("\"Empty the Trash…\" from the banner: the alert over History"),
                  window, alert);
    // Confirming empties the Trash and adds a second record, expected first in history.
    click(alert->confirmButton());
    ASSERT_TRUE(waitFor(deadline, [&] { return model.history().size() == 2; }));
    ASSERT_TRUE(waitFor(deadline, [&] { return !history->isBannerShown(); }));
    // The newest record, the emptying's own, moved nothing to the Trash and freed some bytes.
    EXPECT_EQ(model.history().first().trashedBytes(), 0);
    EXPECT_GT(model.history().first().freedBytes(), 0);
    // Polled until nothing is left; on a failure the names still there are printed.
    ASSERT_TRUE(waitFor(deadline, [&] { return trashNames(f).isEmpty(); }))
        << trashNames(f).join(u',').toStdString();
    EXPECT_FALSE(model.trashError());
    pictures.take(QStringLiteral("history-emptied"),
                  QStringLiteral("History after emptying: the Trash's record on top, the banner "
                                 "gone"),
                  window);
}

} // namespace
