/*
 * Builds a pane as a header over a stacked body holding a list or an empty-state view, with an
 * optional inspector column at the side and a footer below. makeList installs a list; the overload
 * taking RowIds also tracks a selected id, mapping rows to ids and back so the selection can be
 * put back after the model resets, and turns a bare Space into the host's toggle. showRows chooses
 * between the list and the empty view, with a no-matches or nothing-left message. On the first
 * show, if nothing is selected, the firstRow callback can pick one.
 */
#include "screens/panes/ListPane.h"

#include "screens/panes/EmptyStateView.h"
#include "screens/panes/InspectorColumn.h"
#include "screens/panes/PaneHeader.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QListView>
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

void ListPane::setList(QWidget* list) {
    if (list_) {
        body_->removeWidget(list_);
        // The pane owns its list: replacing it deletes the old one.
        delete list_;
    }
    list_ = list;
    if (list_) {
        // Inserted at 0 so the empty view stays in the stack behind it; the new list shows at
        // once.
        body_->insertWidget(0, list_);
        body_->setCurrentWidget(list_);
    }
}

QListView* ListPane::makeList(QAbstractItemModel* rows, QAbstractItemDelegate* delegate) {
    auto* list = new QListView;
    list->setModel(rows);
    list->setItemDelegate(delegate);
    list->setUniformItemSizes(true);
    // The plain list takes no selection; the overload with ids turns single selection on.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setFrameShape(QFrame::NoFrame);
    setList(list);
    return list;
}

QListView* ListPane::makeList(QAbstractItemModel* rows, QAbstractItemDelegate* delegate,
                              RowIds ids) {
    QListView* list = makeList(rows, delegate);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter lets eventFilter see Space before the list handles it.
    list->installEventFilter(this);
    rowsList_ = list;
    ids_ = std::move(ids);
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only the user moves the selection; restoring it is silent.
                if (restoring_ || !current.isValid())
                    return;
                // The selection is kept as an id, not a row, so it can be found again after the
                // rows change.
                setSelectedID(ids_.idAt(current.row()));
            });
    // After a reset or an id change, showSelection puts the selection back from the id.
    connect(rows, &QAbstractItemModel::modelReset, this, &ListPane::showSelection);
    connect(this, &ListPane::selectedIDChanged, this, &ListPane::showSelection);
    return list;
}

void ListPane::setSpaceToggle(std::function<void(int row)> toggle) {
    toggle_ = std::move(toggle);
}

void ListPane::showSelection() {
    if (!rowsList_)
        return;
    // No id, or a negative row from rowOf, clears the selection.
    const int row = selectedID_ ? ids_.rowOf(*selectedID_) : -1;
    // restoring_ is set around these changes so the currentChanged handler ignores them and
    // doesn't loop back into setSelectedID.
    restoring_ = true;
    if (row < 0)
        rowsList_->selectionModel()->clear();
    else
        rowsList_->selectionModel()->setCurrentIndex(rowsList_->model()->index(row, 0),
                                                     QItemSelectionModel::ClearAndSelect);
    restoring_ = false;
}

bool ListPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rowsList_ && toggle_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Space; Shift+Space and the rest pass on. The toggle gets the current row,
        // which is -1 when no index is current.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            toggle_(rowsList_->currentIndex().row());
            // Consumed, so the list doesn't act on the Space too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListPane::setNothingLeft(const QString& nothingTitle, const QString& nothingText,
                              QWidget* button) {
    nothingTitle_ = nothingTitle;
    nothingText_ = nothingText;
    nothingButton_ = button;
    empty_->setContent(Symbols::Id::CheckCircle, nothingTitle_, nothingText_);
    // The button joins the empty view's button row; showRows hides it while searching.
    if (nothingButton_)
        empty_->addWidget(nothingButton_);
}

// Unlike setNothingLeft, this leaves the shown view as it is; the texts appear at the next
// showRows.
void ListPane::setNothingTexts(const QString& nothingTitle, const QString& nothingText) {
    nothingTitle_ = nothingTitle;
    nothingText_ = nothingText;
}

void ListPane::showRows(bool rowsExist, bool searching) {
    showList(rowsExist);
    if (rowsExist)
        return;
    if (searching)
        empty_->setContent(Symbols::Id::CheckCircle, tr("No matches"), tr("Try another search."));
    else
        empty_->setContent(Symbols::Id::CheckCircle, nothingTitle_, nothingText_);
    if (nothingButton_)
        nothingButton_->setVisible(!searching);
}

void ListPane::showList(bool rowsExist) {
    // Without a list, the empty view shows even when rows exist.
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
    inspectorColumn_ = new InspectorColumn(inspector_, minimum, ideal, maximum);
    // Stretch 0: the column keeps its hinted width and the main part takes the rest.
    columns_->addWidget(inspectorColumn_, 0);
}

void ListPane::setFooter(QWidget* footer) {
    // Replacing a footer deletes the old one; null only removes it.
    delete footer_;
    footer_ = footer;
    if (footer_)
        outer_->addWidget(footer_);
}

void ListPane::setFirstRow(std::function<std::optional<QString>()> firstRow) {
    firstRow_ = std::move(firstRow);
}

void ListPane::setSelectedID(const std::optional<QString>& id) {
    // An unchanged id sends no signal, so showSelection runs only on real changes.
    if (id == selectedID_)
        return;
    selectedID_ = id;
    emit selectedIDChanged();
}

void ListPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show picks a default; a selection cleared later isn't refilled when the pane
    // is hidden and shown again.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (!selectedID_ && firstRow_)
        setSelectedID(firstRow_());
}

} // namespace qm
