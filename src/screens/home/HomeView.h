#pragma once

#include "screens/home/HomeFigures.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class ClickableRow;
class ElidedLabel;
class FirstResultsCard;
class Meter;
class PlanStartHere;
class PlanSummary;
class Refresher;
class ScanCard;
class StartHere;
class StorageBar;
class WrappingRow;
class WritePlanCard;

// Home once a report exists: how full the disk is and what fills it, what
// each risk band could free, where else space hides, and where to start.
class HomeView : public QWidget {
    Q_OBJECT
public:
    explicit HomeView(AppModel& model, QWidget* parent = nullptr);

    // The disk summary Home shows for the model's report.
    static DiskSummary summaryOf(const AppModel& model);

    FirstResultsCard* firstResultsCard() const { return firstResults_; }
    QLabel* volumeLabel() const { return volume_; }
    ElidedLabel* freeSpaceLabel() const { return freeSpace_; }
    QLabel* fullnessLabel() const { return fullness_; }
    // The risk rows and the cards, in order.
    const QList<ClickableRow*>& riskRowButtons() const { return riskButtons_; }
    const QList<ClickableRow*>& cardButtons() const { return cardButtons_; }
    StartHere* startHere() const { return startHere_; }
    ScanCard* scanCard() const { return scanCard_; }
    // Without a personal plan: the offer of one above the risk rows. With
    // one: its summary in their place, its start in the inspector.
    WritePlanCard* writePlanCard() const { return writePlanCard_; }
    QWidget* riskBlock() const { return riskBlock_; }
    PlanSummary* planSummary() const { return planSummary_; }
    PlanStartHere* planStartHere() const { return planStartHere_; }
    // The legend's entry names, in order ("Free" last).
    QStringList legendNames() const;

private:
    void refresh();
    void fillLegend(const DiskSummary& summary);

    AppModel& model_;
    Refresher* refresher_;
    FirstResultsCard* firstResults_;
    QLabel* volume_;
    ElidedLabel* freeSpace_;
    QLabel* fullness_;
    StorageBar* storage_;
    WrappingRow* legend_;
    QStringList legendNames_;
    ScanCard* scanCard_;
    WritePlanCard* writePlanCard_;
    QWidget* riskBlock_;
    PlanSummary* planSummary_;
    QList<ClickableRow*> riskButtons_;
    QList<QLabel*> riskSizes_;
    QList<Meter*> riskMeters_;
    QList<ClickableRow*> cardButtons_;
    QList<QLabel*> cardSubtitles_;
    QList<QLabel*> cardSizes_;
    StartHere* startHere_;
    PlanStartHere* planStartHere_;
};

} // namespace qm
