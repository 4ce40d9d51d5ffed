#pragma once

#include "app/ScanFreshness.h"
#include "screens/components/Symbols.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

class AppModel;
class CircleIcon;
class ElidedLabel;
class MinuteTicker;
class Refresher;
class ScanAgainButton;
struct Platform;
struct ScanProgress;
struct ScanReport;

// What the scan card shows: how far the shown scan can be trusted and the
// fitting action.
struct ScanCardLook {
    enum class Kind { Scanning, Current, NoAccess, Cleaned, AccessNowOn, Old };
    enum class Action { None, Scan, AllowAccess };

    Kind kind = Kind::Current;
    std::optional<Symbols::Id> symbol; // none while scanning: a spinner shows
    QColor colour;
    QString title;
    QString detail;
    Action action = Action::Scan;
    bool prominentScan = false; // the scan button, when there is one
    QString toolTip;            // "Scanned " and the scan's date; empty without one
    int percent = 0;            // while scanning, 0 to 100
    QString message;            // while scanning
};

ScanCardLook scanCardLook(const ScanFreshness& freshness, const ScanReport* report,
                          const std::optional<ScanProgress>& progress, const Platform& platform);

// The card that tells whether the scan on screen is current, judged again at
// every whole minute and on every model change.
class ScanCard : public QWidget {
    Q_OBJECT
public:
    explicit ScanCard(AppModel& model, QWidget* parent = nullptr);

    const ScanCardLook& look() const { return look_; }
    MinuteTicker* ticker() const { return ticker_; }
    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    ScanCardLook look_;
    Refresher* refresher_;
    MinuteTicker* ticker_;
    CircleIcon* icon_;
    QWidget* scanning_;
    QLabel* percentLabel_;
    QProgressBar* bar_;
    ElidedLabel* messageLabel_;
    QWidget* content_;
    ElidedLabel* titleLabel_;
    ElidedLabel* detailLabel_;
    ScanAgainButton* scanButton_;
    QPushButton* accessButton_;
};

} // namespace qm
