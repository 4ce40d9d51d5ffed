/*
 * Paints and sizes the rows of a SectionedListModel, reading each row's content through the
 * model's roles, and turns a left click or Space on a row's painted button into buttonClicked with
 * the row's id. Section and note rows are one line at kRowHeight. Item rows are laid out from the
 * right edge inward: a fixed trailing column, then the optional button, then label and tag
 * captions, while the title and detail take what is left. textColumn repeats paint's right-to-left
 * subtraction so that sizeHint counts the same detail lines paint draws, and buttonRect is the
 * single source of the button's position for painting, width and hit tests.
 */
#include "screens/panes/SectionedListDelegate.h"

#include "screens/components/ComponentGeometry.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/FocusRing.h"
#include "screens/components/RowPainting.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/panes/SectionedListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace qm {

namespace {
constexpr int kMargin = 10;
constexpr int kGap = 10;
constexpr int kGlyph = 18;
// Reserved at the right of every item row for the trailing text, whether or not the row has any.
constexpr int kTrailingWidth = 70;

} // namespace

SectionedListDelegate::SectionedListDelegate(QString buttonTitle, QObject* parent)
    : QStyledItemDelegate(parent), buttonTitle_(std::move(buttonTitle)) {}

QSize SectionedListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // Section titles and details limited to one line (or with no limit set) always get the base
    // height, with no measuring.
    if (index.data(SectionedListModel::IsSectionRole).toBool() ||
        index.data(SectionedListModel::DetailLinesRole).toInt() <= 1)
        return {200, kRowHeight};
    // Rows span the list's width; the option's rect doesn't say it here.
    QRect row = option.rect;
    // When option.widget is not an item view, the row keeps option.rect's width.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        row.setWidth(view->viewport()->width());
    const auto [left, right] = textColumn(row, index);
    const QFontMetrics caption(Theme::font(Theme::TextStyle::Caption));
    // Most details fit one line; only those that don't are wrapped.
    const QString detail = index.data(SectionedListModel::DetailRole).toString();
    // A detail with no line breaks (oneLine leaves it as is) that fits the column on one caption
    // line keeps the base height without wrapping.
    if (oneLine(detail) == detail && caption.horizontalAdvance(detail) <= right - left)
        return {200, kRowHeight};
    // Each line past the first adds one caption height: three lines with a 15 px caption font give
    // 44 + 2 × 15 = 74.
    const qsizetype lines = std::max<qsizetype>(1, detailLines(index, right - left).size());
    return {200, kRowHeight + int(lines - 1) * caption.height()};
}

QStringList SectionedListDelegate::detailLines(const QModelIndex& index, int width) {
    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    const QString detail = index.data(SectionedListModel::DetailRole).toString();
    const int maxLines = std::max(1, index.data(SectionedListModel::DetailLinesRole).toInt());
    // A limit above one wraps the detail; otherwise it is cut in the middle, so both its start and
    // its end stay visible.
    if (maxLines > 1)
        return ElidedLabel::linesFor(detail, caption, width, maxLines);
    return {QFontMetrics(caption).elidedText(oneLine(detail), Qt::ElideMiddle, width)};
}

std::pair<int, int> SectionedListDelegate::textColumn(const QRect& row,
                                                      const QModelIndex& index) const {
    // A symbol or glyph moves the text start right by kGlyph + kGap = 28.
    int left = row.left() + kMargin;
    if (index.data(SectionedListModel::SymbolRole).isValid() ||
        index.data(SectionedListModel::GlyphRole).isValid())
        left += kGlyph + kGap;
    // The trailing column and its gap take kMargin + kTrailingWidth + kGap = 90 px from the right
    // edge; a button, when present, moves the limit further left to just before it.
    int right = row.right() - kMargin - kTrailingWidth - kGap;
    if (index.data(SectionedListModel::HasButtonRole).toBool())
        right = buttonRect(row, nullptr).left() - kGap;
    const QFontMetrics caption(Theme::font(Theme::TextStyle::Caption));
    for (const int role : {int(SectionedListModel::LabelRole), int(SectionedListModel::TagRole)}) {
        const QString text = index.data(role).toString();
        if (!text.isEmpty())
            right -= std::min(caption.horizontalAdvance(text) + 2, row.width() * 2 / 5) + kGap;
    }
    // Clamped so that a crowded row yields an empty column rather than one with right before left.
    return {left, std::max(left, right)};
}

int SectionedListDelegate::minimumWidth(const QAbstractItemModel& rows) const {
    const QFontMetrics body(Theme::font(Theme::TextStyle::Body));
    const QFontMetrics caption(Theme::font(Theme::TextStyle::Caption));
    // A name may be cut, never lost: room for its first few characters, so
    // that the list fits the window at its narrowest.
    const int nameRoom = body.horizontalAdvance(QStringLiteral("Thumbnai"));
    // Starts at zero, so a model with no item rows (only sections and notes, or none at all) asks
    // for no width.
    int widest = 0;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QModelIndex index = rows.index(i, 0);
        if (index.data(SectionedListModel::IsSectionRole).toBool() ||
            index.data(SectionedListModel::NoteRole).toBool())
            continue;
        // Base of 2 × 10 + 70 + 10 = 100 for the margins and trailing column, plus the name's
        // width up to the sample string's.
        int width = 2 * kMargin + kTrailingWidth + kGap +
                    std::min(nameRoom, body.horizontalAdvance(oneLine(index.data().toString())));
        if (index.data(SectionedListModel::SymbolRole).isValid() ||
            index.data(SectionedListModel::GlyphRole).isValid())
            width += kGlyph + kGap;
        if (index.data(SectionedListModel::HasButtonRole).toBool())
            width += buttonRect(QRect(), nullptr).width() + kGap;
        for (const int role :
             {int(SectionedListModel::LabelRole), int(SectionedListModel::TagRole)}) {
            const QString text = index.data(role).toString();
            if (text.isEmpty())
                continue;
            // Same caption width plus 2 that paint and textColumn use.
            const int textWidth = caption.horizontalAdvance(text) + 2;
            width += textWidth + kGap;
            // A caption gets at most two fifths of the row.
            widest = std::max(widest, textWidth * 5 / 2);
        }
        widest = std::max(widest, width);
    }
    return widest;
}

QRect SectionedListDelegate::buttonRect(const QRect& row, const QWidget* widget) const {
    const QFont font = Theme::font(Theme::TextStyle::Caption);
    // The title's advance plus 20 of padding, 24 high and centred vertically, ending kGap before
    // the trailing column: a 40 px title on a row whose right edge is 499 gives x = 499 − 10 − 70
    // − 10 − 60 = 359.
    const int width = QFontMetrics(font).horizontalAdvance(buttonTitle_) + 20;
    const int height = 24;
    Q_UNUSED(widget);
    return {row.right() - kMargin - kTrailingWidth - kGap - width,
            row.top() + (row.height() - height) / 2, width, height};
}

void SectionedListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = rowStyle(widget);
    const QRect row = option.rect;
    // Each of the three return paths below restores the painter state saved here.
    painter->save();
    // Every row may be the current one: a section title or a note too.
    paintRowFocus(painter, QRectF(row).adjusted(1, 1, -1, -1), option, rowFill(option));
    if (index.data(SectionedListModel::IsSectionRole).toBool()) {
        // The title is inset by the margins and sits 4 px above the bottom edge, so it lies close
        // to the rows that follow it.
        const QRect text = row.adjusted(kMargin, 0, -kMargin, -4);
        int titleWidth = text.width();
        const QString trailing = index.data(SectionedListModel::SectionTrailingRole).toString();
        if (!trailing.isEmpty()) {
            const QFont mono = Theme::monospaced(Theme::TextStyle::Subheadline);
            const QFontMetrics metrics(mono);
            // Figures at the trailing end get at most half the width; the title gets the rest less
            // kGap.
            const int width = std::min(metrics.horizontalAdvance(trailing) + 2, text.width() / 2);
            painter->setFont(mono);
            painter->setPen(Theme::secondaryText());
            painter->drawText(text, Qt::AlignRight | Qt::AlignBottom,
                              metrics.elidedText(oneLine(trailing), Qt::ElideRight, width));
            titleWidth = std::max(0, text.width() - width - kGap);
        }
        QFont font = Theme::font(Theme::TextStyle::Subheadline, QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(Theme::secondaryText());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(font).elidedText(oneLine(index.data().toString()),
                                                        Qt::ElideRight, titleWidth));
        painter->restore();
        return;
    }
    if (index.data(SectionedListModel::NoteRole).toBool()) {
        const QFont font = Theme::font(Theme::TextStyle::Body);
        painter->setFont(font);
        painter->setPen(Theme::secondaryText());
        painter->drawText(row.adjusted(kMargin, 0, -kMargin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(oneLine(index.data().toString()),
                                                        Qt::ElideRight, row.width() - 2 * kMargin));
        painter->restore();
        return;
    }

    int left = row.left() + kMargin;
    const QVariant glyph = index.data(SectionedListModel::GlyphRole);
    const QVariant symbol = index.data(SectionedListModel::SymbolRole);
    // A symbol takes precedence over a risk glyph when the row has both.
    if (symbol.isValid()) {
        painter->drawPixmap(
            QPoint(left, row.top() + (row.height() - kGlyph) / 2),
            Symbols::pixmap(Symbols::Id(symbol.toInt()),
                            index.data(SectionedListModel::SymbolColourRole).value<QColor>(),
                            kGlyph, Symbols::paintRatio(*painter)));
        left += kGlyph + kGap;
    } else if (glyph.isValid()) {
        paintRowGlyph(painter,
                      QRectF(left, row.top() + (row.height() - kGlyph) / 2.0, kGlyph, kGlyph),
                      RiskGroup(RiskGroup::Case(glyph.toInt())), option);
        left += kGlyph + kGap;
    }

    const QFont body = Theme::font(Theme::TextStyle::Body);
    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    const QFontMetrics bodyMetrics(body);
    const QFontMetrics captionMetrics(caption);

    const QString trailing = index.data(SectionedListModel::TrailingRole).toString();
    const QFont mono = Theme::monospaced(Theme::TextStyle::Body);
    // The trailing column is always at the right end, so item rows line up whether or not they
    // show text there.
    const QRect trailingRect(row.right() - kMargin - kTrailingWidth, row.top(), kTrailingWidth,
                             row.height());
    painter->setFont(mono);
    painter->setPen(Theme::primaryText());
    painter->drawText(trailingRect, Qt::AlignRight | Qt::AlignVCenter, trailing);

    int right = trailingRect.left() - kGap;
    if (index.data(SectionedListModel::HasButtonRole).toBool()) {
        QStyleOptionButton button;
        button.rect = buttonRect(row, widget);
        button.text = buttonTitle_;
        // Only a picture of a button is drawn, not a widget: its clicks and the Space key arrive
        // through editorEvent.
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.fontMetrics = captionMetrics;
        painter->setFont(caption);
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
        // Space presses the current row's button: it shows the ring a
        // focused button would.
        const qreal ring = FocusRing::kWidth + FocusRing::kGap;
        paintRowFocus(painter, QRectF(button.rect).adjusted(-ring, -ring, ring, ring), option,
                      rowFill(option));
        right = button.rect.left() - kGap;
    }
    // Each caption is placed right-aligned just left of the current right edge and then moves that
    // edge left, so the label lies nearer the trailing end than the tag, in the order textColumn
    // subtracts them.
    const auto drawCaption = [&](const QString& text, const QColor& colour) {
        if (text.isEmpty())
            return;
        const int width = std::min(captionMetrics.horizontalAdvance(text) + 2, row.width() * 2 / 5);
        const QRect rect(right - width, row.top(), width, row.height());
        painter->setFont(caption);
        painter->setPen(colour);
        painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter,
                          captionMetrics.elidedText(text, Qt::ElideRight, width));
        right = rect.left() - kGap;
    };
    drawCaption(index.data(SectionedListModel::LabelRole).toString(), Theme::secondaryText());
    drawCaption(index.data(SectionedListModel::TagRole).toString(),
                index.data(SectionedListModel::TagColourRole).value<QColor>());

    // The same column as textColumn() gives the row's height from.
    const int textWidth = std::max(0, right - left);
    const QStringList lines = detailLines(index, textWidth);
    const int linesShown = std::max<int>(1, int(lines.size()));
    // Centres the block of body line, 2 px gap and detail lines: a 44 px row with a 17 px body
    // line and one 15 px caption line starts 5 px down.
    const int top =
        row.top() +
        (row.height() - bodyMetrics.height() - 2 - linesShown * captionMetrics.height()) / 2;
    painter->setFont(body);
    painter->setPen(Theme::primaryText());
    painter->drawText(
        QRect(left, top, textWidth, bodyMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        bodyMetrics.elidedText(oneLine(index.data().toString()), Qt::ElideRight, textWidth));
    painter->setFont(caption);
    painter->setPen(Theme::secondaryText());
    for (qsizetype line = 0; line < lines.size(); ++line)
        painter->drawText(
            QRect(left, top + bodyMetrics.height() + 2 + int(line) * captionMetrics.height(),
                  textWidth, captionMetrics.height()),
            // Elided to the width already; an unclipped height keeps underscores.
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, lines[line]);
    painter->restore();
}

bool SectionedListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    // Space on the current row presses its button, for keyboard users.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only an unmodified Space counts, and only on item rows that have a button.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            !index.data(SectionedListModel::IsSectionRole).toBool() &&
            index.data(SectionedListModel::HasButtonRole).toBool()) {
            emit buttonClicked(index.data(SectionedListModel::IdRole).toString());
            return true;
        }
    }
    // Anything other than a mouse release on an item row with a button is left to the base
    // delegate.
    if (event->type() != QEvent::MouseButtonRelease ||
        index.data(SectionedListModel::IsSectionRole).toBool() ||
        !index.data(SectionedListModel::HasButtonRole).toBool())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Hit-tests against the same rect paint drew, computed from option.rect, so a release anywhere
    // else on the row acts as a normal click.
    if (mouse->button() != Qt::LeftButton ||
        !buttonRect(option.rect, option.widget).contains(mouse->position().toPoint()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Returning true consumes the release, so the view does not treat it as an ordinary row click
    // as well.
    emit buttonClicked(index.data(SectionedListModel::IdRole).toString());
    return true;
}

} // namespace qm
