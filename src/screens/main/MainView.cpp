/*
 * Builds the main screen: a toolbar row with a subtitle, a search field and a scan item, above a
 * splitter holding the sidebar and the detail view, all reading one AppModel. The search field and
 * the model's search text follow each other both ways: user edits go to the model, and model
 * changes come back only when they differ. refresh() rebuilds the subtitle from the report,
 * whether a scan is running and the model's clock; it is the callback of a Refresher that watches
 * the report and progress signals. A scan error is shown in one window-modal alert, opened only
 * while this view is visible.
 */
#include "screens/main/MainView.h"

#include "app/AppModel.h"
#include "screens/main/DetailView.h"
#include "screens/main/Refresher.h"
#include "screens/main/ScanToolbarItem.h"
#include "screens/main/SidebarView.h"
#include "screens/main/Theme.h"
#include "screens/main/WindowTexts.h"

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
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    Theme::style(subtitle_, Theme::TextStyle::Subheadline, Theme::secondaryText());
    toolbar->addWidget(subtitle_, 1);
    search_->setPlaceholderText(tr("Search folders and apps"));
    // A placeholder is no name: it goes once the user types.
    search_->setAccessibleName(search_->placeholderText());
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(220);
    search_->setMaximumWidth(320);
    search_->setText(model_.searchText());
    toolbar->addWidget(search_);
    toolbar->addWidget(new ScanToolbarItem(model_, this));

    sidebar_ = new SidebarView(model_, nullptr, splitter_);
    sidebar_->setMinimumWidth(kSidebarMinimum);
    sidebar_->setMaximumWidth(kSidebarMaximum);
    detail_ = new DetailView(model_, splitter_);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detail_);
    // Neither pane can be dragged shut, so the sidebar always stays between its minimum and
    // maximum widths.
    splitter_->setCollapsible(0, false);
    splitter_->setCollapsible(1, false);
    splitter_->setStretchFactor(1, 1);
    // The first split assumes a 1280-wide window: the sidebar gets its ideal width and the detail
    // the rest, and stretch factor 1 sends later resizing to the detail.
    splitter_->setSizes({kSidebarIdeal, 1280 - kSidebarIdeal});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(splitter_, 1);

    // textEdited fires only for user edits, not for setText, so writing the model's text back
    // below doesn't feed it to the model again.
    connect(search_, &QLineEdit::textEdited, &model_, &AppModel::setSearchText);
    connect(&model_, &AppModel::searchTextChanged, this, [this] {
        // Compare first, so the echo of the user's own edit doesn't reset the text and move the
        // cursor to its end.
        if (search_->text() != model_.searchText())
            search_->setText(model_.searchText());
    });
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    connect(&model_, &AppModel::scanErrorChanged, this, &MainView::updateScanErrorAlert);
    // Fill the subtitle once now; the watches only cover later changes.
    refresh();
}

void MainView::refresh() {
    subtitle_->setText(WindowTexts::subtitle(model_.report(), model_.scanProgress().has_value(),
                                             std::nullopt, model_.now()));
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An error raised while hidden was skipped by updateScanErrorAlert; showing the view gives it
    // its turn.
    updateScanErrorAlert();
}

void MainView::updateScanErrorAlert() {
    const bool due = model_.scanError().has_value() && isVisible();
    if (!due) {
        // When the alert isn't due, an open alert closes only if the error is gone; merely being
        // hidden leaves it in place.
        if (scanErrorAlert_ && !model_.scanError())
            scanErrorAlert_->close();
        return;
    }
    const QString message =
        WindowTexts::scanErrorMessage(model_.scanError(), model_.report().has_value());
    // An alert is already up: update its text rather than stack a second one.
    if (scanErrorAlert_) {
        scanErrorAlert_->setInformativeText(message);
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("The scan didn't finish"), QString(),
                                  QMessageBox::NoButton, window());
    alert->setObjectName(QStringLiteral("scanErrorAlert"));
    alert->setText(tr("The scan didn't finish"));
    alert->setInformativeText(message);
    QPushButton* tryAgain = alert->addButton(tr("Try again"), QMessageBox::AcceptRole);
    QPushButton* ok = alert->addButton(tr("OK"), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    scanErrorAlert_ = alert;
    // The clicked button is read first; then the pointer is dropped and the error dismissed before
    // scanNow, so a new scan starts with no error pending. OK and Escape both count as not trying
    // again.
    connect(alert, &QMessageBox::finished, this, [this, alert, tryAgain] {
        const bool again = alert->clickedButton() == tryAgain;
        scanErrorAlert_ = nullptr;
        model_.dismissScanError();
        if (again)
            model_.scanNow();
    });
    // open() shows the box window-modal and returns at once, unlike exec().
    alert->open();
}

} // namespace qm
