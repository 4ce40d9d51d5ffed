/*
 * Builds the scan button's text, symbol, enabled state and tool tip as a pure function of the
 * model's state, and a QPushButton that applies that look. The button watches three model signals
 * through a Refresher. Its refresh reads the model afresh each time, and a click only calls
 * scanNow, so any refusal is left to the model.
 */
#include "screens/controls/ScanAgain.h"

#include "app/AppModel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"

#include <QCoreApplication>

namespace qm {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ScanAgainButton", text);
}

} // namespace

QKeySequence scanShortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}

QString scanShortcutText(const Platform& platform) {
    if (platform.kind == Platform::Kind::MacOS)
        return QStringLiteral("\u2318R");
    return scanShortcut().toString(QKeySequence::NativeText);
}

ScanButtonLook scanButtonLook(bool hasReport, bool scanning, bool cleaning,
                              const std::optional<QString>& title, const Platform& platform) {
    ScanButtonLook look;
    // An explicit title overrides both default texts, even once a report exists, but the symbol
    // still follows hasReport.
    look.text = title ? *title : (hasReport ? tr("Scan again") : tr("Scan"));
    look.symbol = hasReport ? Symbols::Id::Refresh : Symbols::Id::Search;
    look.enabled = !scanning && !cleaning;
    const QString shortcut = QStringLiteral(" (") + scanShortcutText(platform) + QLatin1Char(')');
    // The cleanup tip leaves the shortcut out. During a scan with no cleanup, the tip still
    // follows hasReport and names the shortcut.
    if (cleaning)
        look.toolTip = tr("You can scan once the cleanup is done.");
    else if (!hasReport)
        look.toolTip =
            tr("Scan your disk to see what's safe to clean. The scan only reads.") + shortcut;
    else
        look.toolTip =
            tr("Scan your disk again to see what's there now. The scan only reads.") + shortcut;
    return look;
}

ScanAgainButton::ScanAgainButton(AppModel& model, bool prominent, std::optional<QString> title,
                                 bool large, QWidget* parent)
    : QPushButton(parent), model_(model), prominent_(prominent), title_(std::move(title)),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    if (large)
        Theme::makeLarge(this);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    connect(this, &QPushButton::clicked, this, [this] { model_.scanNow(); });
    // setProminent ends in refresh, so the button is styled before the icon colour is chosen from
    // prominent_.
    setProminent(prominent);
    refresh();
}

// Recomputed from the model on every call, so it matches the current state even between refreshes.
ScanButtonLook ScanAgainButton::look() const {
    return scanButtonLook(model_.report().has_value(), model_.scanProgress().has_value(),
                          model_.cleaning().has_value(), title_, model_.platform());
}

void ScanAgainButton::setProminent(bool prominent) {
    prominent_ = prominent;
    // Turning prominence off clears the whole style sheet, so any other sheet set on this button
    // is lost as well.
    if (prominent_)
        Theme::makeProminent(this);
    else
        setStyleSheet(QString());
    refresh();
}

void ScanAgainButton::refresh() {
    const ScanButtonLook shown = look();
    setText(Theme::buttonTitle(shown.text));
    // The icon is white on the prominent fill and uses the primary text colour otherwise, so it
    // has to be redrawn whenever prominence changes.
    const QColor colour = prominent_ ? QColor(Qt::white) : Theme::primaryText();
    setIcon(Symbols::icon(shown.symbol, colour));
    setEnabled(shown.enabled);
    setToolTip(shown.toolTip);
}

} // namespace qm
