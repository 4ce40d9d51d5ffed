/*
 * Decides what the freshness card says, then shows it. scanCardLook is pure: a running scan
 * outranks everything, a missing reason means the scan is current or lacks Full Disk Access, and
 * any reason picks Cleaned, AccessNowOn or Old. ScanCard recomputes that look in refresh on every
 * watched model signal and minute tick and stores it in look_. Both the child widgets and
 * paintEvent read that stored look.
 */
#include "screens/controls/ScanCard.h"

#include "app/AppModel.h"
#include "scanning/FullDiskAccess.h"
#include "screens/components/CircleIcon.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/FocusRing.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/MinuteTicker.h"
#include "screens/controls/ScanAgain.h"
#include "support/ByteCount.h"
#include "support/TimeTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ScanCard", text);
}

// Empty when no scan date is known, which leaves the card's tool tip blank.
QString scannedToolTip(const std::optional<QDateTime>& scannedAt) {
    if (!scannedAt)
        return {};
    return QStringLiteral("Scanned ") + completeDateTimeText(*scannedAt);
}

} // namespace

ScanCardLook scanCardLook(const ScanFreshness& freshness, const ScanReport* report,
                          const std::optional<ScanProgress>& progress, const Platform& platform) {
    ScanCardLook look;
    look.toolTip = scannedToolTip(freshness.scannedAt);
    // Progress wins even over a stale or missing report: the card shows only the bar and message,
    // with no action.
    if (progress) {
        look.kind = ScanCardLook::Kind::Scanning;
        look.colour = Theme::accent();
        look.action = ScanCardLook::Action::None;
        // Clamped, so a reported 120 shows as 100 and -5 shows as 0.
        look.percent = std::clamp(progress->percent, 0, 100);
        look.message = progress->message;
        return look;
    }
    const QString label = freshness.label();
    // Any reason to scan again makes the scan button prominent.
    look.prominentScan = freshness.reason.has_value();
    if (!freshness.reason) {
        // Without the permission on this system there is nothing to allow.
        const bool noAccess = platform.hasFullDiskAccessPermission && report && report->access &&
                              report->access->fullDiskAccess == false;
        // Every condition above must hold. A missing report or a missing access record falls
        // through to Current.
        if (noAccess) {
            look.kind = ScanCardLook::Kind::NoAccess;
            look.symbol = Symbols::Id::Lock;
            look.colour = Theme::accent();
            look.title = tr("Mail, Messages and iPhone backups weren't counted");
            // The system name starts the sentence, so the translated remainder begins with a
            // space.
            look.detail = platform.systemName +
                          tr(" keeps them private until you allow Full Disk Access. iPhone "
                             "backups alone can take tens of gigabytes.");
            look.action = ScanCardLook::Action::AllowAccess;
            return look;
        }
        // The action stays at its default Scan, so the plain scan button shows.
        look.kind = ScanCardLook::Kind::Current;
        look.symbol = Symbols::Id::Clock;
        look.colour = Theme::green();
        look.title = label;
        look.detail = tr("The scan only reads. Nothing on your ") + platform.machineName +
                      tr(" changes until you press Clean.");
        return look;
    }
    switch (freshness.reason->kind) {
    case ScanFreshness::Reason::Kind::Cleaned:
        look.kind = ScanCardLook::Kind::Cleaned;
        look.symbol = Symbols::Id::CheckCircleFilled;
        look.colour = Theme::green();
        // A freed amount of 0 or less falls back to the generic sentence.
        look.title = freshness.reason->freed > 0
                         ? QStringLiteral("You freed ") + formatByteCount(freshness.reason->freed) +
                               QStringLiteral(" since this scan")
                         : tr("You cleaned up since this scan");
        look.detail =
            label + tr(". Scan again to see your new free space and what's left to clean.");
        break;
    case ScanFreshness::Reason::Kind::AccessNowOn:
        look.kind = ScanCardLook::Kind::AccessNowOn;
        look.symbol = Symbols::Id::LockOpenFilled;
        look.colour = Theme::accent();
        look.title = tr("Full Disk Access is on now");
        look.detail = label + tr(", without it, so Mail, Messages and iPhone backups weren't "
                                 "counted. Scan again to count them.");
        break;
    case ScanFreshness::Reason::Kind::Old:
        look.kind = ScanCardLook::Kind::Old;
        look.symbol = Symbols::Id::ClockHistory;
        look.colour = Theme::amber();
        // Without a scan date, now stands in for both times, so relativeTimeText gets a zero
        // interval.
        look.title = QStringLiteral("These results are from ") +
                     relativeTimeText(freshness.scannedAt.value_or(freshness.now), freshness.now);
        look.detail = tr("Your ") + platform.machineName +
                      tr(" has changed since. Scan again to see what's there now.");
        break;
    }
    // The reason cases break instead of returning, so they share the default Scan action and the
    // tool tip set at the top.
    return look;
}

// The ticker's lambda captures the model by reference, so the model must outlive this card.
ScanCard::ScanCard(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })),
      ticker_(new MinuteTicker(this, [&model] { return model.now(); })) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    // Row order: icon, then either the scanning column or the content column in the same stretch
    // slot, then the buttons. refresh toggles which column shows.
    icon_ = new CircleIcon(30);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    scanning_ = new QWidget;
    auto* scanningColumn = new QVBoxLayout(scanning_);
    scanningColumn->setContentsMargins(0, 0, 0, 0);
    scanningColumn->setSpacing(4);
    percentLabel_ = new QLabel;
    percentLabel_->setTextFormat(Qt::PlainText);
    Theme::style(percentLabel_, Theme::TextStyle::Body, QFont::DemiBold);
    bar_ = new QProgressBar;
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setAccessibleName(tr("Scan progress"));
    messageLabel_ = new ElidedLabel;
    messageLabel_->setMaxLines(1);
    messageLabel_->setFont(Theme::font(Theme::TextStyle::Callout));
    messageLabel_->setTextColour(Theme::secondaryText());
    scanningColumn->addWidget(percentLabel_);
    scanningColumn->addWidget(bar_);
    scanningColumn->addWidget(messageLabel_);
    row->addWidget(scanning_, 1);

    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    titleLabel_ = new ElidedLabel;
    titleLabel_->setMaxLines(2);
    titleLabel_->setFont(Theme::font(Theme::TextStyle::Body, QFont::DemiBold));
    detailLabel_ = new ElidedLabel;
    detailLabel_->setMaxLines(3);
    detailLabel_->setFont(Theme::font(Theme::TextStyle::Callout));
    detailLabel_->setTextColour(Theme::secondaryText());
    column->addWidget(titleLabel_);
    column->addWidget(detailLabel_);
    row->addWidget(content_, 1);
    row->addSpacing(12);

    // Starts plain; refresh then sets prominence from look_.prominentScan.
    scanButton_ = new ScanAgainButton(model_, false, std::nullopt, true);
    row->addWidget(scanButton_, 0, Qt::AlignVCenter);
    accessButton_ = new QPushButton(tr("Allow Full Disk Access\u2026"));
    Theme::makeLarge(accessButton_);
    accessButton_->setToolTip(tr("Opens Privacy & Security \u203a Full Disk Access. Turn on "
                                 "Quillmoor, then scan again."));
    // Without a desktop service the click does nothing. The opener passed in reports success
    // whatever openUrl does.
    connect(accessButton_, &QPushButton::clicked, this, [this] {
        DesktopService* desktop = model_.desktop();
        if (!desktop)
            return;
        openFullDiskAccessSettings(
            [desktop](const QUrl& url) {
                desktop->openUrl(url);
                return true;
            },
            model_.platform());
    });
    row->addWidget(accessButton_, 0, Qt::AlignVCenter);

    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    // A minute tick only schedules a refresh, the same path the model signals take, so the Old
    // case can appear without any model change.
    connect(ticker_, &MinuteTicker::tick, refresher_, &Refresher::schedule);
    refresh();
}

// Lets hosts run the private refresh right away.
void ScanCard::refreshNow() {
    refresh();
}

void ScanCard::refresh() {
    // Freshness is judged at the model's clock, the same time source the ticker uses.
    const ScanFreshness freshness = model_.freshness(model_.now());
    // Borrows a pointer into the model's report, used only during this call.
    const ScanReport* report = model_.report() ? &*model_.report() : nullptr;
    look_ = scanCardLook(freshness, report, model_.scanProgress(), model_.platform());
    // The tint is also handed to the focus ring, so its painted fill matches the one paintEvent
    // draws.
    setProperty(FocusRing::kPaintedFill, Theme::tint(look_.colour, 0.08));

    const bool scanning = look_.kind == ScanCardLook::Kind::Scanning;
    // Outside scanning, a look without a symbol leaves the icon as it was.
    if (scanning)
        icon_->setSpinner(look_.colour);
    else if (look_.symbol)
        icon_->setSymbol(*look_.symbol, look_.colour);
    scanning_->setVisible(scanning);
    content_->setVisible(!scanning);
    // The progress widgets are updated even while hidden, so they hold the last look's values.
    percentLabel_->setText(QStringLiteral("Scanning your disk\u2026 %1%").arg(look_.percent));
    bar_->setValue(look_.percent);
    messageLabel_->setText(look_.message);
    titleLabel_->setText(look_.title);
    detailLabel_->setText(look_.detail);
    content_->setToolTip(look_.toolTip);
    scanButton_->setVisible(look_.action == ScanCardLook::Action::Scan);
    // Compared first because setProminent restyles and refreshes the button on every call.
    if (scanButton_->isProminent() != look_.prominentScan)
        scanButton_->setProminent(look_.prominentScan);
    accessButton_->setVisible(look_.action == ScanCardLook::Action::AllowAccess);
    // Asks for a repaint so the tinted background follows the new colour.
    update();
}

void ScanCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Fills a rounded rect with a 10-pixel radius at an 8% tint of the look's colour. The children
    // draw everything else.
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, Theme::tint(look_.colour, 0.08));
}

} // namespace qm
