/*
 * Shows the sidebar as a list over a flat item model: each section becomes a header row, then its
 * item rows, then a footer row for the cleanup section. rowItems_ holds the SidebarItem for each
 * row number, or nothing for headers and footers. On any watched change the Refresher calls
 * refresh(), which rebuilds only when titles or labels change and otherwise patches badges,
 * dimming and the footer in place, then mirrors the model's selection. Clicks flow back through
 * userSelected(), guarded by applying_ so the view's own selection changes are not echoed.
 */
#include "screens/window/SidebarView.h"

#include "app/AppModel.h"
#include "plan/TessaryState.h"
#include "screens/components/ComponentGeometry.h"
#include "screens/components/FocusRing.h"
#include "screens/components/Refresher.h"
#include "screens/components/RowPainting.h"
#include "screens/components/Theme.h"
#include "screens/window/PlanBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qm {

namespace {

// Opacity for rows that wait on a report.
constexpr qreal kDimmedOpacity = 0.45;

QFont labelFont() {
    return Theme::font(Theme::TextStyle::Body);
}

QFont badgeFont() {
    return Theme::monospaced(Theme::TextStyle::Caption);
}

// A row's highlight inside the list's row.
constexpr int kInset = 4;

// A 200×28 row at the origin gives a 192×26 highlight at (4,1).
QRect inner(const QRect& row) {
    return row.adjusted(kInset, 1, -kInset, -1);
}

// The label starts 32 pixels into the highlight, past the 16-pixel icon drawn 8 pixels in.
constexpr int kLabelStart = 32; // after the symbol
constexpr int kTrailing = 8;
constexpr int kBadgePadding = 12;
constexpr int kBadgeGap = 6;

// Headers, footers and dimmed rows all have no flags, so this is false for them and keyboard moves
// skip them.
bool usable(const QModelIndex& index) {
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled) &&
           (index.flags() & Qt::ItemIsSelectable);
}

// Paints headers, footers and rows from the row data alone: every figure was
// worked out by the refresh.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A header is 28 tall, or 10 when untitled. A footer is its wrapped text height at the row
    // width less 24, plus 10. Items are 28. With no width yet, 200 is assumed.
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

    // save/restore keeps the font, pen and dimming opacity of one row from leaking into the next.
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
        const QRect rect = inner(option.rect);
        // Selected rows get a rounded accent tint. paintRowFocus is then given the colour behind
        // the row: for a selected row, FocusRing::over of that tint and the viewport's background;
        // otherwise the background alone.
        if (option.state & QStyle::State_Selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect), 6, 6);
            painter.fillPath(path, Theme::tint(Theme::accent(), 0.22));
        }
        QColor behind = option.palette.color(QPalette::Base);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            behind = view->viewport()->palette().color(view->viewport()->backgroundRole());
        paintRowFocus(&painter, QRectF(rect), option,
                      option.state & QStyle::State_Selected
                          ? FocusRing::over(Theme::tint(Theme::accent(), 0.22), behind)
                          : behind,
                      6);
        // Opacity drops only after the highlight and focus ring, so only the icon, badge and label
        // fade.
        if (index.data(SidebarView::DimmedRole).toBool())
            painter.setOpacity(kDimmedOpacity);
        const QRectF iconRect(rect.left() + 8, rect.center().y() - 7.5, 16, 16);
        const int glyph = index.data(SidebarView::GlyphRole).toInt();
        const int symbol = index.data(SidebarView::SymbolRole).toInt();
        // A risk glyph wins over a symbol; each role holds -1 when absent, and a row with neither
        // draws no icon.
        if (glyph >= 0) {
            paintRiskGlyph(painter, iconRect, RiskGroup(static_cast<RiskGroup::Case>(glyph)));
        } else if (symbol >= 0) {
            painter.drawPixmap(iconRect.topLeft(),
                               Symbols::pixmap(static_cast<Symbols::Id>(symbol), Theme::accent(),
                                               16, Symbols::paintRatio(painter)));
        }

        // Layout comes from fitRow, the same calculation updateToolTips uses, so tooltips follow
        // the same decisions about dropping the badge and eliding the label.
        const SidebarView::RowFit fit =
            SidebarView::fitRow(option.rect, text, index.data(SidebarView::BadgeRole).toString());
        if (fit.badgeShown) {
            QPainterPath path;
            path.addRoundedRect(fit.badgeRect, 9, 9);
            painter.fillPath(path, Theme::tint(Theme::secondaryText(), 0.14));
            painter.setFont(badgeFont());
            painter.setPen(Theme::secondaryText());
            painter.drawText(fit.badgeRect, Qt::AlignCenter,
                             index.data(SidebarView::BadgeRole).toString());
        }
        painter.setFont(labelFont());
        painter.setPen(Theme::primaryText());
        painter.drawText(fit.labelRect, Qt::AlignLeft | Qt::AlignVCenter, fit.label);
    }
};

// The whole label and badge, whatever the row has room to draw.
QString spokenText(const SidebarRow& row) {
    // A label Apps with badge 12 reads "Apps, 12".
    return row.badge.isEmpty() ? row.label : row.label + QStringLiteral(", ") + row.badge;
}

// A row's shape is its label only, so badge or dimming changes never force a rebuild.
QString shapeOf(const SidebarRow& row) {
    return QStringLiteral("I:") + row.label;
}

} // namespace

// The badge shows only if the whole label still fits to its left; otherwise it is dropped and the
// label gets the full width, elided if even that is too narrow. The label runs from the
// highlight's left plus 32 to its right minus 8. A badge 40 wide, text plus 12 padding, sits at
// the right end and leaves the label everything up to 46 pixels before that end.
SidebarView::RowFit SidebarView::fitRow(const QRect& row, const QString& label,
                                        const QString& badge) {
    const QRect rect = inner(row);
    const QFontMetrics labels(labelFont());
    const int left = rect.left() + kLabelStart;
    int right = rect.right() - kTrailing;
    RowFit fit;
    if (!badge.isEmpty()) {
        const int width = QFontMetrics(badgeFont()).horizontalAdvance(badge) + kBadgePadding;
        const int labelRight = right - width - kBadgeGap;
        if (labels.horizontalAdvance(label) <= labelRight - left) {
            fit.badgeShown = true;
            fit.badgeRect = QRectF(right - width, rect.center().y() - 9, width, 18);
            right = labelRight;
        }
    }
    // qMax gives a zero-width label on a row too narrow for the icon and margins.
    fit.labelRect = QRect(left, rect.top(), qMax(0, right - left), rect.height());
    fit.labelCut = labels.horizontalAdvance(label) > fit.labelRect.width();
    fit.label =
        fit.labelCut ? labels.elidedText(label, Qt::ElideRight, fit.labelRect.width()) : label;
    return fit;
}

// Lays out both sidebars, with and without a plan, filled with the widest figures, and measures
// every row with its badge. around is 4+32+8+4+1 = 49, so a row needs 55 plus label and badge
// widths. fitRow's test is met exactly at that row width, so no badge within these figures is
// dropped.
int SidebarView::naturalWidth() {
    // Figures as wide as their texts get: sizes of six digits, counts of four.
    constexpr std::int64_t kWidestSize = 999'990'000'000;
    constexpr std::int64_t kWidestCount = 9999;
    const QFontMetrics labels(labelFont());
    const QFontMetrics badges(badgeFont());
    // The row's insets, the symbol, the trailing margin, and the one pixel
    // a rectangle's right edge stands inside its width.
    const int around = kInset + kLabelStart + kTrailing + kInset + 1;
    int widest = 0;
    for (const bool plan : {false, true}) {
        SidebarFigures figures;
        figures.hasReport = true;
        figures.firstResultsNew = true;
        figures.systemDataBytes = kWidestSize;
        figures.appCount = kWidestCount;
        figures.largeFileCount = kWidestCount;
        figures.groupBytes.fill(kWidestSize);
        figures.pickCount = kWidestCount;
        figures.pickedBytes = kWidestSize;
        figures.planShown = plan;
        figures.planBytes.fill(kWidestSize);
        figures.tickCount = kWidestCount;
        figures.tickedBytes = kWidestSize;
        for (const SidebarSection& section : sidebarRows(figures)) {
            for (const SidebarRow& row : section.rows) {
                int width = around + labels.horizontalAdvance(row.label);
                if (!row.badge.isEmpty())
                    width += kBadgeGap + badges.horizontalAdvance(row.badge) + kBadgePadding;
                widest = qMax(widest, width);
            }
        }
    }
    return widest;
}

// Up and Down skip hidden rows and rows that cannot be selected. With no current row, Down starts
// at the top and Up at the bottom. If no usable row lies that way, the cursor stays where it is.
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
    // Viewport resizes change which rows fit, so the filter recomputes tooltips on them.
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);
    // The plan box and its holder exist only when plan state is given; the filter below keeps the
    // holder's visibility in step with the box.
    if (tessary_) {
        // The box's margin goes with it: a hidden box leaves no band below
        // the list.
        planBoxHolder_ = new QWidget;
        auto* margin = new QVBoxLayout(planBoxHolder_);
        margin->setContentsMargins(10, 10, 10, 10);
        planBox_ = new PlanBox(*tessary_, planBoxHolder_);
        margin->addWidget(planBox_);
        column->addWidget(planBoxHolder_);
        // The starting visibility copies the box's own, since later changes arrive only through
        // the event filter.
        planBoxHolder_->setVisible(!planBox_->isHidden());
        planBox_->installEventFilter(this);
    }

    // Every selection change reaches userSelected, which ignores those made while refresh or
    // showSelection holds applying_.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { userSelected(); });

    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::planChanged);
    refresher_->watch(&model_, &AppModel::picksChanged);
    refresher_->watch(&model_, &AppModel::uninstalledAppsChanged);
    refresher_->watch(&model_, &AppModel::firstResultsNewChanged);
    refresher_->watch(&model_, &AppModel::selectionChanged);
    if (tessary_) {
        refresher_->watch(tessary_, &TessaryState::planChanged);
        refresher_->watch(tessary_, &TessaryState::ticksChanged);
    }
    // Built here once so the list has rows before any watched signal fires.
    refresh();
}

// Linear search; -1 when the item has no row, as for a risk group while the plan section replaces
// Cleanup.
int SidebarView::rowOf(const SidebarItem& item) const {
    for (size_t row = 0; row < rowItems_.size(); ++row)
        if (rowItems_[row] == item)
            return static_cast<int>(row);
    return -1;
}

// Headers, footers and any number outside the list give nullopt.
std::optional<SidebarItem> SidebarView::itemAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rowItems_.size())
        return std::nullopt;
    return rowItems_[static_cast<size_t>(row)];
}

void SidebarView::refreshNow() {
    refresh();
}

// The shape is each section title prefixed "H:" and each row's shape prefixed "I:", so a new
// section or a changed label forces a rebuild while badge changes do not. applying_ is held
// through the update so the selection changes it causes are not taken as clicks. Tooltips come
// last because badges may have changed.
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
                if (item->data(BadgeRole).toString() != entry.badge) {
                    item->setData(entry.badge, BadgeRole);
                    item->setAccessibleText(spokenText(entry));
                }
                if (item->data(DimmedRole).toBool() != entry.dimmed) {
                    item->setData(entry.dimmed, DimmedRole);
                    // Dimmed rows lose every flag, which also makes them unselectable and skipped
                    // by moveCursor.
                    item->setFlags(entry.dimmed ? Qt::NoItemFlags
                                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                }
            }
            // Headers and footers both hold nullopt in rowItems_; KindRole tells a footer apart,
            // and sections without one skip this.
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
    updateToolTips();
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        updateToolTips();
    // An explicit show or hide of the plan box is mirrored on its holder.
    if (watched == planBox_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        planBoxHolder_->setVisible(event->type() == QEvent::ShowToParent);
    return QWidget::eventFilter(watched, event);
}

void SidebarView::updateToolTips() {
    // Tooltips are judged on a row as wide as the viewport and 28 tall, the height items are
    // given.
    const QRect row(0, 0, list_->viewport()->width(), 28);
    for (int i = 0; i < rows_->rowCount(); ++i) {
        QStandardItem* item = rows_->item(i);
        if (item->data(KindRole).toInt() != ItemRow)
            continue;
        const QString badge = item->data(BadgeRole).toString();
        const RowFit fit = fitRow(row, item->text(), badge);
        // A row needs a tooltip when its label is elided or its badge dropped; the tip is the
        // spoken text, which carries both.
        const bool whole = !fit.labelCut && (fit.badgeShown || badge.isEmpty());
        const QVariant tip = whole ? QVariant() : QVariant(item->accessibleText());
        if (item->data(Qt::ToolTipRole) != tip)
            item->setData(tip, Qt::ToolTipRole);
    }
}

// Clears and refills rows_ and rowItems_ in step, so one row number indexes both; rebuilds_ counts
// full rebuilds.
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
            item->setAccessibleText(spokenText(entry));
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

// No selection in the model counts as Home. The selection model is touched only when the wanted
// row is not already both selected and current. applying_ is saved and restored because refresh
// may already hold it.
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

// Headers, footers and dimmed rows cannot be selected, so only item rows reach the model; an empty
// selection leaves the model's choice as it is.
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
