#pragma once

#include <QWidget>

class QPushButton;

namespace qm {

class Refresher;
class TessaryState;

// The note under the sidebar while a plan is being written, with the way to
// its progress. Hidden at all other times.
class PlanBox : public QWidget {
    Q_OBJECT
public:
    explicit PlanBox(TessaryState& tessary, QWidget* parent = nullptr);

    QPushButton* showProgressButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    TessaryState& tessary_;
    Refresher* refresher_;
    QPushButton* button_;
};

} // namespace qm
