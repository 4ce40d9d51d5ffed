#include "ScanModelFixture.h"
#include "app/AppModel.h"
#include "cleanup/AppUninstaller.h"
#include "testkit/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using test::exists;
using test::ScanModelFixture;

namespace {

// An AppImage in the fake home's Applications folder with what it keeps in
// the XDG folders; the report lists the app, its config folder as the app's
// data and its cache folder as a known item, so both are also plan items,
// and the AppImage itself as a large file.
struct UninstallFixture : ScanModelFixture {
    UninstallFixture() {
        const QString h = fake.home();
        appImage = h + QStringLiteral("/Applications/Editor.AppImage");
        config = h + QStringLiteral("/.config/org.example.Editor");
        cache = h + QStringLiteral("/.cache/org.example.Editor");
        launcher = h + QStringLiteral("/.local/share/applications/org.example.Editor.desktop");
        test::FakeHome::writeAppImage(appImage, 256 * 1024);
        test::FakeHome::writeFile(config + QStringLiteral("/settings.ini"), 64 * 1024);
        test::FakeHome::writeFile(cache + QStringLiteral("/blob"), 128 * 1024);
        test::FakeHome::writeText(launcher, "[Desktop Entry]\nType=Application\nName=Editor\n");

        const QString json = QStringLiteral(R"({
  "host": {"home": "%1"},
  "scanner": {"started_at": "2026-12-01T09:30:00Z"},
  "apps": [{"name": "Editor", "path": "%2", "bundle_id": "org.example.Editor",
            "bytes": 30000000}],
  "library": {"application_support": [{"path": "%3", "bytes": 20000000,
                                       "matched_app": "org.example.Editor",
                                       "orphan_guess": false}]},
  "known": [{"catalog_id": "test.cache", "app": "Editor", "path": "%4",
             "bytes": 20000000, "risk": "safe", "action": "delete"}],
  "large_files": {"items": [{"path": "%2", "bytes": 300000000}]}
})")
                                 .arg(h, appImage, config, cache);
        useCannedReport(json.toUtf8());
        EXPECT_TRUE(scan());
        const QList<ScanReport::AppEntry> apps = model().visibleApps();
        EXPECT_EQ(apps.size(), 1);
        if (!apps.isEmpty())
            app = apps.first();
    }

    // The screen's road: leftovers looked up, the items cleaned, and the
    // completion telling the model which app went.
    [[nodiscard]] bool uninstall() {
        const AppUninstaller uninstaller(fake.home(), Platform::forLinux());
        leftovers = uninstaller.leftovers(app);
        model().clean(uninstaller.items(app, leftovers), {}, [this](const CleanupRecord& record) {
            model().didUninstall(record, app, leftovers);
        });
        return test::runUntil([this] { return !model().cleaning(); });
    }

    bool inPlan(const QString& id) { return model().plan().item(id).has_value(); }

    QStringList trashed() const {
        return QDir(Platform::forLinux().trashFolder(fake.home()) + QStringLiteral("/files"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString appImage;
    QString config;
    QString cache;
    QString launcher;
    ScanReport::AppEntry app;
    QList<AppUninstaller::Leftover> leftovers;
};

TEST(AppUninstall, TheAppImageAndItsLeftoversGoToTheTrashAndLeaveTheScreens) {
    UninstallFixture f;
    AppModel& model = f.model();
    ASSERT_TRUE(f.inPlan(QStringLiteral("library:") + f.config));
    ASSERT_TRUE(f.inPlan(QStringLiteral("known:") + f.cache));
    // An app, listed under Apps: never also among the large files.
    ASSERT_FALSE(f.inPlan(QStringLiteral("large:") + f.appImage));

    const qsizetype trashedBefore = f.trashed().size();
    ASSERT_TRUE(f.uninstall());
    ASSERT_EQ(f.leftovers.size(), 3);
    for (const QString& path : {f.appImage, f.config, f.cache, f.launcher})
        EXPECT_FALSE(exists(path)) << path.toStdString();
    // Two leftovers share a name; the Trash keeps both.
    EXPECT_EQ(f.trashed().size(), trashedBefore + 4) << f.trashed().join(u' ').toStdString();
    EXPECT_TRUE(f.trashed().contains(QStringLiteral("Editor.AppImage")));

    ASSERT_EQ(model.history().size(), 1);
    EXPECT_EQ(model.history().first().entries.size(), 4);
    EXPECT_EQ(model.history().first().entries.first().itemID,
              QStringLiteral("uninstall:") + f.appImage);
    EXPECT_TRUE(model.visibleApps().isEmpty());
    EXPECT_EQ(model.uninstalledApps(), QSet<QString>{f.appImage});
    EXPECT_FALSE(f.inPlan(QStringLiteral("library:") + f.config));
    EXPECT_FALSE(f.inPlan(QStringLiteral("known:") + f.cache));
    // The app's own file, also listed as a large file, left every list at once.
    EXPECT_FALSE(f.inPlan(QStringLiteral("large:") + f.appImage));
    EXPECT_TRUE(model.plan().largeFiles.isEmpty());
    // The report itself is untouched: the next scan decides again.
    ASSERT_TRUE(model.report() && model.report()->apps);
    EXPECT_EQ(model.report()->apps->size(), 1);
}

// Its leftovers go only with the app: they stay on the disk and in the plan.
TEST(AppUninstall, AnAppWhoseOwnEntryFailedStaysAndSoDoItsLeftovers) {
    UninstallFixture f;
    AppModel& model = f.model();
    // Between the scan and the uninstall the AppImage became a link.
    const QString elsewhere = f.fake.root() + QStringLiteral("/elsewhere.AppImage");
    test::FakeHome::writeFile(elsewhere, 4096);
    ASSERT_TRUE(QFile::remove(f.appImage));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(f.appImage).constData()),
              0);

    ASSERT_TRUE(f.uninstall());
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_EQ(model.history().first().entries.first().outcome.kind,
              CleanupRecord::Outcome::Kind::Failed);
    EXPECT_TRUE(exists(elsewhere));
    EXPECT_TRUE(exists(f.config));
    EXPECT_TRUE(exists(f.cache));
    for (const CleanupRecord::Entry& entry : model.history().first().entries.mid(1))
        EXPECT_EQ(entry.outcome,
                  CleanupRecord::Outcome::failed("Kept because Editor is still there."));
    ASSERT_EQ(model.visibleApps().size(), 1);
    EXPECT_EQ(model.visibleApps().first().path, f.appImage);
    EXPECT_TRUE(model.uninstalledApps().isEmpty());
    // Still there, so still listed, and so are its leftovers.
    EXPECT_TRUE(f.inPlan(QStringLiteral("library:") + f.config));
    EXPECT_TRUE(f.inPlan(QStringLiteral("known:") + f.cache));
}

} // namespace
