/*
 * Builds the settings form once in the constructor: a scrolling column of group boxes filled
 * through the section() helper. refresh() rereads the model whenever any watched model, plan-state
 * or update signal fires. It rewrites labels, checkbox states and visibility, and rebuilds the
 * never-suggested rows through refreshIgnored(). Controls write to the model as soon as they
 * change. refresh() sets checkboxes with their signals blocked, so those writes do not echo back.
 * The Full Disk Access widgets exist only when the platform has that permission; otherwise their
 * pointers stay null and refresh() skips them.
 */
#include "screens/settings/SettingsView.h"

#include "app/AppModel.h"
#include "cleanup/HomePaths.h"
#include "plan/TessaryAPI.h"
#include "plan/TessaryState.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanAgain.h"
#include "screens/panes/VerticalScrollArea.h"
#include "screens/settings/SettingsTexts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

namespace qm {

namespace {

// A word-wrapped caption in the secondary text colour, used under several sections.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    Theme::style(label, Theme::TextStyle::Caption, Theme::secondaryText());
    return label;
}

// A labelled row: the label at the leading end, the value at the trailing one.
QWidget* labelledRow(const QString& title, QLabel* value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(title, row));
    layout->addStretch(1);
    value->setParent(row);
    value->setTextFormat(Qt::PlainText);
    Theme::style(value, Theme::TextStyle::Body, Theme::secondaryText());
    layout->addWidget(value);
    return row;
}

// The layout is an out-parameter set to the new box's layout. The constructor adds each following
// widget to whichever section was created last, so the order of calls decides where widgets land.
QGroupBox* section(const QString& title, QWidget* parent, QVBoxLayout*& layout) {
    auto* box = new QGroupBox(title, parent);
    layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    return box;
}

// The pane that grants a program access to every file, on the system that has it.
const QUrl kFullDiskAccessPane(
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));

} // namespace

SettingsView::SettingsView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new VerticalScrollArea(this);
    auto* form = new QWidget(scroll);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    const Platform& platform = model_.platform();
    // The layout stays null until the first section() call sets it.
    QVBoxLayout* layout = nullptr;

    // Scan.
    column->addWidget(section(tr("Scan"), form, layout));
    // Created without a parent, because labelledRow reparents it.
    lastScan_ = new QLabel;
    lastScan_->setObjectName(QStringLiteral("lastScan"));
    layout->addWidget(labelledRow(tr("Last scan"), lastScan_, form));
    scanButton_ = new ScanAgainButton(model_, false, std::nullopt, false, form);
    layout->addWidget(scanButton_, 0, Qt::AlignLeft);
    layout->addWidget(caption(scanCaption(platform), form));

    // Full Disk Access, only where the system has such a permission.
    if (platform.hasFullDiskAccessPermission) {
        // The box is kept in a field so refresh() can tell whether this section exists.
        accessSection_ = section(tr("Full Disk Access"), form, layout);
        column->addWidget(accessSection_);
        accessStatus_ = new QLabel;
        layout->addWidget(labelledRow(tr("Status"), accessStatus_, accessSection_));
        openSettings_ = new QPushButton(
            Theme::buttonTitle(QStringLiteral("Open ") + platform.settingsAppName), accessSection_);
        // If the model has no desktop service, the click does nothing.
        connect(openSettings_, &QPushButton::clicked, this, [this] {
            if (DesktopService* desktop = model_.desktop())
                desktop->openUrl(kFullDiskAccessPane);
        });
        layout->addWidget(openSettings_, 0, Qt::AlignLeft);
        layout->addWidget(caption(tr("Without it, macOS hides Mail, Messages and iPhone backups, "
                                     "so totals come out too low."),
                                  accessSection_));
    }

    // Never suggested.
    column->addWidget(section(tr("Never suggested"), form, layout));
    nothingIgnored_ =
        plainLabel(tr("Nothing yet. Use \u201cNever suggest this again\u201d on any item."), form);
    nothingIgnored_->setWordWrap(true);
    Theme::style(nothingIgnored_, Theme::TextStyle::Body, Theme::secondaryText());
    layout->addWidget(nothingIgnored_);
    // This container holds only the rows that refreshIgnored() rebuilds. The object name lets the
    // rows be found by name.
    ignoredRows_ = new QWidget(form);
    ignoredRows_->setObjectName(QStringLiteral("neverSuggestedRows"));
    ignoredLayout_ = new QVBoxLayout(ignoredRows_);
    ignoredLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ignoredRows_);

    // Privacy and AI: the plan settings, written through at once.
    column->addWidget(section(tr("Privacy and AI"), form, layout));
    replaceNames_ = new QCheckBox(tr("Replace personal file names"), form);
    // toggled fires for programmatic changes too, which is why refresh() blocks signals while
    // setting these boxes.
    connect(replaceNames_, &QCheckBox::toggled, this,
            [this](bool on) { model_.setReplaceFileNames(on); });
    layout->addWidget(replaceNames_);
    askBefore_ = new QCheckBox(tr("Ask me before each plan"), form);
    connect(askBefore_, &QCheckBox::toggled, this,
            [this](bool on) { model_.setAskBeforeEach(on); });
    layout->addWidget(askBefore_);
    layout->addWidget(caption(planPrivacyCaption(platform), form));
    // Without a plan server the switches change nothing: shown off-limits,
    // with the reason.
    if (!model_.hasPlanServer()) {
        // The switches still show the saved values but cannot be changed. The caption below gives
        // the no-server reason.
        replaceNames_->setEnabled(false);
        askBefore_->setEnabled(false);
        layout->addWidget(caption(TessaryAPI::Failure::noServer().message(), form));
    }

    // Privacy.
    column->addWidget(section(tr("Privacy"), form, layout));
    // The privacy paragraph is built once here and is never refreshed.
    privacy_ = plainLabel(privacyParagraph(platform, model_.environmentHome()), form);
    privacy_->setObjectName(QStringLiteral("privacy"));
    privacy_->setWordWrap(true);
    layout->addWidget(privacy_);

    // About.
    column->addWidget(section(tr("About"), form, layout));
    const QString versionText = QCoreApplication::applicationVersion();
    // An empty application version shows the dash.
    version_ = new QLabel(versionText.isEmpty() ? QStringLiteral("\u2013") : versionText);
    layout->addWidget(labelledRow(tr("Version"), version_, form));
    automatic_ = new QCheckBox(tr("Check for updates automatically"), form);
    connect(automatic_, &QCheckBox::toggled, this,
            [this](bool on) { model_.updates().applyChecksAutomatically(on); });
    layout->addWidget(automatic_);
    checkUpdates_ = new QPushButton(tr("Check for Updates\u2026"), form);
    connect(checkUpdates_, &QPushButton::clicked, this,
            [this] { model_.updates().checkForUpdates(); });
    layout->addWidget(checkUpdates_, 0, Qt::AlignLeft);
    scanner_ = new QLabel;
    scanner_->setObjectName(QStringLiteral("scanner"));
    // The whole row is kept, not just the label, so refresh() can hide the title along with the
    // value.
    scannerRow_ = labelledRow(tr("Scanner"), scanner_, form);
    layout->addWidget(scannerRow_);

    // The stretch keeps the sections packed at the top when the form is shorter than the view.
    column->addStretch(1);
    // The form is complete before the scroll area takes it.
    scroll->setWidget(form);
    outer->addWidget(scroll);

    // Each of these signals triggers a full refresh(), including a rebuild of the ignored rows.
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    refresher_->watch(&model_, &AppModel::ignoredChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::savedChanged);
    refresher_->watch(&model_.updates(), &Updates::canCheckChanged);
    refresher_->watch(&model_.updates(), &Updates::checksAutomaticallyChanged);
    // The first fill, before any signal has fired.
    refresh();
}

void SettingsView::refresh() {
    const std::optional<ScanReport>& report = model_.report();
    // The relative time uses the model's clock.
    lastScan_->setText(lastScanText(model_.scanProgress(), report, model_.clock().now()));

    // This is null when the platform has no Full Disk Access permission.
    if (accessSection_) {
        const bool granted = model_.hasFullDiskAccess();
        accessStatus_->setText(granted ? tr("On") : tr("Off"));
        // Once access is granted, the button to open the system settings is hidden.
        openSettings_->setHidden(granted);
    }

    refreshIgnored();

    const TessaryStore::Saved& saved = model_.tessary().saved();
    // The two plan switches are set the same way from the saved plan settings.
    for (const auto& [toggle, on] : {std::pair{replaceNames_, saved.replaceFileNames},
                                     std::pair{askBefore_, saved.askBeforeEach}}) {
        // The blocker stops setChecked from emitting toggled and writing the same value back to
        // the model.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }

    const Updates& updates = model_.updates();
    // Without an update service both controls are hidden, but the checkbox is still kept in step
    // below.
    automatic_->setVisible(updates.isAvailable());
    checkUpdates_->setVisible(updates.isAvailable());
    {
        const QSignalBlocker quiet(automatic_);
        automatic_->setChecked(updates.checksAutomatically());
    }
    // The button is enabled only while the update service says a check can start.
    checkUpdates_->setEnabled(updates.canCheck());

    // The scanner row needs both a report and scanner info in it. Otherwise it is hidden and its
    // text is cleared.
    const bool hasScanner = report && report->scanner;
    scannerRow_->setVisible(hasScanner);
    scanner_->setText(hasScanner ? scannerText(*report->scanner) : QString());
}

void SettingsView::refreshIgnored() {
    // Code-point order, the order the file keeps.
    std::vector<std::pair<std::u32string, QString>> sorted;
    // Comparing UTF-32 strings orders by code point. QString's UTF-16 comparison would put
    // characters above U+FFFF, stored as surrogates, before those in U+E000 to U+FFFF. Duplicate
    // paths are kept.
    for (const QString& path : model_.ignored())
        sorted.emplace_back(path.toStdU32String(), path);
    std::sort(sorted.begin(), sorted.end());
    QStringList paths;
    for (const auto& entry : sorted)
        paths << entry.second;
    // Emptying the layout deletes each old row widget, together with its Remove button and
    // connection, and then its layout item.
    while (QLayoutItem* item = ignoredLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString home = model_.environmentHome();
    for (const QString& path : paths) {
        auto* row = new QWidget(ignoredRows_);
        row->setObjectName(QStringLiteral("neverSuggestedRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The path is shown relative to home and elided in the middle, so both its start and its
        // file name stay readable.
        auto* shown = new ElidedLabel(homeRelative(path, home), row);
        shown->setObjectName(QStringLiteral("neverSuggestedPath"));
        shown->setElideMode(ElidedLabel::Mode::Middle);
        // Centred on the button, not drawn from the row's top.
        layout->addWidget(shown, 1, Qt::AlignVCenter);
        auto* remove = new QPushButton(tr("Remove"), row);
        // The stored path, not the one shown.
        connect(remove, &QPushButton::clicked, this, [this, path] { model_.unignore(path); });
        layout->addWidget(remove);
        ignoredLayout_->addWidget(row);
    }
    // Exactly one of the placeholder and the row list is visible.
    nothingIgnored_->setVisible(paths.isEmpty());
    ignoredRows_->setVisible(!paths.isEmpty());
}

} // namespace qm
