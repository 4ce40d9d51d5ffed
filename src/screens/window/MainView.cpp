/*
 * Lays out the window's main content: a toolbar row with the subtitle, the search field and the
 * scan item, over a horizontal splitter with the sidebar on the left and the detail view on the
 * right. The search field and the model's search text follow each other in both directions.
 * refresh() rewrites the subtitle from the report, the scan progress, the plan's time and the
 * model's clock, and the Refresher runs it on each of the watched signals. The scan error alert is
 * opened, updated or closed by updateScanErrorAlert, only while this view is visible. A
 * SheetPresenter opens the plan's sheets and the plan alert from TessaryState flags.
 */
#include "screens/window/MainView.h"

#include "app/AppModel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanToolbarItem.h"
#include "screens/plan/PlanWritingSheet.h"
#include "screens/plan/WhatsSentSheet.h"
#include "screens/window/DetailView.h"
#include "screens/window/ScanErrorAlert.h"
#include "screens/window/SheetPresenter.h"
#include "screens/window/SidebarView.h"
#include "screens/window/WindowTexts.h"
#include "screens/window/WritePlanAlert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qm {

MainView::MainView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })),
      search_(new QLineEdit(this)), subtitle_(new QLabel(this)),
      splitter_(new QSplitter(Qt::Horizontal, this)) {
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 8, 12, 8);
    // Toolbar items stand apart, never touching.
    toolbar->setSpacing(kToolbarSpacing);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    Theme::style(subtitle_, Theme::TextStyle::Subheadline, Theme::secondaryText());
    toolbar->addWidget(subtitle_, 1);
    search_->setPlaceholderText(tr("Search folders and apps"));
    // A placeholder is no name: it goes once the user types.
    search_->setAccessibleName(search_->placeholderText());
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(220);
    search_->setMaximumWidth(320);
    // Seeded from the model, because the connection below carries only the user's edits.
    search_->setText(model_.searchText());
    toolbar->addWidget(search_);
    toolbar->addWidget(new ScanToolbarItem(model_, this));

    sidebar_ = new SidebarView(model_, &model_.tessary(), splitter_);
    sidebar_->setMinimumWidth(kSidebarMinimum);
    sidebar_->setMaximumWidth(kSidebarMaximum);
    detail_ = new DetailView(model_, splitter_);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detail_);
    // Neither side can be dragged down to zero width.
    splitter_->setCollapsible(0, false);
    splitter_->setCollapsible(1, false);
    // When the window is resized, the extra width goes to the detail pane and the sidebar keeps
    // its width.
    splitter_->setStretchFactor(1, 1);
    // Wide enough that no label is cut beside its widest badge.
    const int sidebarWidth =
        qBound(kSidebarMinimum, qMax(kSidebarIdeal, SidebarView::naturalWidth()), kSidebarMaximum);
    // The detail pane takes the rest of a 1280-pixel width. QSplitter adjusts these figures to its
    // actual width.
    splitter_->setSizes({sidebarWidth, 1280 - sidebarWidth});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(splitter_, 1);

    // textEdited fires only on user input, so the setText calls in this view never send text back
    // into the model.
    connect(search_, &QLineEdit::textEdited, &model_, &AppModel::setSearchText);
    connect(&model_, &AppModel::searchTextChanged, this, [this] {
        // This skips the echo of the user's own edit, since setText would move the cursor to the
        // end and clear the undo history.
        if (search_->text() != model_.searchText())
            search_->setText(model_.searchText());
    });
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    // "Scanned 5 minutes ago" reads the clock: judge it again whenever the
    // window's content moves on, so it never lags behind the panes' own
    // freshness lines (no timer, as those have none either).
    refresher_->watch(&model_, &AppModel::selectionChanged);
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    // This goes straight to the alert, not through the refresher, because the alert is opened or
    // closed rather than repainted.
    connect(&model_, &AppModel::scanErrorChanged, this, &MainView::updateScanErrorAlert);
    refresh();

    TessaryState& tessary = model_.tessary();
    sheets_ = new SheetPresenter(this);
    sheets_->add(&tessary, &TessaryState::showingWhatsSent, &TessaryState::setShowingWhatsSent,
                 &TessaryState::showingWhatsSentChanged,
                 [this](QWidget* parent) { return new WhatsSentSheet(model_, parent); });
    sheets_->add(&tessary, &TessaryState::showingWriting, &TessaryState::setShowingWriting,
                 &TessaryState::showingWritingChanged, [this](QWidget* parent) {
                     auto* sheet = new PlanWritingSheet(model_, parent);
                     // What "Try again" asks for takes this sheet's place at
                     // once: waiting behind it, the button would look dead.
                     sheet->setTryAgain([this](const std::function<void()>& askModel) {
                         sheets_->replacing(askModel);
                     });
                     return sheet;
                 });
    sheets_->add(&tessary, &TessaryState::confirmingPlan, &TessaryState::setConfirmingPlan,
                 &TessaryState::confirmingPlanChanged,
                 [this](QWidget* parent) { return new WritePlanAlert(model_, parent); });
}

void MainView::refresh() {
    // A plan's time goes to the subtitle only when a plan exists; with no plan it passes nullopt.
    const std::optional<AIPlan>& plan = model_.tessary().plan();
    subtitle_->setText(WindowTexts::subtitle(model_.report(), model_.scanProgress().has_value(),
                                             plan ? plan->generatedAt : std::nullopt,
                                             model_.now()));
}

void MainView::showEvent(QShowEvent* event) {
    // An error that arrived while the view was hidden is shown now, because updateScanErrorAlert
    // does nothing while the view is invisible.
    QWidget::showEvent(event);
    updateScanErrorAlert();
}

void MainView::updateScanErrorAlert() {
    const bool due = model_.scanError().has_value() && isVisible();
    // When the view is merely hidden, an open alert stays. It is closed only once the model no
    // longer holds an error.
    if (!due) {
        if (scanErrorAlert_ && !model_.scanError())
            scanErrorAlert_->close();
        return;
    }
    const QString message =
        WindowTexts::scanErrorMessage(model_.scanError(), model_.report().has_value());
    // One alert at a time: a new error only rewrites the message of the alert already shown.
    if (scanErrorAlert_) {
        scanErrorAlert_->setMessage(message);
        return;
    }
    // Parented to the top-level window, so the alert covers the whole window rather than only this
    // view.
    auto* alert = new ScanErrorAlert(window());
    alert->setMessage(message);
    QPushButton* tryAgain = alert->tryAgainButton();
    // Deleted on close; the QPointer then turns to null by itself.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    scanErrorAlert_ = alert;
    // The pointer is cleared before dismissScanError. If dismissing fires scanErrorChanged,
    // updateScanErrorAlert then finds no alert to close, and the retry begins only after the old
    // error is dismissed.
    connect(alert, &QMessageBox::finished, this, [this, alert, tryAgain] {
        const bool again = alert->clickedButton() == tryAgain;
        scanErrorAlert_ = nullptr;
        model_.dismissScanError();
        if (again)
            model_.scanNow();
    });
    // open() shows the alert window-modal and returns at once; the result arrives through
    // finished.
    alert->open();
}

} // namespace qm
