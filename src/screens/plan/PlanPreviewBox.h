#pragma once

#include "cleanup/CleanupItem.h"
#include "screens/panes/TintedCard.h"

#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class ElidedLabel;
class WritePlanButton;

// In the item inspector while no personal plan exists: what a plan would
// tell about the selected item, and the way to write one. The host decides
// when it shows; the box only follows its item.
class PlanPreviewBox : public TintedCard {
    Q_OBJECT

public:
    explicit PlanPreviewBox(AppModel& model, QWidget* parent = nullptr);

    // The questions a plan answers for an item of `group`.
    static QStringList headings(RiskGroup group);
    // What the plan does for this item: a large file's own sentence, else
    // the group's.
    static QString message(const CleanupItem& item);

    void setItem(const CleanupItem& item);
    // The heading rows' texts, in order.
    QStringList shownHeadings() const;
    ElidedLabel* messageLabel() const { return message_; }
    QWidget* headingList() const { return headingList_; }
    WritePlanButton* writeButton() const { return write_; }

private:
    AppModel& model_;
    QWidget* headingList_;
    QVBoxLayout* headingRows_;
    QList<QLabel*> headingLabels_;
    ElidedLabel* message_;
    WritePlanButton* write_;
};

} // namespace qm
