#pragma once

#include "screens/window/ScanErrorAlert.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

class QSplitter;

namespace qm {

class AppModel;
class DetailView;
class Refresher;
class SheetPresenter;

// The split view: the sidebar column and the detail pane under a toolbar with
// the search field, the subtitle and the scan item. It also shows the alert
// for a scan that failed while the split view was on screen, and one at a
// time the plan's sheets and the "Write a new plan?" alert, each while its
// flag of the plan state is up.
class MainView : public QWidget {
    Q_OBJECT

public:
    explicit MainView(AppModel& model, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QSplitter* splitter() const { return splitter_; }
    QWidget* sidebar() const { return sidebar_; }
    DetailView* detail() const { return detail_; }
    // The alert "The scan didn't finish" while it is shown.
    ScanErrorAlert* scanErrorAlert() const { return scanErrorAlert_; }

    // The presenter's slots, in the order added.
    enum Sheet { WhatsSent, Writing, WritePlan };
    SheetPresenter* sheets() const { return sheets_; }

    static constexpr int kSidebarMinimum = 230;
    // At least this wide at first; wider when the widest row needs it.
    static constexpr int kSidebarIdeal = 250;
    static constexpr int kSidebarMaximum = 320;
    static constexpr int kToolbarSpacing = 8;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void updateScanErrorAlert();

    AppModel& model_;
    Refresher* refresher_;
    QLineEdit* search_;
    QLabel* subtitle_;
    QSplitter* splitter_;
    QWidget* sidebar_;
    DetailView* detail_;
    QPointer<ScanErrorAlert> scanErrorAlert_;
    SheetPresenter* sheets_;
};

} // namespace qm
