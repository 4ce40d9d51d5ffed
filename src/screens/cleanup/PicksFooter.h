#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace qm {

class AppModel;
class MixBar;
class Refresher;

// The bar under every cleanup list: what is picked so far, a warning when a
// pick could hold the user's own files, and the way to the review.
class PicksFooter : public QFrame {
    Q_OBJECT

public:
    explicit PicksFooter(AppModel& model, QWidget* parent = nullptr);

    // Reads the model again now (it also does so by itself on changes).
    void refresh();

    QLabel* sizeLabel() const { return size_; }
    QLabel* countLabel() const { return count_; }
    MixBar* mixBar() const { return bar_; }
    QWidget* warning() const { return warning_; }
    QLabel* warningLabel() const { return warningText_; }
    QPushButton* reviewButton() const { return review_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    QLabel* size_;
    QLabel* count_;
    MixBar* bar_;
    QWidget* warning_;
    QLabel* warningText_;
    QPushButton* review_;
    Refresher* refresher_;
};

} // namespace qm
