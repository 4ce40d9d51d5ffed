#pragma once

#include "screens/window/Route.h"

#include <QWidget>

class QVBoxLayout;

namespace qm {

class AppModel;
class Refresher;

// The detail pane: the screen the model's selection names. The pane is made
// afresh whenever the route's identity changes and kept otherwise, so a pane
// keeps its own view state while the same kind of screen stays selected.
class DetailView : public QWidget {
    Q_OBJECT

public:
    explicit DetailView(AppModel& model, QWidget* parent = nullptr);

    const Route& currentRoute() const { return route_; }
    QWidget* pane() const { return pane_; }

private:
    void update();
    QWidget* makePane(const Route& route);

    AppModel& model_;
    QVBoxLayout* layout_;
    Refresher* refresher_;
    Route route_;
    QWidget* pane_ = nullptr;
};

} // namespace qm
