#pragma once

#include <QScrollArea>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

class AppModel;
class ElidedLabel;
class Refresher;

// Home's inspector before a personal plan: the usually-safe total, its
// biggest items and the way to their list; or, with none, a new scan.
class StartHere : public QScrollArea {
    Q_OBJECT
public:
    explicit StartHere(AppModel& model, QWidget* parent = nullptr);

    // The line under the headline: how many places the usually-safe items are.
    static QString countText(qsizetype places);

    bool isEmptyState() const { return empty_; }
    // The names in the "Biggest items" rows, in order.
    QStringList rowNames() const;
    QLabel* headline() const { return headline_; }
    QPushButton* reviewButton() const { return review_; }

private:
    void refresh();

    AppModel& model_;
    Refresher* refresher_;
    bool empty_ = true;
    QWidget* emptyBox_;
    QWidget* fullBox_;
    QLabel* headline_;
    ElidedLabel* countLine_;
    QVBoxLayout* rows_;
    QList<ElidedLabel*> names_;
    QPushButton* review_;
};

} // namespace qm
