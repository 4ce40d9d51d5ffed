/*
 * Tests the Apps screen in three groups. AppTexts' wording is checked on its own with plain
 * entries. AppsView is then run over a FixtureModel holding AppsFixture's three apps: rows,
 * search, the inspector and its leftover lookup, uninstalls through the Trash and what they change
 * in other figures. Last, AppIcons is checked on desktop entries in a theme made in a temporary
 * folder. Screen tests reach the model through AppsViewTest::model(), which starts it and applies
 * the apps once; tests that need another report start the fixture themselves. Every wait runs the
 * event loop until its condition holds or it times out.
 */
#include "screens/apps/AppsView.h"

#include "AppsFixture.h"
#include "FixtureModel.h"
#include "screens/apps/AppIcons.h"
#include "screens/apps/AppInspector.h"
#include "screens/apps/AppListModel.h"
#include "screens/apps/AppTexts.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/QA.h"
#include "screens/components/Spinner.h"
#include "screens/controls/ShowInFinderButton.h"
#include "screens/home/HomeFigures.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/window/DetailView.h"
#include "screens/window/SidebarRows.h"
#include "testkit/FileSystem.h"

#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

using Leftover = AppUninstaller::Leftover;

// Runs the event loop for up to 10 ms at a time until `done` holds. Returns false once the
// deadline passes, so callers can ASSERT on the wait instead of hanging.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// ---- Texts ----

TEST(AppTexts, LastOpenedFollowsTheGivenNow) {
    // The text follows the `now` it is given, not the machine's clock: the same 400 days give a
    // different month under each of the two nows.
    const QDateTime march = FixtureModel::fixedNow();
    const QDateTime july =
        QDateTime::fromString(QStringLiteral("2025-07-15T10:00:00Z"), Qt::ISODate);
    struct Row {
        const char* name;
        std::optional<std::int64_t> days;
        QDateTime now;
        const char* want;
    };
    const Row rows[] = {
        {"unknown", std::nullopt, march, "Last opened: unknown"},
        {"today lower-cased", 0, march, "Last opened today"},
        {"yesterday lower-cased", 1, march, "Last opened yesterday"},
        {"days", 3, march, "Last opened 3 days ago"},
        {"a year on: the month of the model's now", 400, march,
         "Last opened January 2024, more than a year ago"},
        {"another now, another month", 400, july, "Last opened June 2024, more than a year ago"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppTexts::lastOpenedText(row.days, row.now), QString::fromUtf8(row.want));
    }
}

TEST(AppTexts, ConfirmMessageByLeftoverCount) {
    ScanReport::AppEntry app;
    app.path = QStringLiteral("/home/a/Applications/Editor.AppImage");
    // The app's 84 MB counts toward every total. Folders: config 6 MB and cache 10 MB. Files:
    // entry 4 KB and state 1 MB.
    app.bytes = 84'000'000;
    const Leftover config{QStringLiteral("/home/a/.config/x"), 6'000'000, true};
    const Leftover cache{QStringLiteral("/home/a/.cache/x"), 10'000'000, true};
    const Leftover entry{QStringLiteral("/home/a/.local/share/applications/x.desktop"), 4'000,
                         false};
    const Leftover state{QStringLiteral("/home/a/.local/state/x.log"), 1'000'000, false};
    struct Row {
        const char* name;
        QList<Leftover> leftovers;
        const char* want;
    };
    // Worked totals: one folder 84 + 6 = 90 MB, two folders 84 + 6 + 10 = 100 MB, one file 84.004
    // → 84 MB, two files 84 + 1 + 0.004 → 85 MB. The order the leftovers are given in doesn't
    // change the text.
    const Row rows[] = {
        {"none", {}, "Editor, 84 MB, go to the Trash. You can put them back until you empty it."},
        {"one folder",
         {config},
         "Editor and 1 folder it keeps, 90 MB, go to the Trash. You can put them back until you "
         "empty it."},
        {"two folders",
         {config, cache},
         "Editor and 2 folders it keeps, 100 MB, go to the Trash. You can put them back until "
         "you empty it."},
        {"one file",
         {entry},
         "Editor and 1 file it keeps, 84 MB, go to the Trash. You can put them back until you "
         "empty it."},
        {"two files",
         {state, entry},
         "Editor and 2 files it keeps, 85 MB, go to the Trash. You can put them back until you "
         "empty it."},
        {"folders and a file",
         {cache, config, entry},
         "Editor, 2 folders and 1 file it keeps, 100 MB, go to the Trash. You can put them back "
         "until you empty it."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppTexts::confirmMessage(QStringLiteral("Editor"), app, row.leftovers),
                  QString::fromUtf8(row.want));
    }
    EXPECT_EQ(AppTexts::confirmTitle(QStringLiteral("Editor")),
              QStringLiteral("Uninstall Editor?"));
}

TEST(AppTexts, WordsUnderEachProfile) {
    ScanReport::AppEntry big;
    // `unsized` has no bytes and adds nothing, so two apps take 2.5 GB. An empty list still uses
    // the plural and "Zero KB".
    big.bytes = 2'500'000'000;
    ScanReport::AppEntry unsized;
    EXPECT_EQ(AppTexts::subtitle({big, unsized}, Platform::forMacOS()),
              QStringLiteral("2 apps take 2.5 GB. Select one to see what it keeps in your "
                             "Library, and uninstall it with its leftovers."));
    EXPECT_EQ(AppTexts::subtitle({big}, Platform::forLinux()),
              QStringLiteral("1 app takes 2.5 GB. Select one to see what it keeps in your home "
                             "folder, and uninstall it with its leftovers."));
    EXPECT_EQ(AppTexts::subtitle({}, Platform::forLinux()),
              QStringLiteral("0 apps take Zero KB. Select one to see what it keeps in your home "
                             "folder, and uninstall it with its leftovers."));
    // The refusal and the leftovers title change with the platform profile alone; no app is
    // needed.
    EXPECT_EQ(AppTexts::refusal(Platform::forMacOS()),
              QStringLiteral("Apple's apps and Quillmoor itself can't be uninstalled here."));
    EXPECT_EQ(AppTexts::refusal(Platform::forLinux()),
              QStringLiteral("Quillmoor itself, and apps installed outside your home folder, "
                             "can't be uninstalled here."));
    EXPECT_EQ(AppTexts::leftoversTitle(Platform::forMacOS()),
              QStringLiteral("What it keeps in your Library"));
}

// A user Flatpak whose folder isn't named by a Flatpak id is told so, not
// that it lies outside the home.
TEST(AppTexts, AUserFlatpakWithoutAnAppIdSaysSo) {
    // The rows pin which user Flatpaks get the message: an id of two parts, one starting with a
    // dash, or no id at all. A well-formed id gets nothing, and a system Flatpak gets nothing even
    // with a bad id.
    const struct {
        const char* name;
        const char* installation;
        std::optional<QString> package;
        bool told;
    } rows[] = {
        {"an id of two parts", "user", QStringLiteral("org.notes"), true},
        {"an id starting with a dash", "user", QStringLiteral("-x.y.z"), true},
        {"no id", "user", std::nullopt, true},
        {"a real id", "user", QStringLiteral("org.example.Notes"), false},
        {"a system Flatpak", "system", QStringLiteral("org.notes"), false},
    };
    for (const auto& row : rows) {
        ScanReport::AppEntry app;
        app.path = QStringLiteral("/home/a/.local/share/flatpak/app/x");
        app.kind = QStringLiteral("flatpak");
        app.installation = QString::fromUtf8(row.installation);
        app.package = row.package;
        // A nullopt means the app isn't refused on this ground.
        const std::optional<QString> text = AppTexts::invalidFlatpakId(app);
        EXPECT_EQ(text.has_value(), row.told) << row.name;
        if (text) {
            EXPECT_EQ(*text, QStringLiteral("Its folder name isn't a valid Flatpak app id, so it "
                                            "can't be uninstalled here."));
        }
    }
}

// ---- The screen ----

class AppsViewTest : public testing::Test {
protected:
    // Starts the fixture and applies the apps only on first use, so a test can set things, such as
    // the search, before the view exists. Tests that call fixture.started() themselves set
    // started_, so a later call here neither starts nor applies again.
    AppModel& model() {
        if (!started_) {
            fixture.started();
            apps.apply();
            started_ = true;
        }
        return fixture.model();
    }

    // A test passes its own lookup to control when and what leftovers arrive; the default argument
    // is an empty one. The view is given the same size as in AppsKindsTest.
    std::unique_ptr<AppsView> makeView(AppInspector::LeftoversLookup lookup = {}) {
        auto view = std::make_unique<AppsView>(model(), std::move(lookup));
        view->resize(1280, 820);
        view->show();
        return view;
    }

    // Waits until the inspector has the shown app's leftovers.
    bool loaded(AppsView& view) {
        // Checks only that leftovers are set, not for which app, so callers select the app first;
        // the late-lookup test checks the app itself.
        return runUntil([&] { return view.inspector()->leftovers().has_value(); });
    }

    FixtureModel fixture;
    AppsFixture apps{fixture};
    bool started_ = false;
};

// The window's search field narrows the list by the names the rows show;
// the inspector shows the selected app only while the list shows it.
TEST_F(AppsViewTest, TheSearchFieldNarrowsTheListByName) {
    const auto names = [](const AppsView& view) {
        QStringList shown;
        for (const AppListModel::Row& row : view.rows()->rows())
            shown << row.name;
        return shown;
    };
    // The search is set before the view exists, with odd case and blanks around it, so the first
    // selection is made under a search.
    model().setSearchText(QStringLiteral("  pAINT\t"));
    auto view = makeView();
    // The first row that matches is selected when the pane first shows.
    EXPECT_EQ(view->pane()->selectedID(), std::optional(apps.paint));
    struct Row {
        const char* name;
        const char* search;
        QStringList shown;
        const char* subtitleStart;
    };
    // The subtitle adds up the rows shown: Editor 84 + Paint 40 + Viewer 0 = 124 MB. Paint's name
    // holds a line break, shown as a blank, so "draw</b> pro" matches it. The Viewer has no name
    // of its own and is found by its file name.
    const Row rows[] = {
        {"no search", "", {"Editor", "Paint & <b>Draw</b> Pro", "Viewer"}, "3 apps take 124 MB."},
        {"any case, blanks trimmed", "  EDIT\t", {"Editor"}, "1 app takes 84 MB."},
        {"markup as written", "<b>draw", {"Paint & <b>Draw</b> Pro"}, "1 app takes 40 MB."},
        {"a line break reads as a blank",
         "draw</b> pro",
         {"Paint & <b>Draw</b> Pro"},
         "1 app takes 40 MB."},
        {"a name from the file name", "view", {"Viewer"}, "1 app takes Zero KB."},
        {"blanks alone",
         "   ",
         {"Editor", "Paint & <b>Draw</b> Pro", "Viewer"},
         "3 apps take 124 MB."},
        {"no match", "zzz", {}, "0 apps take Zero KB."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Events are processed after each change so the list and the inspector catch up before
        // they are read.
        model().setSearchText(QString::fromUtf8(row.search));
        QApplication::processEvents();
        EXPECT_EQ(names(*view), row.shown);
        EXPECT_TRUE(view->pane()->header()->subtitleLabel()->text().startsWith(
            QString::fromUtf8(row.subtitleStart)))
            << view->pane()->header()->subtitleLabel()->text().toStdString();
        // With no match the pane shows its empty state, whose title is checked after the loop,
        // instead of the list.
        EXPECT_EQ(view->pane()->isShowingList(), !row.shown.isEmpty());
        // The selected app shows while it is listed; hidden, the inspector
        // shows none (nothing to uninstall unseen), and it comes back.
        if (row.shown.contains(QStringLiteral("Paint & <b>Draw</b> Pro"))) {
            ASSERT_TRUE(view->inspector()->app().has_value());
            EXPECT_EQ(view->inspector()->app()->path, apps.paint);
        } else {
            EXPECT_FALSE(view->inspector()->app().has_value());
        }
    }
    EXPECT_EQ(view->pane()->emptyState()->title(), QStringLiteral("No matches"));
}

TEST_F(AppsViewTest, RowsLargestFirstWithTheirTextsAndTheFirstSelected) {
    auto view = makeView();
    const QList<AppListModel::Row>& rows = view->rows()->rows();
    // Largest first: Editor at 84 MB, Paint at 40 MB, then the unsized Viewer.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].path, apps.editor);
    EXPECT_EQ(rows[0].lastOpened, QStringLiteral("Last opened 3 days ago"));
    EXPECT_EQ(rows[0].size, QStringLiteral("84 MB"));
    EXPECT_FALSE(rows[0].appStore);
    // Markup and "&" stay as written; the line break shows as a blank.
    EXPECT_EQ(rows[1].name, QStringLiteral("Paint & <b>Draw</b> Pro"));
    EXPECT_EQ(rows[1].lastOpened, QStringLiteral("Last opened today"));
    EXPECT_TRUE(rows[1].appStore);
    // No name: the file name without its extension; no size counts 0.
    EXPECT_EQ(rows[2].name, QStringLiteral("Viewer"));
    EXPECT_EQ(rows[2].size, QStringLiteral("Zero KB"));
    EXPECT_EQ(view->pane()->header()->titleLabel()->text(), QStringLiteral("Apps"));
    EXPECT_EQ(view->pane()->header()->subtitleLabel()->text(),
              QStringLiteral("3 apps take 124 MB. Select one to see what it keeps in your home "
                             "folder, and uninstall it with its leftovers."));
    // The first row is selected both in the pane and as the list's current index.
    EXPECT_EQ(view->pane()->selectedID(), std::optional(apps.editor));
    EXPECT_EQ(view->list()->currentIndex().row(), 0);

    // The model's clock judges the month form.
    fixture.clock().setNow(
        QDateTime::fromString(QStringLiteral("2025-07-15T10:00:00Z"), Qt::ISODate));
    // refresh() is needed for the rows to read the new clock. The Viewer, last opened over a year
    // back, then shows the month for the new now.
    view->refresh();
    EXPECT_EQ(view->rows()->rows()[2].lastOpened,
              QStringLiteral("Last opened June 2024, more than a year ago"));
}

TEST_F(AppsViewTest, TheInspectorShowsTheAppAndItsLeftovers) {
    auto view = makeView();
    AppInspector* inspector = view->inspector();
    // The first row's app, the Editor, is shown once its leftovers are in.
    ASSERT_TRUE(loaded(*view));
    ASSERT_TRUE(inspector->isShowingApp());
    EXPECT_EQ(inspector->nameLabel()->text(), QStringLiteral("Editor"));
    EXPECT_EQ(inspector->versionLabel()->text(), QStringLiteral("Version 2.1"));
    EXPECT_EQ(inspector->sizeLabel()->text(), QStringLiteral("84 MB"));
    EXPECT_EQ(inspector->lastOpened()->answerLabel()->text(), QStringLiteral("3 days ago"));
    EXPECT_EQ(inspector->from()->answerLabel()->text(), QStringLiteral("Elsewhere"));
    EXPECT_FALSE(inspector->refusalRow()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->leftoversTitle()->text(),
              QStringLiteral("What it keeps in your home folder"));
    EXPECT_FALSE(inspector->spinner()->isVisibleTo(inspector));
    const QList<ElidedLabel*> paths = inspector->leftoverRows()->findChildren<ElidedLabel*>();
    // The fixture gives the Editor three leftovers, listed largest first with the home written as
    // "~".
    ASSERT_EQ(paths.size(), 3);
    // Largest first, under the home as "~".
    EXPECT_EQ(paths[0]->text(), QStringLiteral("~/.cache/org.example.Editor"));
    EXPECT_TRUE(inspector->uninstallButton()->isVisibleTo(inspector));
    EXPECT_TRUE(inspector->uninstallButton()->isEnabled());
    EXPECT_EQ(inspector->uninstallButton()->text(), QStringLiteral("Uninstall\u2026"));
    EXPECT_FALSE(inspector->permissionCaption()->isVisibleTo(inspector));
    EXPECT_FALSE(inspector->warningRow()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->showButton()->text(), QStringLiteral("Show in File Manager"));
    // The click goes to the fixture's desktop, whose last call names the reveal and the app's
    // path.
    QTest::mouseClick(inspector->showButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.desktop().calls.last(), QStringLiteral("reveal ") + apps.editor);

    // Today keeps its capital in the inspector; markup shows literally.
    view->select(apps.paint);
    ASSERT_TRUE(loaded(*view));
    EXPECT_EQ(inspector->nameLabel()->text(), apps.paintName);
    EXPECT_EQ(inspector->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(inspector->lastOpened()->answerLabel()->text(), QStringLiteral("Today"));
    EXPECT_EQ(inspector->from()->answerLabel()->text(), QStringLiteral("The App Store"));
    EXPECT_TRUE(inspector->nothingFoundLabel()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->nothingFoundLabel()->text(),
              QStringLiteral("Nothing found outside the app."));

    // Outside the Applications folders: the refusal, no leftovers, no controls.
    view->select(apps.viewer);
    ASSERT_TRUE(loaded(*view));
    EXPECT_TRUE(inspector->refusalRow()->isVisibleTo(inspector));
    EXPECT_FALSE(inspector->leftoversBlock()->isVisibleTo(inspector));
    EXPECT_FALSE(inspector->uninstallButton()->isVisibleTo(inspector));
    EXPECT_FALSE(inspector->versionLabel()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->lastOpened()->answerLabel()->text(),
              QStringLiteral("January 2024, more than a year ago"));
}

TEST_F(AppsViewTest, TheSpinnerShowsUntilTheLookupEnds) {
    LookupGate gate;
    // A leftover with only a path and a size; the third field keeps its default.
    const Leftover found{apps.editorConfig, 4096};
    // The lookup blocks in gate.wait() until open(), so the test sees the inspector while the
    // lookup is still pending.
    auto view = makeView([&](const ScanReport::AppEntry&) {
        gate.wait();
        return QList<Leftover>{found};
    });
    AppInspector* inspector = view->inspector();
    // Waits until one lookup has reached the gate, so the checks below see it in flight.
    ASSERT_TRUE(runUntil([&] { return gate.arrivals() == 1; }));
    // While the lookup is pending the spinner shows, uninstall is disabled and no leftover rows
    // exist.
    EXPECT_TRUE(inspector->spinner()->isVisibleTo(inspector));
    EXPECT_FALSE(inspector->uninstallButton()->isEnabled());
    EXPECT_TRUE(inspector->leftoverRows()->findChildren<ElidedLabel*>().isEmpty());

    // Opening the gate lets the lookup return; the spinner goes and uninstall comes back.
    gate.open();
    ASSERT_TRUE(loaded(*view));
    EXPECT_FALSE(inspector->spinner()->isVisibleTo(inspector));
    EXPECT_TRUE(inspector->uninstallButton()->isEnabled());
    EXPECT_EQ(inspector->leftovers(), std::optional(QList<Leftover>{found}));
}

// A lookup that ends after another app was chosen never reaches that app's
// inspector or its uninstall.
TEST_F(AppsViewTest, ALateLookupOfTheAppShownBeforeIsDropped) {
    LookupGate gate;
    const Leftover editorLeftover{apps.editorConfig, 4096, true};
    const Leftover paintLeftover{apps.paint + QStringLiteral(".data"), 8192, true};
    // Only the Editor's lookup blocks; Paint's returns at once with a leftover of its own.
    auto view = makeView([&](const ScanReport::AppEntry& app) {
        if (app.path == apps.editor) {
            gate.wait();
            return QList<Leftover>{editorLeftover};
        }
        return QList<Leftover>{paintLeftover};
    });
    AppInspector* inspector = view->inspector();
    ASSERT_TRUE(runUntil([&] { return gate.arrivals() == 1; }));

    // Paint is selected while the Editor's lookup is still held, and Paint's result arrives first.
    view->select(apps.paint);
    ASSERT_TRUE(loaded(*view));
    EXPECT_EQ(inspector->leftovers(), std::optional(QList<Leftover>{paintLeftover}));

    // The Editor's lookup is let go, the model's background work drained, and events processed
    // several times, so any result it queued would have landed. The inspector must still show
    // Paint and only Paint's leftover.
    gate.open();
    model().background().waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(inspector->app()->path, apps.paint);
    EXPECT_EQ(inspector->leftovers(), std::optional(QList<Leftover>{paintLeftover}));
    const QList<ElidedLabel*> paths = inspector->leftoverRows()->findChildren<ElidedLabel*>();
    ASSERT_EQ(paths.size(), 1);
    // The shown path is the leftover's under the home as "~".
    EXPECT_EQ(paths[0]->text(), QStringLiteral("~/Applications/Paint.AppImage.data"));
}

TEST_F(AppsViewTest, UninstallMovesTheAppAndItsLeftoversToTheTrash) {
    auto view = makeView();
    AppInspector* inspector = view->inspector();
    ASSERT_TRUE(loaded(*view));
    ASSERT_EQ(inspector->leftovers()->size(), 3);
    // The Trash's files/ folder is counted first, so the check below counts only what this
    // uninstall adds.
    const QStringList before = QDir(fixture.trashFolder() + QStringLiteral("/files"))
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QTest::mouseClick(inspector->uninstallButton(), Qt::LeftButton);
    UninstallAlert* alert = inspector->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Uninstall Editor?"));
    EXPECT_TRUE(alert->informativeText().startsWith(
        QStringLiteral("Editor, 2 folders and 1 file it keeps, ")))
        << alert->informativeText().toStdString();
    EXPECT_TRUE(alert->informativeText().endsWith(
        QStringLiteral("\u00a0MB, go to the Trash. You can put them back until you empty it.")));
    // The confirm button has the destructive role, and its text says where things go.
    EXPECT_EQ(alert->buttonRole(alert->confirmButton()), QMessageBox::DestructiveRole);
    EXPECT_EQ(alert->confirmButton()->text(), QStringLiteral("Move to the Trash"));
    QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !model().history().isEmpty() && !model().cleaning(); }));

    for (const QString& path : {apps.editor, apps.editorConfig, apps.editorCache, apps.editorEntry})
        EXPECT_FALSE(exists(path)) << path.toStdString();
    const QStringList after = QDir(fixture.trashFolder() + QStringLiteral("/files"))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Four new entries: the app plus its three leftovers, each one entry in the same history
    // record.
    EXPECT_EQ(after.size(), before.size() + 4);
    EXPECT_TRUE(after.contains(QStringLiteral("Editor.AppImage")));
    EXPECT_EQ(model().history().first().entries.size(), 4);

    // The row goes; the selection still names the app, so nothing is shown.
    ASSERT_TRUE(runUntil([&] { return view->rows()->rowOf(apps.editor) < 0; }));
    ASSERT_TRUE(runUntil([&] { return !inspector->isShowingApp(); }));
    EXPECT_EQ(inspector->emptyState()->title(), QStringLiteral("No app selected"));
    EXPECT_EQ(view->pane()->selectedID(), std::optional(apps.editor));
}

// A leftover holding a password database stays: the panel says so under it,
// the alert counts only what goes, and the uninstall leaves it in place.
TEST_F(AppsViewTest, ALeftoverHoldingAStoreStaysAndThePanelSaysWhy) {
    // A password database file is written inside the Editor's config folder before the view is
    // made, so the lookup sees it.
    FakeHome::writeFile(apps.editorConfig + QStringLiteral("/vaults/home.kdbx"), 4096);
    auto view = makeView();
    AppInspector* inspector = view->inspector();
    ASSERT_TRUE(loaded(*view));
    // All three leftovers still show; the config folder carries the note that it stays.
    ASSERT_EQ(inspector->leftovers()->size(), 3);
    QStringList texts;
    for (const QLabel* label : inspector->leftoverRows()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Holds data that KeePass manages, so it stays.")))
        << texts.join(u'|').toStdString();

    QTest::mouseClick(inspector->uninstallButton(), Qt::LeftButton);
    UninstallAlert* alert = inspector->alert();
    ASSERT_TRUE(alert);
    // The alert counts only what goes: the cache folder and the entry file.
    EXPECT_TRUE(alert->informativeText().startsWith(
        QStringLiteral("Editor, 1 folder and 1 file it keeps, ")))
        << alert->informativeText().toStdString();
    QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !model().history().isEmpty() && !model().cleaning(); }));
    for (const QString& path : {apps.editor, apps.editorCache, apps.editorEntry})
        EXPECT_FALSE(exists(path)) << path.toStdString();
    EXPECT_TRUE(exists(apps.editorConfig + QStringLiteral("/vaults/home.kdbx")));
    // Three entries: the app, its cache and its entry; the config folder stays with its file.
    EXPECT_EQ(model().history().first().entries.size(), 3);
}

// What an uninstall moved leaves every list and figure at once: the Apps
// badge and Home's unused-apps card. The app's own file, though large, is
// an app and never among the large files.
TEST_F(AppsViewTest, AnUninstallLeavesEveryListAndFigure) {
    // Started here, with started_ set, so model() never applies the fixture's own report over the
    // one built below.
    fixture.started();
    started_ = true;
    ScanReport report = ScanReport::decode(apps.reportJson());
    (*report.apps)[0].lastUsedDaysAgo = 200; // the Editor, unused for months
    // The Editor's own file is also listed as a 300 MB large file. It never becomes a "large:"
    // plan item, and the large-file count stays 0 before and after.
    ScanReport::LargeFiles large;
    ScanReport::LargeFiles::LargeFile file;
    file.path = apps.editor;
    file.bytes = 300'000'000;
    large.items = std::vector{file};
    report.largeFiles = large;
    AppModel& model = fixture.model();
    model.applyReport(std::move(report));
    const auto cards = [&] {
        return worthALookCards(model.diskSummary(), model.visibleApps(), model.plan(),
                               model.platform());
    };
    EXPECT_FALSE(model.plan().item(QStringLiteral("large:") + apps.editor));
    SidebarFigures figures = sidebarFigures(model, nullptr);
    EXPECT_EQ(figures.appCount, 3);
    EXPECT_EQ(figures.largeFileCount, 0);
    // The unused-apps card counts the Editor (200 days) and the Viewer (over a year), 84 + 0 = 84
    // MB; Paint, opened today, isn't counted.
    EXPECT_EQ(cards()[1].subtitle, QStringLiteral("2 not opened in 6 months"));
    EXPECT_EQ(cards()[1].bytes, 84'000'000);

    const ScanReport::AppEntry editor = model.visibleApps().front();
    ASSERT_EQ(editor.path, apps.editor);
    // The uninstall runs without the view: the uninstaller's items for the Editor and its
    // leftovers go to model.clean, whose callback passes the record to didUninstall.
    const AppUninstaller uninstaller(fixture.home().home(), fixture.platform());
    const QList<Leftover> leftovers = uninstaller.leftovers(editor);
    model.clean(uninstaller.items(editor, leftovers), {}, [&](const CleanupRecord& record) {
        model.didUninstall(record, editor, leftovers);
    });
    ASSERT_TRUE(runUntil([&] { return !model.history().isEmpty() && !model.cleaning(); }));

    EXPECT_FALSE(model.plan().item(QStringLiteral("large:") + apps.editor));
    figures = sidebarFigures(model, nullptr);
    EXPECT_EQ(figures.appCount, 2);
    EXPECT_EQ(figures.largeFileCount, 0);
    // Only the Viewer is left on the card, and it has no size.
    EXPECT_EQ(cards()[1].subtitle, QStringLiteral("1 not opened in 6 months"));
    EXPECT_EQ(cards()[1].bytes, 0); // the one left has no size
    // The large-files card counts 0 too: the Editor's file was never counted as one.
    EXPECT_EQ(cards()[2].subtitle, QStringLiteral("0 files over 100 MB outside app data"));
}

TEST_F(AppsViewTest, CancelledAlertChangesNothing) {
    auto view = makeView();
    AppInspector* inspector = view->inspector();
    ASSERT_TRUE(loaded(*view));
    QTest::mouseClick(inspector->uninstallButton(), Qt::LeftButton);
    ASSERT_TRUE(inspector->alert());
    // Escape closes the alert like its cancel button would.
    QTest::keyClick(inspector->alert(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !inspector->alert(); }));
    // Events are processed after the alert closes, so a clean it might have queued would have
    // started before the checks.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model().cleaning());
    EXPECT_TRUE(exists(apps.editor));
}

TEST_F(AppsViewTest, ARunningAppIsAskedToCloseAndTheWarningStays) {
    // An unrelated process and two Editor processes; only `first` quits when asked.
    const RunningApps::App other =
        apps.running().add(QStringLiteral("Other"), QStringLiteral("/usr/bin/other"));
    const RunningApps::App first = apps.running().add(QStringLiteral("Editor"), apps.editor,
                                                      QStringLiteral("org.example.Editor"));
    const RunningApps::App second = apps.running().add(QStringLiteral("Editor"), apps.editor,
                                                       QStringLiteral("org.example.Editor"));
    apps.running().quitWhenAsked(first);
    auto view = makeView();
    AppInspector* inspector = view->inspector();
    ASSERT_TRUE(loaded(*view));
    // Only the two Editor processes count, and while they run the warning shows in place of the
    // uninstall button.
    ASSERT_EQ(inspector->running().size(), 2u);
    EXPECT_TRUE(inspector->warningRow()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->warningLabel()->text(),
              QStringLiteral("Quit Editor before uninstalling it."));
    EXPECT_FALSE(inspector->uninstallButton()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->quitButton()->text(), QStringLiteral("Quit Editor"));

    QTest::mouseClick(inspector->quitButton(), Qt::LeftButton);
    // One click sends one request, to the first process.
    ASSERT_EQ(apps.running().requests().size(), 1u);
    EXPECT_TRUE(apps.running().requests().front().sameProcess(first));
    // Not watched: the warning stays until the app is shown again.
    EXPECT_TRUE(inspector->warningRow()->isVisibleTo(inspector));

    // With `second` ended too, no Editor process is left; showing the app again re-reads what
    // runs, so the warning goes and uninstall comes back.
    apps.running().end(second);
    view->select(apps.paint);
    view->select(apps.editor);
    EXPECT_FALSE(inspector->warningRow()->isVisibleTo(inspector));
    EXPECT_TRUE(inspector->uninstallButton()->isVisibleTo(inspector));
    (void)other;
}

TEST_F(AppsViewTest, AnAmpersandInANameShowsOnTheQuitButton) {
    apps.running().add(QStringLiteral("Paint"), apps.paint, QStringLiteral("org.example.Paint"));
    auto view = makeView();
    view->select(apps.paint);
    // In a QPushButton a single "&" marks a shortcut, so it is doubled to show; the markup and the
    // line break stay as written.
    EXPECT_EQ(view->inspector()->quitButton()->text(),
              QStringLiteral("Quit Paint && <b>Draw</b>\nPro"));
    EXPECT_EQ(view->inspector()->warningLabel()->textFormat(), Qt::PlainText);
}

TEST_F(AppsViewTest, NoAppsCountsZeroAndSelectsNothing) {
    // Started without the apps' report.
    fixture.started();
    started_ = true;
    AppsView view(fixture.model());
    view.resize(1280, 820);
    view.show();
    // With no apps the pane still shows its list, with no rows, instead of its empty state, and
    // nothing is selected.
    EXPECT_EQ(view.rows()->rowCount(), 0);
    EXPECT_TRUE(view.pane()->isShowingList());
    EXPECT_FALSE(view.inspector()->isShowingApp());
    EXPECT_EQ(view.inspector()->emptyState()->title(), QStringLiteral("No app selected"));
    EXPECT_EQ(view.inspector()->emptyState()->description(),
              QStringLiteral("Select an app to see what it keeps and uninstall it."));
}

TEST_F(AppsViewTest, TheDetailPaneRoutesToTheAppsScreen) {
    model().setSelection(SidebarItem::apps());
    // With the Apps sidebar item selected, DetailView's pane is an AppsView.
    DetailView detail(model());
    EXPECT_NE(qobject_cast<AppsView*>(detail.pane()), nullptr);
}

// ---- Icons ----

class AppIconsTest : public testing::Test {
protected:
    // The application-wide theme paths and name are saved so TearDown puts them back for later
    // tests. A theme with one fixed 48×48 icon is then made and set as the current one.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("applications"));
        QDir().mkpath(folder);
        themePaths = QIcon::themeSearchPaths();
        themeName = QIcon::themeName();
        // A theme of our own with one icon.
        const QString theme = root.filePath(QStringLiteral("icons/quillmoor-test"));
        QDir().mkpath(theme + QStringLiteral("/48x48/apps"));
        FakeHome::writeText(theme + QStringLiteral("/index.theme"),
                            "[Icon Theme]\nName=Test\nDirectories=48x48/apps\n\n"
                            "[48x48/apps]\nSize=48\nType=Fixed\n");
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor(200, 40, 40));
        ASSERT_TRUE(icon.save(theme + QStringLiteral("/48x48/apps/org.example.Themed.png")));
        QIcon::setThemeSearchPaths({root.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("quillmoor-test"));
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(themePaths);
        QIcon::setThemeName(themeName);
    }

    // Writes a desktop entry named after `id` with the given Icon line, and returns an app whose
    // bundle id is `id`, the name its entry is found by.
    ScanReport::AppEntry appWithEntry(const QString& id, const QByteArray& iconLine) {
        FakeHome::writeText(folder + u'/' + id + QStringLiteral(".desktop"),
                            "[Desktop Entry]\nType=Application\nName=X\n" + iconLine);
        ScanReport::AppEntry app;
        app.path = QStringLiteral("/opt/") + id;
        app.bundleId = id;
        return app;
    }

    QTemporaryDir root;
    QString folder;
    QStringList themePaths;
    QString themeName;
};

TEST_F(AppIconsTest, EachSourceAndBadInputFallsBack) {
    const QString png = root.filePath(QStringLiteral("own.png"));
    QImage own(20, 10, QImage::Format_ARGB32);
    own.fill(QColor(10, 10, 200));
    ASSERT_TRUE(own.save(png));
    const QString fifo = root.filePath(QStringLiteral("fifo.png"));
    // A FIFO named like a PNG: opening it for reading would block until a writer came, so the row
    // checks that the lookup returns.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = root.filePath(QStringLiteral("huge.png"));
    // One byte over the limit AppIcons accepts.
    FakeHome::writeFile(huge, AppIcons::kMaxIconFileBytes + 1);
    const QString junk = root.filePath(QStringLiteral("junk.png"));
    FakeHome::writeText(junk, "not a picture");

    struct Row {
        const char* name;
        QString id;
        QByteArray iconLine;
        AppIcons::Source want;
    };
    const Row rows[] = {
        {"theme icon", QStringLiteral("org.example.Themed"), "Icon=org.example.Themed\n",
         AppIcons::Source::Theme},
        {"icon file", QStringLiteral("own"), "Icon=" + QFile::encodeName(png) + "\n",
         AppIcons::Source::File},
        {"no Icon=", QStringLiteral("bare"), "", AppIcons::Source::Fallback},
        {"unknown theme name", QStringLiteral("unknown"), "Icon=org.example.Missing\n",
         AppIcons::Source::Fallback},
        {"a FIFO: no hang", QStringLiteral("fifo"), "Icon=" + QFile::encodeName(fifo) + "\n",
         AppIcons::Source::Fallback},
        {"over 1 MiB", QStringLiteral("huge"), "Icon=" + QFile::encodeName(huge) + "\n",
         AppIcons::Source::Fallback},
        {"not a picture", QStringLiteral("junk"), "Icon=" + QFile::encodeName(junk) + "\n",
         AppIcons::Source::Fallback},
        {"a relative path", QStringLiteral("relative"), "Icon=../icons/quillmoor-test\n",
         AppIcons::Source::Fallback},
    };
    // One AppIcons serves every row, each with its own entry.
    AppIcons icons({folder});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AppIcons::Icon& icon = icons.iconFor(appWithEntry(row.id, row.iconLine));
        EXPECT_EQ(icon.source, row.want);
        // Every source, the fallback included, gives a 28 px row icon and a 48 px header icon with
        // a real image.
        EXPECT_EQ(icon.row.deviceIndependentSize().toSize(), QSize(28, 28));
        EXPECT_EQ(icon.header.deviceIndependentSize().toSize(), QSize(48, 48));
        EXPECT_FALSE(icon.row.toImage().isNull());
    }
    // An app without a bundle id has no entry to look in.
    ScanReport::AppEntry noId;
    noId.path = QStringLiteral("/opt/none");
    EXPECT_EQ(icons.iconFor(noId).source, AppIcons::Source::Fallback);
}

// Icons are looked up once per app and report, never while painting.
TEST(AppIconsOnce, OncePerAppAndReport) {
    FixtureModel fixture;
    AppsFixture apps(fixture);
    fixture.started();
    apps.apply();
    AppsView view(fixture.model());
    view.resize(1280, 820);
    view.show();
    QCoreApplication::processEvents();
    // Three lookups, one per app, by the time the view first shows.
    EXPECT_EQ(view.icons().lookupCount(), 3);
    EXPECT_EQ(view.icons().iconFor(fixture.model().visibleApps().first()).source,
              AppIcons::Source::File);
    // Selecting, refreshing and painting look nothing up again.
    view.select(apps.paint);
    view.refresh();
    (void)view.grab();
    EXPECT_EQ(view.icons().lookupCount(), 3);
    // A new report: looked up again.
    apps.apply();
    // A new report resets the count at once; the lookups happen later, in the event loop, three
    // again.
    EXPECT_EQ(view.icons().lookupCount(), 0);
    ASSERT_TRUE(runUntil([&] { return view.icons().lookupCount() == 3; }));
    (void)view.grab();
    EXPECT_EQ(view.icons().lookupCount(), 3);
}

} // namespace
