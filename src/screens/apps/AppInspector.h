#pragma once

#include "cleanup/AppUninstaller.h"
#include "platform/RunningApps.h"
#include "scanning/ScanReport.h"
#include "screens/apps/UninstallAlert.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace qm {

class InspectorScroll;

class AppIcons;
class AppModel;
class EmptyStateView;
class QA;
class Refresher;
class ShowInFinderButton;
class Spinner;

// The inspector column of the Apps screen: the shown app's size, version,
// origin and last use, what it keeps in the home (looked up in the
// background each time another app is shown) and its uninstall, which goes
// through the model's cleanup road. Widgets are made once and updated in place.
class AppInspector : public QWidget {
    Q_OBJECT

public:
    using Leftovers = QList<AppUninstaller::Leftover>;
    // Finds an app's leftovers. Runs on the model's background pool, so it
    // must not touch the screens or the model.
    using LeftoversLookup = std::function<Leftovers(const ScanReport::AppEntry& app)>;

    // `icons` outlives the inspector. Without `lookup`, the uninstaller's
    // own, in the model's home under its profile.
    AppInspector(AppModel& model, AppIcons& icons, LeftoversLookup lookup = {},
                 QWidget* parent = nullptr);

    // The app to show, or none. Another app (another path) starts its own
    // lookup and reads which of its instances run; the same app is only
    // shown again.
    void setApp(const std::optional<ScanReport::AppEntry>& app);
    const std::optional<ScanReport::AppEntry>& app() const { return app_; }
    // The shown app's leftovers; none while they are looked up.
    const std::optional<Leftovers>& leftovers() const { return leftovers_; }
    // The shown app's running instances, as read when it was shown.
    const std::vector<RunningApps::App>& running() const { return running_; }
    void refresh();

    // The running apps whose desktop id is `bundleId`, this program and
    // ended apps left out; none without an id or a service.
    static std::vector<RunningApps::App> runningWithId(RunningApps* apps,
                                                       const std::optional<QString>& bundleId);

    EmptyStateView* emptyState() const { return empty_; }
    bool isShowingApp() const;
    QLabel* iconLabel() const { return icon_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* sizeLabel() const { return size_; }
    QA* lastOpened() const { return lastOpened_; }
    QA* from() const { return from_; }
    QWidget* refusalRow() const { return refusal_; }
    QLabel* refusalLabel() const { return refusalText_; }
    QWidget* leftoversBlock() const { return leftoversBlock_; }
    QLabel* leftoversTitle() const { return leftoversTitle_; }
    Spinner* spinner() const { return spinner_; }
    QLabel* nothingFoundLabel() const { return nothingFound_; }
    // The shown leftovers' rows: each a tilde path and a size.
    QWidget* leftoverRows() const { return leftoverRows_; }
    QWidget* warningRow() const { return warning_; }
    QLabel* warningLabel() const { return warningText_; }
    QPushButton* quitButton() const { return quit_; }
    QPushButton* uninstallButton() const { return uninstall_; }
    QLabel* permissionCaption() const { return caption_; }
    ShowInFinderButton* showButton() const { return show_; }
    // The alert while it is open.
    UninstallAlert* alert() const { return alert_; }

private:
    void startLookup();
    void confirmUninstall();
    void uninstall();
    void fillLeftoverRows();

    AppModel& model_;
    AppIcons& icons_;
    LeftoversLookup lookup_;
    std::optional<ScanReport::AppEntry> app_;
    std::optional<Leftovers> leftovers_;
    std::vector<RunningApps::App> running_;
    // Tags each lookup: a result of an older one is dropped.
    quint64 generation_ = 0;

    QStackedLayout* stack_;
    EmptyStateView* empty_;
    InspectorScroll* scroll_;
    QLabel* icon_;
    QLabel* name_;
    QLabel* version_;
    QLabel* size_;
    QA* lastOpened_;
    QA* from_;
    QWidget* refusal_;
    QLabel* refusalText_;
    QWidget* leftoversBlock_;
    QLabel* leftoversTitle_;
    Spinner* spinner_;
    QLabel* nothingFound_;
    QWidget* leftoverRows_;
    QVBoxLayout* leftoverRowsLayout_;
    QWidget* controls_;
    QWidget* warning_;
    QLabel* warningText_;
    QPushButton* quit_;
    QPushButton* uninstall_;
    QLabel* caption_;
    ShowInFinderButton* show_;
    QPointer<UninstallAlert> alert_;
    Refresher* refresher_;
};

} // namespace qm
