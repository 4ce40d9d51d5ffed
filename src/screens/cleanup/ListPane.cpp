/*
 * Lays out a list pane: an outer column holds a row made of the main column (header over a stacked
 * body) and an optional inspector, with an optional footer below. The body stack swaps the
 * supplied list for the empty view. Selection is an id kept here and seeded once from a first-row
 * callback on first show.
 */
#include "screens/cleanup/ListPane.h"

#include "screens/main/EmptyStateView.h"
#include "screens/main/InspectorColumn.h"
#include "screens/main/PaneHeader.h"

#include <QBoxLayout>
#include <QStackedLayout>

namespace qm {

ListPane::ListPane(QWidget* parent) : QWidget(parent) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    columns_ = new QHBoxLayout;
    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(0);
    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    header_ = new PaneHeader(std::nullopt, QString(), QString(), this);
    main->addWidget(header_);
    body_ = new QStackedLayout;
    empty_ = new EmptyStateView(Symbols::Id::CheckCircle, QString(), QString(), this);
    body_->addWidget(empty_);
    main->addLayout(body_, 1);
    columns_->addLayout(main, 1);
    outer_->addLayout(columns_, 1);
}

// The old list is removed and deleted first. The new one goes in at index 0 and becomes current,
// so it shows at once even before showList runs.
void ListPane::setList(QWidget* list) {
    if (list_) {
        body_->removeWidget(list_);
        delete list_;
    }
    list_ = list;
    if (list_) {
        body_->insertWidget(0, list_);
        body_->setCurrentWidget(list_);
    }
}

void ListPane::showList(bool rowsExist) {
    // The list needs both a true rowsExist and a set list; if either is missing, the empty view
    // shows.
    QWidget* wanted = rowsExist && list_ ? list_ : static_cast<QWidget*>(empty_);
    if (body_->currentWidget() != wanted)
        body_->setCurrentWidget(wanted);
}

bool ListPane::isShowingList() const {
    return list_ && body_->currentWidget() == list_;
}

void ListPane::setInspector(QWidget* inspector, int minimum, int ideal, int maximum) {
    // The column owns the inspector: deleting it takes both.
    delete inspectorColumn_;
    inspectorColumn_ = nullptr;
    inspector_ = inspector;
    if (!inspector_)
        return;
    // The column is made without a parent and added last to the row, so it sits to the right of
    // the main column.
    inspectorColumn_ = new InspectorColumn(inspector_, minimum, ideal, maximum);
    columns_->addWidget(inspectorColumn_, 0);
}

void ListPane::setFooter(QWidget* footer) {
    delete footer_;
    footer_ = footer;
    // Added to the outer column after the row, so it spans both columns.
    if (footer_)
        outer_->addWidget(footer_);
}

void ListPane::setFirstRow(std::function<std::optional<QString>()> firstRow) {
    firstRow_ = std::move(firstRow);
}

void ListPane::setSelectedID(const std::optional<QString>& id) {
    if (id == selectedID_)
        return;
    selectedID_ = id;
    emit selectedIDChanged();
}

void ListPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Only the first show seeds a selection, and only if none was set; a callback returning
    // nothing leaves the selection empty.
    if (!selectedID_ && firstRow_)
        setSelectedID(firstRow_());
}

} // namespace qm
