#include "screens/window/SidebarView.h"

#include "app/AppModel.h"
#include "plan/TessaryState.h"
#include "screens/components/ComponentGeometry.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/window/PlanBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qm {

namespace {

constexpr qreal kDimmedOpacity = 0.45;

bool usable(const QModelIndex& index) {
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled) &&
           (index.flags() & Qt::ItemIsSelectable);
}

// Paints headers, footers and rows from the row data alone: every figure was
// worked out by the refresh.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int kind = index.data(SidebarView::KindRole).toInt();
        const int width = option.rect.width() > 0 ? option.rect.width() : 200;
        if (kind == SidebarView::HeaderRow)
            return {width, index.data(Qt::DisplayRole).toString().isEmpty() ? 10 : 28};
        if (kind == SidebarView::FooterRow) {
            const QFontMetrics metrics(Theme::font(Theme::TextStyle::Caption));
            const QRect bounds =
                metrics.boundingRect(QRect(0, 0, width - 24, 1000), Qt::TextWordWrap,
                                     index.data(Qt::DisplayRole).toString());
            return {width, bounds.height() + 10};
        }
        return {width, 28};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect rect = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        const int kind = index.data(SidebarView::KindRole).toInt();
        if (kind == SidebarView::HeaderRow) {
            painter->setFont(Theme::font(Theme::TextStyle::Caption, QFont::DemiBold));
            painter->setPen(Theme::secondaryText());
            painter->drawText(rect.adjusted(12, 6, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else if (kind == SidebarView::FooterRow) {
            painter->setFont(Theme::font(Theme::TextStyle::Caption));
            painter->setPen(Theme::secondaryText());
            painter->drawText(rect.adjusted(12, 2, -12, -2), Qt::TextWordWrap | Qt::AlignTop, text);
        } else {
            paintItem(*painter, option, index, text);
        }
        painter->restore();
    }

private:
    static void paintItem(QPainter& painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index, const QString& text) {
        const QRect rect = option.rect.adjusted(4, 1, -4, -1);
        if (option.state & QStyle::State_Selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect), 6, 6);
            painter.fillPath(path, Theme::tint(Theme::accent(), 0.22));
        }
        if (index.data(SidebarView::DimmedRole).toBool())
            painter.setOpacity(kDimmedOpacity);
        const QRectF iconRect(rect.left() + 8, rect.center().y() - 7.5, 16, 16);
        const int glyph = index.data(SidebarView::GlyphRole).toInt();
        const int symbol = index.data(SidebarView::SymbolRole).toInt();
        if (glyph >= 0) {
            paintRiskGlyph(painter, iconRect, RiskGroup(static_cast<RiskGroup::Case>(glyph)));
        } else if (symbol >= 0) {
            painter.drawPixmap(iconRect.topLeft(),
                               Symbols::pixmap(static_cast<Symbols::Id>(symbol), Theme::accent(),
                                               16, Symbols::paintRatio(painter)));
        }

        int right = rect.right() - 8;
        const QString badge = index.data(SidebarView::BadgeRole).toString();
        if (!badge.isEmpty()) {
            const QFont font = Theme::monospaced(Theme::TextStyle::Caption);
            const QFontMetrics metrics(font);
            const int width = metrics.horizontalAdvance(badge) + 12;
            const QRectF capsule(right - width, rect.center().y() - 9, width, 18);
            QPainterPath path;
            path.addRoundedRect(capsule, 9, 9);
            painter.fillPath(path, Theme::tint(Theme::secondaryText(), 0.14));
            painter.setFont(font);
            painter.setPen(Theme::secondaryText());
            painter.drawText(capsule, Qt::AlignCenter, badge);
            right = static_cast<int>(capsule.left()) - 6;
        }
        painter.setFont(Theme::font(Theme::TextStyle::Body));
        painter.setPen(Theme::primaryText());
        const QRect labelRect(rect.left() + 32, rect.top(), right - rect.left() - 32,
                              rect.height());
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, labelRect.width()));
    }
};

QString shapeOf(const SidebarRow& row) {
    return QStringLiteral("I:") + row.label;
}

} // namespace

QModelIndex SidebarList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action != MoveUp && action != MoveDown)
        return QListView::moveCursor(action, modifiers);
    const int step = action == MoveDown ? 1 : -1;
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : (step > 0 ? -1 : model()->rowCount());
    for (row += step; row >= 0 && row < model()->rowCount(); row += step) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (!isRowHidden(row) && usable(index))
            return index;
    }
    return current;
}

SidebarView::SidebarView(AppModel& model, TessaryState* tessary, QWidget* parent)
    : QWidget(parent), model_(model), tessary_(tessary),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    list_ = new SidebarList;
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new SidebarDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QStandardItemModel(this);
    list_->setModel(rows_);
    column->addWidget(list_, 1);
    if (tessary_) {
        planBox_ = new PlanBox(*tessary_);
        auto* margin = new QVBoxLayout;
        margin->setContentsMargins(10, 10, 10, 10);
        margin->addWidget(planBox_);
        column->addLayout(margin);
    }

    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { userSelected(); });

    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::planChanged);
    refresher_->watch(&model_, &AppModel::picksChanged);
    refresher_->watch(&model_, &AppModel::firstResultsNewChanged);
    refresher_->watch(&model_, &AppModel::selectionChanged);
    if (tessary_) {
        refresher_->watch(tessary_, &TessaryState::planChanged);
        refresher_->watch(tessary_, &TessaryState::ticksChanged);
    }
    refresh();
}

int SidebarView::rowOf(const SidebarItem& item) const {
    for (size_t row = 0; row < rowItems_.size(); ++row)
        if (rowItems_[row] == item)
            return static_cast<int>(row);
    return -1;
}

std::optional<SidebarItem> SidebarView::itemAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rowItems_.size())
        return std::nullopt;
    return rowItems_[static_cast<size_t>(row)];
}

void SidebarView::refreshNow() {
    refresh();
}

void SidebarView::refresh() {
    const QList<SidebarSection> sections = sidebarRows(sidebarFigures(model_, tessary_));
    QStringList shape;
    for (const SidebarSection& section : sections) {
        shape << QStringLiteral("H:") + section.title;
        for (const SidebarRow& row : section.rows)
            shape << shapeOf(row);
    }
    applying_ = true;
    if (shape != shape_) {
        shape_ = shape;
        rebuild(sections);
    } else {
        // Same rows: only badges, dimming and the footer change, in place.
        int row = 0;
        for (const SidebarSection& section : sections) {
            ++row; // header
            for (const SidebarRow& entry : section.rows) {
                QStandardItem* item = rows_->item(row++);
                if (item->data(BadgeRole).toString() != entry.badge)
                    item->setData(entry.badge, BadgeRole);
                if (item->data(DimmedRole).toBool() != entry.dimmed) {
                    item->setData(entry.dimmed, DimmedRole);
                    item->setFlags(entry.dimmed ? Qt::NoItemFlags
                                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                }
            }
            if (rowItems_.size() > static_cast<size_t>(row) && !rowItems_[row] &&
                rows_->item(row)->data(KindRole).toInt() == FooterRow) {
                rows_->item(row)->setData(section.footer, Qt::DisplayRole);
                list_->setRowHidden(row, section.footer.isEmpty());
                ++row;
            }
        }
    }
    showSelection();
    applying_ = false;
}

void SidebarView::rebuild(const QList<SidebarSection>& sections) {
    ++rebuilds_;
    rows_->clear();
    rowItems_.clear();
    for (const SidebarSection& section : sections) {
        auto* header = new QStandardItem(section.title);
        header->setData(HeaderRow, KindRole);
        header->setFlags(Qt::NoItemFlags);
        rows_->appendRow(header);
        rowItems_.push_back(std::nullopt);
        for (const SidebarRow& entry : section.rows) {
            auto* item = new QStandardItem(entry.label);
            item->setData(ItemRow, KindRole);
            item->setData(entry.symbol ? static_cast<int>(*entry.symbol) : -1, SymbolRole);
            item->setData(entry.glyph ? static_cast<int>(RiskGroup::Case(*entry.glyph)) : -1,
                          GlyphRole);
            item->setData(entry.badge, BadgeRole);
            item->setData(entry.dimmed, DimmedRole);
            item->setFlags(entry.dimmed ? Qt::NoItemFlags
                                        : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setAccessibleText(entry.badge.isEmpty()
                                        ? entry.label
                                        : entry.label + QStringLiteral(", ") + entry.badge);
            rows_->appendRow(item);
            rowItems_.push_back(entry.item);
        }
        // The cleanup section keeps a footer row, hidden once a report is in,
        // so its arrival updates in place.
        if (!section.rows.isEmpty() &&
            section.rows.first().item.kind() == SidebarItem::Kind::Group) {
            auto* footer = new QStandardItem(section.footer);
            footer->setData(FooterRow, KindRole);
            footer->setFlags(Qt::NoItemFlags);
            rows_->appendRow(footer);
            rowItems_.push_back(std::nullopt);
            list_->setRowHidden(rows_->rowCount() - 1, section.footer.isEmpty());
        }
    }
}

void SidebarView::showSelection() {
    const SidebarItem wanted = model_.selection().value_or(SidebarItem::home());
    const int row = rowOf(wanted);
    const bool was = applying_;
    applying_ = true;
    if (row < 0) {
        // A destination without a row (a risk group while a plan shows):
        // nothing is highlighted and the model keeps its selection.
        list_->selectionModel()->clearSelection();
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const QModelIndex index = rows_->index(row, 0);
        if (!list_->selectionModel()->isSelected(index) || list_->currentIndex() != index)
            list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    applying_ = was;
}

void SidebarView::userSelected() {
    if (applying_)
        return;
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const std::optional<SidebarItem> item = itemAt(selected.first().row());
    if (item)
        model_.setSelection(*item);
}

} // namespace qm
