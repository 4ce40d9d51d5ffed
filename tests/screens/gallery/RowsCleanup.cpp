// The cleanup lists and the review of picks over the typical report.
#include "FixtureModel.h"
#include "Fixtures.h"
#include "Gallery.h"
#include "app/AppModel.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ListPane.h"
#include "screens/cleanup/ReviewView.h"

#include <QCheckBox>
#include <QPushButton>

namespace qm::test {

namespace {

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
    auto* view = new CleanupListView(model, content, nullptr, [](QWidget* parent) {
        return new QPushButton(QStringLiteral("Scan again"), parent);
    });
    if (select)
        for (const CleanupItem& item : model.plan().items + model.plan().largeFiles)
            if (select(item)) {
                view->pane()->setSelectedID(item.id);
                break;
            }
    return view;
}

// Picks the typical report's items that `pick` chooses.
AppModel& picked(GalleryContext& context, const std::function<bool(const CleanupItem&)>& pick) {
    AppModel& model = typical(context);
    for (const CleanupItem& item : model.plan().items)
        if (pick(item))
            model.setPicked(item, true);
    return model;
}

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
             auto* fixture = c.keep(std::make_unique<FixtureModel>());
             return new CleanupListView(
                 fixture->started(), ListContent::ofGroup(RiskGroup::Protected), nullptr,
                 [](QWidget* parent) { return new QPushButton(QStringLiteral("Scan"), parent); });
         }},
        {QStringLiteral("inspector-manual"),
         QStringLiteral("The inspector of an item left to the user: its reason, no pick box."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             return list(c, ListContent::ofGroup(RiskGroup::Protected), {},
                         [](const CleanupItem& item) { return item.disposal.isManual(); });
         }},
        {QStringLiteral("inspector-several-paths"),
         QStringLiteral("An item of several paths: the file-manager menu, no Never suggest."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             return list(c, ListContent::ofGroup(RiskGroup::UsuallySafe), {},
                         [](const CleanupItem& item) { return item.paths.size() > 1; });
         }},
        {QStringLiteral("review-safe-only"),
         QStringLiteral("The review of safe picks only: one Clean button."), QSize(1280, 820),
         [](GalleryContext& c) { return new ReviewView(picked(c, safe)); }},
        {QStringLiteral("review-mixed"),
         QStringLiteral(
             "Safe and risky picks: the box, Clean the safe, Clean all locked, the hint."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             return new ReviewView(
                 picked(c, [](const CleanupItem& item) { return !item.disposal.isManual(); }));
         }},
        {QStringLiteral("review-ticked"),
         QStringLiteral("The same picks with the box ticked: Clean all unlocked."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             auto* view = new ReviewView(
                 picked(c, [](const CleanupItem& item) { return !item.disposal.isManual(); }));
             view->understoodBox()->setChecked(true);
             return view;
         }},
        {QStringLiteral("review-empty"), QStringLiteral("Nothing picked yet."), QSize(1280, 820),
         [](GalleryContext& c) { return new ReviewView(typical(c)); }},
    };
}

} // namespace qm::test
