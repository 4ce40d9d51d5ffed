// The cleanup lists and the review of picks over the typical report.
#include "FixtureModel.h"
#include "Fixtures.h"
#include "Gallery.h"
#include "KnownReport.h"
#include "app/AppModel.h"
#include "cleanup/CleanupExecutor.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/panes/ListPane.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <optional>

namespace qm::test {

namespace {

// Keeps a new fixture model in the context, starts it and applies the report decoded from
// report-typical.json; each call gives a model of its own.
AppModel& typical(GalleryContext& context) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    AppModel& model = fixture->started();
    model.applyReport(ScanReport::decode(readFixture(QStringLiteral("report-typical.json"))));
    return model;
}

QWidget* list(GalleryContext& context, ListContent content, const QString& search,
              const std::function<bool(const CleanupItem&)>& select = {}) {
    AppModel& model = typical(context);
    model.setSearchText(search);
    // The last argument builds the button the view shows, here titled Scan again, under the parent
    // the view passes in.
    auto* view = new CleanupListView(model, content, nullptr, [](QWidget* parent) {
        return new QPushButton(QStringLiteral("Scan again"), parent);
    });
    // Only when a chooser is given: the plan's items are searched before its large files, and the
    // first match is selected. Without a chooser, this code selects nothing.
    if (select)
        for (const CleanupItem& item : model.plan().items + model.plan().largeFiles)
            if (select(item)) {
                view->pane()->setSelectedID(item.id);
                break;
            }
    return view;
}

// The list that holds the first item of the typical report that `select`
// chooses, that item selected; no view when none is chosen.
QWidget* listHolding(GalleryContext& context,
                     const std::function<bool(const CleanupItem&)>& select) {
    AppModel& model = typical(context);
    std::optional<ListContent> content;
    QString id;
    // The content comes from the first match. Plan items are tried first and shown in their
    // group's list, then large files in the large-files list; once the content is set, later
    // matches are ignored, so a match among the items wins.
    for (const CleanupItem& item : model.plan().items)
        if (!content && select(item)) {
            content = ListContent::ofGroup(item.group);
            id = item.id;
        }
    for (const CleanupItem& item : model.plan().largeFiles)
        if (!content && select(item)) {
            content = ListContent::largeFiles();
            id = item.id;
        }
    // A null widget makes showRow return null, so the picture counts as failed.
    if (!content)
        return nullptr;
    auto* view = new CleanupListView(model, *content, nullptr, [](QWidget* parent) {
        return new QPushButton(QStringLiteral("Scan again"), parent);
    });
    view->pane()->setSelectedID(id);
    return view;
}

// Picks the typical report's items that `pick` chooses.
AppModel& picked(GalleryContext& context, const std::function<bool(const CleanupItem&)>& pick) {
    AppModel& model = typical(context);
    // Only plan items are picked; large files are not.
    for (const CleanupItem& item : model.plan().items)
        if (pick(item))
            model.setPicked(item, true);
    return model;
}

// The usually-safe list of a hand-made report in the fixture's own home,
// the first item that `select` chooses selected.
QWidget* knownList(FixtureModel& fixture, const QList<Known>& known,
                   const std::function<bool(const CleanupItem&)>& select,
                   const QList<std::pair<QString, qint64>>& appCaches = {}) {
    // The fixture is passed in and started here rather than kept by this function, so the caller
    // owns it and can set it up first, as the Trash row does.
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, known, appCaches));
    auto* view = new CleanupListView(
        model, ListContent::ofGroup(RiskGroup::UsuallySafe), nullptr,
        [](QWidget* parent) { return new QPushButton(QStringLiteral("Scan again"), parent); });
    // The first plan item the chooser accepts is selected; large files are not searched.
    for (const CleanupItem& item : model.plan().items)
        if (select(item)) {
            view->pane()->setSelectedID(item.id);
            break;
        }
    return view;
}

// A cleanup of three files held at its second one. The latch opens, and the
// cleanup ends, before the model goes.
struct HeldCleanup {
    // The fixture is owned here rather than by the context, so the destructor body can open the
    // latch and wait for the cleanup before members such as the fixture are destroyed.
    std::unique_ptr<FixtureModel> fixture = std::make_unique<FixtureModel>();
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);

    HeldCleanup() {
        const QString home = fixture->home().home();
        const Platform& platform = fixture->platform();
        auto calls = std::make_shared<std::atomic<int>>(0);
        // Every move to the Trash goes through this. The first call passes straight on, and each
        // later one sleeps in 5 ms steps until the latch opens, then trashes the path with a fresh
        // CleanupExecutor. With three files, the first is trashed and the second waits.
        fixture->environment().executor.moveToTrash = [open = open, calls, home,
                                                       &platform](const QString& path) {
            if (calls->fetch_add(1) > 0)
                while (!open->load())
                    QThread::msleep(5);
            CleanupExecutor(home, platform, std::make_shared<Clock>()).trashItem(path);
        };
    }
    ~HeldCleanup() {
        // Opening the latch lets the held call finish. Then, if a model was started, the
        // destructor waits up to 60 seconds for its cleaning to end.
        open->store(true);
        if (AppModel* model = started) [[maybe_unused]]
            const bool ended =
                QTest::qWaitFor([model] { return !model->cleaning().has_value(); }, 60000);
    }
    // Set by the row once the model starts; if it is left null, the destructor only opens the
    // latch.
    AppModel* started = nullptr;
};

// Counts both the usually-safe and the redownload groups as safe picks.
bool safe(const CleanupItem& item) {
    return item.group == RiskGroup::UsuallySafe || item.group == RiskGroup::Redownload;
}

} // namespace

QList<GalleryRow> cleanupRows() {
    return {
        {QStringLiteral("list-usually-safe"),
         QStringLiteral("The usually-safe list of the typical report, first row selected."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             return list(c, ListContent::ofGroup(RiskGroup::UsuallySafe), {});
         }},
        {QStringLiteral("list-large-files"),
         QStringLiteral("The large-files list: each row's own badge, no badge in the header."),
         QSize(1280, 820),
         [](GalleryContext& c) { return list(c, ListContent::largeFiles(), {}); }},
        {QStringLiteral("list-no-matches"),
         QStringLiteral("A search that leaves no row: No matches."), QSize(1280, 820),
         [](GalleryContext& c) {
             return list(c, ListContent::ofGroup(RiskGroup::UsuallySafe),
                         QStringLiteral("nothing like this"));
         }},
        {QStringLiteral("list-protected-empty"),
         QStringLiteral("An empty list without a search: Nothing here and the scan button."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // No report is applied to this fixture, so the protected list is empty and the view
             // gets a Scan button.
             auto* fixture = c.keep(std::make_unique<FixtureModel>());
             return new CleanupListView(
                 fixture->started(), ListContent::ofGroup(RiskGroup::Protected), nullptr,
                 [](QWidget* parent) { return new QPushButton(QStringLiteral("Scan"), parent); });
         }},
        {QStringLiteral("inspector-manual"),
         QStringLiteral("The inspector of an item left to the user: its reason, no pick box."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // Shows the list that holds the first item whose disposal is manual, with that item
             // selected.
             return listHolding(c,
                                [](const CleanupItem& item) { return item.disposal.isManual(); });
         }},
        {QStringLiteral("inspector-several-paths"),
         QStringLiteral("An item of several paths: the file-manager menu, no Never suggest."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // App caches of two apps make one item of two paths.
             auto* fixture = c.keep(std::make_unique<FixtureModel>());
             return knownList(*fixture, {{"safe", "delete", ".cache/thumbnails", 400'000'000}},
                              [](const CleanupItem& item) { return item.paths.size() > 1; },
                              {{QStringLiteral(".cache/music-player"), 610'000'000},
                               {QStringLiteral(".cache/photo-viewer"), 90'000'000}});
         }},
        {QStringLiteral("inspector-trash-error"),
         QStringLiteral("The Trash item after the Trash could not be emptied: the button and "
                        "the message under it."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             auto* fixture = c.keep(std::make_unique<FixtureModel>());
             fixture->putInTrash(QStringLiteral("old.iso"), 3'400'000);
             // Emptying the Trash is replaced by a function that gives back no result. After the
             // list is built, the row empties the Trash and waits up to 60 seconds for the model's
             // Trash error, warning but still returning the view if it never comes.
             fixture->environment().emptyTrashFolder = [] {
                 return std::optional<TrashService::EmptyResult>();
             };
             const QString trash = fixture->trashFolder();
             QWidget* view = knownList(
                 *fixture,
                 {{"safe", "command:finder.empty_trash", trash, 900'000'000},
                  {"safe", "delete", ".cache/thumbnails", 400'000'000}},
                 [trash](const CleanupItem& item) { return item.paths.value(0) == trash; });
             AppModel& model = fixture->model();
             model.emptyTrash();
             if (!QTest::qWaitFor([&] { return model.trashError().has_value(); }, 60000))
                 qWarning("the Trash error never came");
             return view;
         }},
        {QStringLiteral("inspector-admin"),
         QStringLiteral("macOS profile: an item outside the home folder, with the administrator "
                        "note."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // This fixture uses the macOS platform profile. One path is absolute and the other
             // relative to the home, and the item that needs an administrator is selected.
             auto* fixture = c.keep(std::make_unique<FixtureModel>(Platform::forMacOS()));
             return knownList(
                 *fixture,
                 {{"safe", "delete", "/Library/Caches/com.example.updater", 2'100'000'000},
                  {"safe", "delete", "Library/Caches/com.example.editor", 700'000'000}},
                 [](const CleanupItem& item) { return item.needsAdmin; });
         }},
        {QStringLiteral("review-safe-only"),
         QStringLiteral("The review of safe picks only: one Clean button."), QSize(1280, 820),
         [](GalleryContext& c) { return new ReviewView(picked(c, safe)); }},
        {QStringLiteral("review-mixed"),
         QStringLiteral(
             "Safe and risky picks: the box, Clean the safe, Clean all locked, the hint."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // Picks every plan item whose disposal isn't manual, whatever its group.
             return new ReviewView(
                 picked(c, [](const CleanupItem& item) { return !item.disposal.isManual(); }));
         }},
        {QStringLiteral("review-ticked"),
         QStringLiteral("The same picks with the box ticked: Clean all unlocked."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             auto* view = new ReviewView(
                 picked(c, [](const CleanupItem& item) { return !item.disposal.isManual(); }));
             // Ticking the box is the one difference from review-mixed.
             view->understoodBox()->setChecked(true);
             return view;
         }},
        {QStringLiteral("review-cleaning"),
         QStringLiteral("A cleanup of three picks held at its second: the bar and \"Cleaning 1 "
                        "of 3\u2026\" in place of the buttons."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // Keeping the HeldCleanup in the context makes its destructor run when the row is
             // done, which releases the held cleanup.
             auto* held = c.keep(std::make_unique<HeldCleanup>());
             const QString home = held->fixture->home().home();
             QList<Known> known;
             for (const char* name : {"Exports 2023", "Old renders", "Screen recordings"}) {
                 const QString relative = QStringLiteral("Data/") + QString::fromUtf8(name);
                 // Writes three real 4096-byte files under Data/ in the fake home, and each is
                 // reported as a 600,000,000-byte trash item.
                 FakeHome::writeFile(home + u'/' + relative, 4096);
                 known << Known{"medium", "trash", relative, 600'000'000};
             }
             AppModel& model = held->fixture->started();
             // Recorded before the cleanup starts, so HeldCleanup waits for it to end.
             held->started = &model;
             model.applyReport(knownReport(*held->fixture, known));
             for (const CleanupItem& item : model.plan().items)
                 model.setPicked(item, true);
             auto* view = new ReviewView(model);
             view->understoodBox()->setChecked(true);
             // Ticking the box and then clicking Clean all starts the cleanup of all three picks.
             view->cleanAllButton()->click();
             // A done count of 1 means the first file went to the Trash and the second is held at
             // the latch. The row returns the view either way, warning after 60 seconds.
             if (!QTest::qWaitFor([&] { return model.cleaning() && model.cleaning()->done >= 1; },
                                  60000))
                 qWarning("the held cleanup never reached its second item");
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("review-empty"), QStringLiteral("Nothing picked yet."), QSize(1280, 820),
         [](GalleryContext& c) { return new ReviewView(typical(c)); }},
    };
}

} // namespace qm::test
