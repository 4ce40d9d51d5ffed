// The Apps screen over three apps in a fake home: an AppImage with an icon
// and leftovers, one whose name holds markup, and one that can't go; then
// with every kind of Linux app beside them.
#include "AppsFixture.h"
#include "FixtureModel.h"
#include "Gallery.h"
#include "app/AppModel.h"
#include "screens/apps/AppInspector.h"
#include "screens/apps/AppsView.h"
#include "screens/apps/UninstallAlert.h"

#include <QCoreApplication>
#include <QPushButton>

namespace qm::test {

namespace {

// Opens its gate when the view it belongs to goes, before the model's pool
// waits for the held lookup.
class GateOpener : public QObject {
public:
    // The gate is shared with the lookup that waits on it, so it stays alive while either of them
    // still holds it.
    GateOpener(std::shared_ptr<LookupGate> gate, QObject* parent)
        : QObject(parent), gate_(std::move(gate)) {}
    // As a child of the view, this runs when the view deletes its children, which lets the held
    // lookup return.
    ~GateOpener() override { gate_->open(); }

private:
    std::shared_ptr<LookupGate> gate_;
};

struct Setup {
    FixtureModel* fixture;
    AppsFixture* apps;
};

// Keeps the fixture model and its apps fixture in the row's context and starts the model. It then
// applies the kinds report when withKinds is set, or else the plain report when withReport is set;
// with both false nothing is applied, which gives the empty screen.
Setup setup(GalleryContext& context, bool withReport = true, bool withKinds = false) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    auto* apps = context.keep(std::make_unique<AppsFixture>(*fixture));
    // The gallery shows a Linux machine: no app came from an app store.
    apps->paintFromAppStore = false;
    fixture->started();
    if (withKinds)
        apps->applyKinds();
    else if (withReport)
        apps->apply();
    return {fixture, apps};
}

// The view with the shown app's lookup ended.
AppsView* loadedView(AppModel& model, const QString& select = {}) {
    auto* view = new AppsView(model);
    view->resize(1280, 820);
    view->show();
    if (!select.isEmpty())
        view->select(select);
    // Waits for the inspector's leftovers. Each round waits for the model's background work and
    // then handles events, for at most 200 rounds, after which the view is returned as it is.
    for (int i = 0; i < 200 && !view->inspector()->leftovers(); ++i) {
        model.background().waitForDone();
        QCoreApplication::processEvents();
    }
    return view;
}

// The uninstall alert of the shown app, grabbed alone: a copy, without its
// view, which goes.
QWidget* alertOf(AppsView* shown) {
    // Taking ownership here deletes the view when this returns, whether or not an alert came.
    const std::unique_ptr<AppsView> view(shown);
    view->inspector()->uninstallButton()->click();
    UninstallAlert* alert = view->inspector()->alert();
    if (!alert)
        return nullptr;
    // The copy is built from the alert's texts and button title with no parent, so it stands alone
    // as the top-level widget to grab once the view is gone; the original is then rejected.
    auto* copy = new UninstallAlert(alert->text(), alert->informativeText(), nullptr,
                                    alert->confirmButton()->text());
    alert->reject();
    return copy;
}

} // namespace

QList<GalleryRow> appsRows() {
    return {
        {QStringLiteral("apps-loaded"),
         QStringLiteral("Three apps, the first selected: its icon, size and three leftovers."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c);
             return loadedView(s.fixture->model());
         }},
        {QStringLiteral("apps-loading"),
         QStringLiteral("The leftovers still being looked up: the spinner, Uninstall disabled."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c);
             // The lookup waits on this gate and returns no leftovers, so the view stays in its
             // looking-up state while it is grabbed; the view is returned without going through
             // loadedView, which waits for leftovers.
             auto gate = std::make_shared<LookupGate>();
             auto* view = new AppsView(s.fixture->model(), [gate](const ScanReport::AppEntry&) {
                 gate->wait();
                 return QList<AppUninstaller::Leftover>{};
             });
             new GateOpener(gate, view);
             return view;
         }},
        {QStringLiteral("apps-running"),
         QStringLiteral("The selected app runs: the amber warning and Quit, no Uninstall."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // Built by hand instead of through setup, since the running Editor is added before
             // the model starts and the report is applied, a step that setup has no place for.
             auto* fixture = c.keep(std::make_unique<FixtureModel>());
             auto* apps = c.keep(std::make_unique<AppsFixture>(*fixture));
             apps->paintFromAppStore = false;
             apps->running().add(QStringLiteral("Editor"), apps->editor,
                                 QStringLiteral("org.example.Editor"));
             fixture->started();
             apps->apply();
             return loadedView(fixture->model());
         }},
        {QStringLiteral("apps-refused"),
         QStringLiteral("An app outside the Applications folders, without a name: the refusal."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c);
             // Selects the viewer app instead of the first one.
             return loadedView(s.fixture->model(), s.apps->viewer);
         }},
        {QStringLiteral("apps-empty"),
         QStringLiteral("No apps: the count 0, an empty list and No app selected."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c, false);
             // With no apps there is no shown app's lookup to wait for, so the view is returned
             // directly.
             return new AppsView(s.fixture->model());
         }},
        {QStringLiteral("apps-uninstall-alert"),
         QStringLiteral("The uninstall alert for Editor and its three leftovers."), QSize(),
         [](GalleryContext& c) -> QWidget* {
             const Setup s = setup(c);
             // loadedView's view is handed to alertOf, which deletes it; the row gets only the
             // alert copy, grabbed at its own size.
             return alertOf(loadedView(s.fixture->model()));
         }},
        {QStringLiteral("apps-kinds-flatpak"),
         QStringLiteral("Every kind listed; a Flatpak of the user's installation selected: "
                        "Uninstall, its data in ~/.var/app."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             // The kinds rows pass true for withKinds, so the kinds report is applied in place of
             // the plain one, and each row selects an app of a different kind.
             const Setup s = setup(c, true, true);
             return loadedView(s.fixture->model(), s.apps->notes);
         }},
        {QStringLiteral("apps-kinds-system-flatpak"),
         QStringLiteral("A Flatpak of the system's installation: the command to remove it."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c, true, true);
             return loadedView(s.fixture->model(), s.apps->photos);
         }},
        {QStringLiteral("apps-kinds-snap"),
         QStringLiteral("A snap: the command to remove it, its data in ~/snap."), QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c, true, true);
             return loadedView(s.fixture->model(), s.apps->chat);
         }},
        {QStringLiteral("apps-kinds-package"),
         QStringLiteral("A distribution package: its version, size from the package database "
                        "and the command to remove it."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             const Setup s = setup(c, true, true);
             return loadedView(s.fixture->model(), s.apps->browser);
         }},
        {QStringLiteral("apps-flatpak-alert"),
         QStringLiteral("The uninstall alert for a user Flatpak: flatpak removes it, its data "
                        "goes to the Trash."),
         QSize(),
         [](GalleryContext& c) -> QWidget* {
             const Setup s = setup(c, true, true);
             return alertOf(loadedView(s.fixture->model(), s.apps->notes));
         }},
    };
}

} // namespace qm::test
