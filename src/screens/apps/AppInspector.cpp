/*
 * Shows one selected app in the inspector: its header, when it was last opened, where it came
 * from, a refusal or package-manager advice, the files it leaves behind, and the uninstall
 * controls. setApp decides how much has changed. A new app path rejects any open alert, reads the
 * app's running instances once and starts a leftovers lookup on the model's background pool,
 * tagged with a generation number. refresh then rebuilds every visible state from app_,
 * leftovers_, running_ and the model, and the Refresher also calls it when cleaning or quitting
 * changes. confirmUninstall opens an alert, and a confirmed alert leads to uninstall, which hands
 * cleanup items to the model and gets didUninstall called back.
 */
#include "screens/apps/AppInspector.h"

#include "app/AppModel.h"
#include "cleanup/HomePaths.h"
#include "screens/apps/AppIcons.h"
#include "screens/apps/AppTexts.h"
#include "screens/apps/UninstallAlert.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/QA.h"
#include "screens/components/Refresher.h"
#include "screens/components/Spinner.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/controls/ShowInFinderButton.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/InspectorHeader.h"
#include "screens/panes/InspectorScroll.h"
#include "screens/panes/NoticeBar.h"
#include "support/ByteCount.h"
#include "support/TimeTexts.h"

#include <QBoxLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qm {

namespace {

// Compares two entries field by field so setApp can skip a redundant refresh when the same app
// arrives unchanged; a field left out here would let a change to it go unshown until some other
// refresh.
bool sameEntry(const ScanReport::AppEntry& a, const ScanReport::AppEntry& b) {
    return a.path == b.path && a.name == b.name && a.bundleId == b.bundleId &&
           a.version == b.version && a.bytes == b.bytes && a.lastUsed == b.lastUsed &&
           a.lastUsedDaysAgo == b.lastUsedDaysAgo && a.appStore == b.appStore && a.kind == b.kind &&
           a.installation == b.installation && a.package == b.package &&
           a.packageManager == b.packageManager && a.icon == b.icon;
}

// The warning's amber.
const QColor kAmber = QColor::fromRgbF(199 / 255.0, 125 / 255.0, 6 / 255.0, 1.0);

} // namespace

AppInspector::AppInspector(AppModel& model, AppIcons& icons, LeftoversLookup lookup,
                           QWidget* parent)
    : QWidget(parent), model_(model), icons_(icons), lookup_(std::move(lookup)) {

    // Two pages: the empty view and the scroll with the app's details; refresh picks one, and
    // isShowingApp reports whether the details page is current.
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyStateView(Symbols::Id::AppsGrid, tr("No app selected"),
                                tr("Select an app to see what it keeps and uninstall it."), this);
    stack_->addWidget(empty_);

    scroll_ = new InspectorScroll(this);
    QWidget* content = scroll_->widget();
    QVBoxLayout* column = scroll_->column();

    // The label is fixed at the header size, the same size AppIcons draws the header pixmap at, so
    // swapping icons never moves the layout.
    icon_ = new QLabel(content);
    icon_->setFixedSize(AppIcons::kHeaderSize, AppIcons::kHeaderSize);
    auto* header = new InspectorHeader(icon_,
                                       {.leadingGap = 12,
                                        .leadingAlignment = Qt::AlignVCenter,
                                        .lineSpacing = 2,
                                        .selectableCaption = false},
                                       content);
    name_ = header->titleLabel();
    version_ = header->captionLabel();
    size_ = header->sizeLabel();
    column->addWidget(header);

    lastOpened_ = new QA(tr("Last opened"), QString(), content);
    column->addWidget(lastOpened_);
    from_ = new QA(tr("From"), QString(), content);
    column->addWidget(from_);

    // symbolRow also sets refusalText_, so the label can only be styled and filled after this
    // call; refresh replaces this first text for each app.
    refusal_ = symbolRow(content, Symbols::Id::Info, Theme::secondaryText(), refusalText_);
    Theme::style(refusalText_, Theme::TextStyle::Body, Theme::secondaryText());
    refusalText_->setText(AppTexts::refusal(model_.platform()));
    column->addWidget(refusal_);

    leftoversBlock_ = new QWidget(content);
    {
        auto* block = new QVBoxLayout(leftoversBlock_);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(6);
        leftoversTitle_ = plainLabel(leftoversBlock_);
        Theme::style(leftoversTitle_, Theme::TextStyle::Caption, QFont::DemiBold,
                     Theme::secondaryText());
        leftoversTitle_->setText(AppTexts::leftoversTitle(model_.platform()));
        block->addWidget(leftoversTitle_);
        // The spinner, nothingFound_ and leftoverRows_ are the three states of the lookup; refresh
        // shows exactly one of them, based on leftovers_.
        spinner_ = new Spinner(16, leftoversBlock_);
        block->addWidget(spinner_, 0, Qt::AlignLeft);
        nothingFound_ = plainLabel(leftoversBlock_);
        Theme::style(nothingFound_, Theme::TextStyle::Body, Theme::secondaryText());
        nothingFound_->setText(tr("Nothing found outside the app."));
        block->addWidget(nothingFound_);
        leftoverRows_ = new QWidget(leftoversBlock_);
        leftoverRowsLayout_ = new QVBoxLayout(leftoverRows_);
        leftoverRowsLayout_->setContentsMargins(0, 0, 0, 0);
        leftoverRowsLayout_->setSpacing(4);
        block->addWidget(leftoverRows_);
    }
    column->addWidget(leftoversBlock_);

    controls_ = new QWidget(content);
    {
        auto* part = new QVBoxLayout(controls_);
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(8);
        warning_ = symbolRow(controls_, Symbols::Id::Warning, kAmber, warningText_);
        Theme::style(warningText_, Theme::TextStyle::Body, kAmber);
        part->addWidget(warning_);
        quit_ = new QPushButton(controls_);
        part->addWidget(quit_, 0, Qt::AlignLeft);
        connect(quit_, &QPushButton::clicked, this, [this] {
            // The first instance is asked, as its close button would; the
            // warning stays until the app is shown again.
            if (RunningApps* apps = model_.runningApps(); apps && !running_.empty())
                apps->requestQuit(running_.front());
        });
        uninstall_ = new QPushButton(tr("Uninstall\u2026"), controls_);
        Theme::makeProminent(uninstall_);
        part->addWidget(uninstall_, 0, Qt::AlignLeft);
        connect(uninstall_, &QPushButton::clicked, this, &AppInspector::confirmUninstall);
        caption_ = plainLabel(controls_);
        Theme::style(caption_, Theme::TextStyle::Caption, Theme::secondaryText());
        caption_->setText(QStringLiteral("If ") + model_.platform().systemName +
                          QStringLiteral(" asks, allow Quillmoor to manage apps. Apps from the "
                                         "App Store need your administrator password."));
        // No such permission or store on Linux.
        caption_->setVisible(model_.platform().kind == Platform::Kind::MacOS);
        part->addWidget(caption_);
    }
    column->addWidget(controls_);

    // The home for the button is fetched through the lambda on each use, and the paths are set for
    // each app in refresh.
    show_ = new ShowInFinderButton(
        model_.platform(), *model_.desktop(), [this] { return model_.planHome(); }, {}, content);
    show_->setAttribute(Qt::WA_MacSmallSize);
    column->addWidget(show_, 0, Qt::AlignLeft);
    connect(show_, &ShowInFinderButton::answered, this, [this](bool shown) {
        NoticeBar::report(this, shown, ShowInFinderButton::failureText());
    });
    column->addStretch(1);
    stack_->addWidget(scroll_);

    // The Refresher calls refresh when cleaning or quitting state changes, so the Uninstall
    // button's enabled state follows isCleaningBusy without a new setApp.
    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::quittingChanged);
    // With no app yet, this shows the empty page.
    refresh();
}

// Keeps only instances whose desktop id equals the bundle id, leaving out this process and
// terminated ones; with no apps service, no id or an empty id the list is empty, so the quit
// warning never shows.
std::vector<RunningApps::App> AppInspector::runningWithId(RunningApps* apps,
                                                          const std::optional<QString>& bundleId) {
    std::vector<RunningApps::App> running;
    if (!apps || !bundleId || bundleId->isEmpty())
        return running;
    const pid_t own = apps->ownPid();
    for (RunningApps::App& app : apps->list()) {
        if (app.pid != own && app.desktopId == *bundleId && !apps->isTerminated(app))
            running.push_back(std::move(app));
    }
    return running;
}

bool AppInspector::isShowingApp() const {
    return stack_->currentWidget() == scroll_;
}

// Three cases. Same path and equal fields: nothing to do. Same path with changed fields, such as a
// new size from a new report: only refresh, keeping the leftovers and running instances. Any other
// case, including moving to or from no app: full reset.
void AppInspector::setApp(const std::optional<ScanReport::AppEntry>& app) {
    const bool samePath = app && app_ && app->path == app_->path;
    if (samePath && sameEntry(*app, *app_))
        return;
    app_ = app;
    if (!samePath) {
        // The content is built for this app: its running instances are read
        // now and not watched, and its own lookup starts.
        if (alert_)
            alert_->reject();
        running_ = app_ ? runningWithId(model_.runningApps(), app_->bundleId)
                        : std::vector<RunningApps::App>{};
        startLookup();
    }
    refresh();
}

void AppInspector::startLookup() {
    // Bumping the generation makes any lookup still running be dropped when it finishes. Clearing
    // leftovers_ brings the spinner back and disables Uninstall until the new result arrives.
    ++generation_;
    leftovers_.reset();
    fillLeftoverRows();
    if (!app_)
        return;
    const quint64 generation = generation_;
    const QString path = app_->path;
    // An empty lookup_ falls back to AppUninstaller's own leftovers, built from values copied out
    // of the model here.
    LeftoversLookup lookup = lookup_;
    if (!lookup) {
        // What the scan judged personal, read here: the model stays on this thread.
        QSet<QString> personal;
        if (model_.report())
            personal = AppUninstaller::likelyPersonal(*model_.report());
        lookup = [home = model_.environmentHome(), platform = &model_.platform(),
                  personal](const ScanReport::AppEntry& app) {
            return AppUninstaller(home, *platform, personal).leftovers(app);
        };
    }
    auto* watcher = new QFutureWatcher<Leftovers>(this);
    // The watcher is a child of this widget, so it cannot outlive it; its finished handler runs on
    // this widget's thread, where app_ and leftovers_ live.
    connect(watcher, &QFutureWatcher<Leftovers>::finished, this, [this, watcher, generation, path] {
        watcher->deleteLater();
        // A lookup for an app no longer shown is dropped.
        if (generation != generation_ || !app_ || app_->path != path)
            return;
        leftovers_ = watcher->result();
        fillLeftoverRows();
        refresh();
    });
    watcher->setFuture(
        QtConcurrent::run(&model_.background().pool(), [lookup, app = *app_]() -> Leftovers {
            try {
                return lookup(app);
            } catch (...) {
                // Exceptions never cross threads: a failed lookup
                // finds nothing.
                return {};
            }
        }));
}

// Takes out every layout item and deletes its widget, then builds one row per leftover: the
// home-relative path elided in the middle, then its size. When leftovers_ is unset, the rows are
// only cleared.
void AppInspector::fillLeftoverRows() {
    while (QLayoutItem* item = leftoverRowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!leftovers_)
        return;
    const QString home = model_.environmentHome();
    for (const AppUninstaller::Leftover& leftover : *leftovers_) {
        auto* row = new QWidget(leftoverRows_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* path = new ElidedLabel(homeRelative(leftover.path, home), row);
        path->setElideMode(ElidedLabel::Mode::Middle);
        path->setFont(Theme::font(Theme::TextStyle::Caption));
        layout->addWidget(path, 1);
        auto* size = plainLabel(row, false);
        Theme::style(size, Theme::TextStyle::Caption, Theme::secondaryText());
        size->setFont(Theme::monospaced(Theme::TextStyle::Caption));
        size->setText(formatByteCount(leftover.bytes));
        layout->addWidget(size, 0);
        leftoverRowsLayout_->addWidget(row);
        if (leftover.keptBecause.isEmpty())
            continue;
        // It stays when the app goes, and says why under its path.
        auto* why = plainLabel(leftoverRows_);
        Theme::style(why, Theme::TextStyle::Caption, Theme::secondaryText());
        why->setText(leftover.keptBecause);
        leftoverRowsLayout_->addWidget(why);
    }
}

// Every visible state is derived here from current state, so any change needs only another call;
// with no app it shows the empty page and touches nothing else.
void AppInspector::refresh() {
    if (!app_) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    const ScanReport::AppEntry& app = *app_;
    const QString name = AppTexts::shownName(app);
    icon_->setPixmap(icons_.iconFor(app).header);
    name_->setText(name);
    version_->setVisible(app.version.has_value());
    version_->setText(app.version ? QStringLiteral("Version ") + *app.version : QString());
    size_->setText(formatByteCount(app.bytes.value_or(0)));
    lastOpened_->setAnswer(lastUsedText(app.lastUsedDaysAgo, model_.now()).value_or(tr("Unknown")));
    from_->setAnswer(AppTexts::origin(app));

    // allowed decides the layout: the refusal shows only when it is false, the leftovers block
    // shows when it is true or advice exists, and the controls show only when it is true.
    const bool allowed =
        AppUninstaller(model_.environmentHome(), model_.platform()).canUninstall(app);
    // An app its package manager removes: the command to run, and the data
    // it keeps in the home, which that command leaves.
    const std::optional<QString> advice =
        allowed ? std::nullopt : AppTexts::packageManagerAdvice(app);
    // Text priority: package-manager advice first, then the invalid Flatpak id message, then the
    // platform's general refusal.
    refusalText_->setText(advice.value_or(
        AppTexts::invalidFlatpakId(app).value_or(AppTexts::refusal(model_.platform()))));
    refusal_->setVisible(!allowed);
    leftoversBlock_->setVisible(allowed || advice);
    controls_->setVisible(allowed);
    // leftovers_ unset shows the spinner, set but empty shows "Nothing found", and non-empty shows
    // the rows.
    spinner_->setVisible(!leftovers_);
    nothingFound_->setVisible(leftovers_ && leftovers_->isEmpty());
    leftoverRows_->setVisible(leftovers_ && !leftovers_->isEmpty());

    // A running instance replaces the Uninstall button with the warning and a Quit button for the
    // whole time it is listed in running_.
    const bool running = !running_.empty();
    warning_->setVisible(running);
    quit_->setVisible(running);
    warningText_->setText(QStringLiteral("Quit ") + name +
                          QStringLiteral(" before uninstalling it."));
    quit_->setText(Theme::buttonTitle(QStringLiteral("Quit ") + name));
    uninstall_->setVisible(!running);
    // Uninstall waits for the lookup, because the items and the confirmation text are built from
    // leftovers_.
    uninstall_->setEnabled(leftovers_.has_value() && !model_.isCleaningBusy());
    caption_->setVisible(!running && model_.platform().kind == Platform::Kind::MacOS);

    show_->setPaths({app.path});
    stack_->setCurrentWidget(scroll_);
}

// Only one alert at a time, and only with an app, a finished lookup and no clean in progress.
void AppInspector::confirmUninstall() {
    if (alert_ || !app_ || !leftovers_ || model_.isCleaningBusy())
        return;
    const QString name = AppTexts::shownName(*app_);
    const QList<CleanupItem> items =
        AppUninstaller(model_.environmentHome(), model_.platform()).items(*app_, *leftovers_);
    // The alert counts what goes; what stays is listed in the panel.
    const Leftovers going = AppUninstaller::going(*leftovers_);
    // When the first item's disposal runs a tool, the message is the tool's own and the confirm
    // button is titled "Uninstall".
    if (!items.isEmpty() && items.front().disposal.asRunTool())
        alert_ = new UninstallAlert(AppTexts::confirmTitle(name),
                                    AppTexts::confirmMessageForTool(name, *app_, going), this,
                                    tr("Uninstall"));
    else
        alert_ = new UninstallAlert(AppTexts::confirmTitle(name),
                                    AppTexts::confirmMessage(name, *app_, going), this);
    // The handler keeps the dialog itself rather than reading alert_, which it clears before
    // uninstalling.
    connect(alert_, &QMessageBox::finished, this, [this, alert = alert_.data()] {
        const bool confirmed = alert->clickedButton() == alert->confirmButton();
        alert->deleteLater();
        alert_ = nullptr;
        if (confirmed)
            uninstall();
    });
    alert_->open();
}

// Checks the same conditions again, since a clean may have started between opening the alert and
// confirming it. Items are rebuilt from only the leftovers that go. The app and leftovers are
// copied into the callback, so didUninstall gets what was removed even if the selection changes
// meanwhile.
void AppInspector::uninstall() {
    if (!app_ || !leftovers_ || model_.isCleaningBusy())
        return;
    const ScanReport::AppEntry app = *app_;
    const Leftovers leftovers = AppUninstaller::going(*leftovers_);
    const QList<CleanupItem> items =
        AppUninstaller(model_.environmentHome(), model_.platform()).items(app, leftovers);
    AppModel* model = &model_;
    model_.clean(items, {}, [model, app, leftovers](const CleanupRecord& record) {
        model->didUninstall(record, app, leftovers);
    });
}

} // namespace qm
