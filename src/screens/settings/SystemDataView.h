#pragma once

#include <QHash>
#include <QWidget>

class QVBoxLayout;

namespace qm {

class AppModel;
class PaneHeader;
class Refresher;

// The space outside the user's own files and apps: one row per measured
// area and one for the space no folder holds, largest first. Read only.
class SystemDataView : public QWidget {
    Q_OBJECT

public:
    explicit SystemDataView(AppModel& model, QWidget* parent = nullptr);

    PaneHeader* header() const { return header_; }
    QWidget* listContent() const { return listContent_; }
    Refresher* refresher() const { return refresher_; }

private:
    void refresh();

    AppModel& model_;
    Refresher* refresher_;
    PaneHeader* header_;
    QWidget* listContent_;
    QVBoxLayout* rows_;
};

} // namespace qm
