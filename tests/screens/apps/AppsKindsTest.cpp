// The Apps screen over every kind of Linux app: where each came from, the
// uninstall of a user Flatpak through flatpak's own command, and the
// package manager's command for the apps the program leaves to it.
#include "AppsFixture.h"
#include "FixtureModel.h"
#include "screens/apps/AppInspector.h"
#include "screens/apps/AppListModel.h"
#include "screens/apps/AppTexts.h"
#include "screens/apps/AppsView.h"
#include "screens/components/QA.h"
#include "testkit/FileSystem.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// One wait shared by the tests here, with a 20-second limit; QTest::qWaitFor processes events
// while it waits.
bool runUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

TEST(AppKindTexts, OriginAndTheFlatpakAlert) {
    // A default entry has no kind and no store flag, and reads as "Elsewhere".
    ScanReport::AppEntry app;
    // Builds an entry of one kind; an installation is set only when one is given, so Flatpak rows
    // can be user or system while other kinds have none.
    const auto with = [](const char* kind, const char* installation = nullptr) {
        ScanReport::AppEntry entry;
        entry.kind = QString::fromUtf8(kind);
        if (installation)
            entry.installation = QString::fromUtf8(installation);
        return entry;
    };
    ScanReport::AppEntry store;
    store.appStore = true;
    const struct {
        const char* name;
        ScanReport::AppEntry app;
        const char* want;
    } origins[] = {
        {"bundle", app, "Elsewhere"},
        {"store", store, "The App Store"},
        {"AppImage", with("appimage"), "An AppImage"},
        {"user Flatpak", with("flatpak", "user"), "Flatpak, installed for you"},
        {"system Flatpak", with("flatpak", "system"), "Flatpak, installed for everyone"},
        {"snap", with("snap"), "Snap"},
        {"package", with("package"), "Your distribution's packages"},
        {"unknown kind", with("other"), "Elsewhere"},
    };
    // An unknown kind gives the same text as an entry with no kind at all.
    for (const auto& row : origins)
        EXPECT_EQ(AppTexts::origin(row.app), QString::fromUtf8(row.want)) << row.name;

    ScanReport::AppEntry notes = with("flatpak", "user");
    // The app's bytes show as "310 MB". Leftover sizes are summed per row, for example 1'000'000 +
    // 500'000 → "1.5 MB", and 1'000'000 + 4'000 → "1 MB". The third field of each Leftover decides
    // between the folder and file wording.
    notes.bytes = 310'000'000;
    using Leftover = AppUninstaller::Leftover;
    const struct {
        const char* name;
        QList<Leftover> leftovers;
        const char* want;
    } alerts[] = {
        {"no data", {}, "Flatpak removes Notes, 310 MB, for good."},
        {"one folder",
         {{"/h/.var/app/n", 2'000'000, true}},
         "Flatpak removes Notes, 310 MB, for good. The folder it keeps, 2 MB, goes to the "
         "Trash. You can put it back until you empty it."},
        {"two folders",
         {{"/h/a", 1'000'000, true}, {"/h/b", 500'000, true}},
         "Flatpak removes Notes, 310 MB, for good. The 2 folders it keeps, 1.5 MB, go to the "
         "Trash. You can put them back until you empty it."},
        {"one file",
         {{"/h/a.conf", 4'000, false}},
         "Flatpak removes Notes, 310 MB, for good. The file it keeps, 4 KB, goes to the "
         "Trash. You can put it back until you empty it."},
        {"a folder and a file",
         {{"/h/a", 1'000'000, true}, {"/h/a.conf", 4'000, false}},
         "Flatpak removes Notes, 310 MB, for good. The 1 folder and 1 file it keeps, 1 MB, go "
         "to the Trash. You can put them back until you empty it."},
    };
    // Each message is compared whole, so every word, plural and count form is pinned.
    for (const auto& row : alerts)
        EXPECT_EQ(AppTexts::confirmMessageForTool(QStringLiteral("Notes"), notes, row.leftovers),
                  QString::fromUtf8(row.want))
            << row.name;
}

class AppsKinds : public testing::Test {
protected:
    // Order matters: the model starts, AppsFixture applies its apps of every kind, and only then
    // is the view built, so its first rows already hold them.
    AppsKinds() {
        fixture.started();
        apps.applyKinds();
        view = std::make_unique<AppsView>(fixture.model());
        view->resize(1280, 820);
        view->show();
    }

    // Shows the app at `path` and waits for its leftovers.
    AppInspector* show(const QString& path) {
        // Selecting starts the leftover lookup. The wait needs the inspector to show this very
        // path and to hold leftovers, so a result still showing for the app before doesn't pass.
        view->select(path);
        AppInspector* inspector = view->inspector();
        EXPECT_TRUE(runUntil([&] {
            return inspector->app() && inspector->app()->path == path &&
                   inspector->leftovers().has_value();
        }));
        return inspector;
    }

    // A lookup that hasn't ended reads as no paths, through value_or.
    QStringList leftoverPaths(AppInspector* inspector) {
        QStringList paths;
        for (const AppUninstaller::Leftover& leftover :
             inspector->leftovers().value_or(AppInspector::Leftovers{}))
            paths << leftover.path;
        return paths;
    }

    FixtureModel fixture;
    AppsFixture apps{fixture};
    std::unique_ptr<AppsView> view;
};

TEST_F(AppsKinds, EachKindSaysWhereItCameFromAndHowItGoes) {
    // The list holds seven rows, though only the five kinds below are checked one by one.
    ASSERT_EQ(view->rows()->rows().size(), 7);
    const struct {
        const char* name;
        QString path;
        const char* from;
        const char* advice; // "" where the program uninstalls it
        QStringList leftovers;
    } rows[] = {
        {"user Flatpak", apps.notes, "Flatpak, installed for you", "", {apps.notesData}},
        {"system Flatpak",
         apps.photos,
         "Flatpak, installed for everyone",
         "Remove it with your package manager: flatpak uninstall --system org.example.Photos",
         {}},
        {"snap",
         apps.chat,
         "Snap",
         "Remove it with your package manager: sudo snap remove chat",
         {apps.chatData}},
        {"package",
         apps.browser,
         "Your distribution's packages",
         "The size is that of the package firefox-esr, which holds its menu entry. Remove it "
         "with your package manager: sudo apt remove firefox-esr",
         {}},
        {"AppImage", apps.editor, "Elsewhere", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppInspector* inspector = show(row.path);
        EXPECT_EQ(inspector->from()->answerLabel()->text(), QString::fromUtf8(row.from));
        // An empty advice marks an app the program uninstalls itself. Any advice means the refusal
        // row shows in place of the uninstall button.
        const bool byPackageManager = *row.advice != '\0';
        EXPECT_EQ(inspector->refusalRow()->isVisibleTo(inspector), byPackageManager);
        if (byPackageManager) {
            EXPECT_EQ(inspector->refusalLabel()->text(), QString::fromUtf8(row.advice));
        }
        EXPECT_EQ(inspector->uninstallButton()->isVisibleTo(inspector), !byPackageManager);
        // What it keeps in the home shows either way.
        EXPECT_TRUE(inspector->leftoversBlock()->isVisibleTo(inspector));
        // The editor's leftovers aren't compared.
        if (row.path != apps.editor) {
            EXPECT_EQ(leftoverPaths(inspector), row.leftovers);
        }
    }
}

// The click opens the alert, and confirming starts a clean. The wait below ends once history has
// an entry and no cleaning is running.
TEST_F(AppsKinds, AUserFlatpakGoesThroughFlatpakAndItsDataToTheTrash) {
    AppInspector* inspector = show(apps.notes);
    ASSERT_EQ(leftoverPaths(inspector), QStringList{apps.notesData});
    ASSERT_TRUE(inspector->uninstallButton()->isEnabled());
    QTest::mouseClick(inspector->uninstallButton(), Qt::LeftButton);
    UninstallAlert* alert = inspector->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Uninstall Notes?"));
    EXPECT_TRUE(alert->informativeText().startsWith(
        QStringLiteral("Flatpak removes Notes, 310\u00a0MB, for good. The folder it keeps, ")));
    EXPECT_EQ(alert->confirmButton()->text(), QStringLiteral("Uninstall"));
    QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil(
        [&] { return !fixture.model().history().isEmpty() && !fixture.model().cleaning(); }));

    // Exactly one tool run is recorded: flatpak, with the user installation, a non-interactive
    // flag and the app id.
    ASSERT_EQ(apps.toolRuns().size(), 1);
    EXPECT_EQ(apps.toolRuns()[0].tool, QStringLiteral("flatpak"));
    EXPECT_EQ(apps.toolRuns()[0].arguments,
              (QStringList{"uninstall", "--user", "--noninteractive", "org.example.Notes"}));
    // The data folder leaves the home and shows up in the Trash's files/ folder under the app id.
    EXPECT_FALSE(exists(apps.notesData));
    EXPECT_TRUE(exists(fixture.trashFolder() + QStringLiteral("/files/org.example.Notes")));
    // The deploy went through flatpak (the stand-in), never through the Trash.
    EXPECT_FALSE(exists(apps.notes));
    // The row leaves the list only once the model has taken in the uninstall, hence the wait.
    ASSERT_TRUE(runUntil([&] { return view->rows()->rowOf(apps.notes) < 0; }));
}

} // namespace
