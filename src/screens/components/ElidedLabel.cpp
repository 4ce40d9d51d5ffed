/*
 * Lays out plain text with QTextLayout at a given width, stops at the line limit and elides all
 * the remaining text into the last line. linesFor, shownLines, isElided, heightForWidth and
 * paintEvent all use this one layout, so the painted lines, the height and the elided flag agree.
 * Nothing is cached: each call lays the text out again. Changes to the text, the line limit or the
 * font also update the geometry, because the height depends on them; colour, alignment and mode
 * only repaint.
 */
#include "screens/components/ElidedLabel.h"

#include "screens/components/FigureText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace qm {

namespace {

// Wraps `text` at `width`; the lines past `maxLines` are folded into the last
// one, which is then cut to fit.
QStringList layoutLines(const QString& text, const QFont& font, int width, int maxLines,
                        ElidedLabel::Mode mode, bool* elided) {
    *elided = false;
    QStringList lines;
    // An empty text or a width of zero gives no lines; heightForWidth still reserves one line.
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    // Line breaks in outside texts are shown as blanks: a label is one paragraph.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Broken where the shown text may break: a figure keeps its unit. The
    // lines are cut from the text itself, which has the same length.
    QTextLayout layout(keepFiguresWhole(flat), font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes the whole rest of the text, elided to fit on one line. With
        // maxLines 2, the second line holds everything after the first, cut to width. A maxLines
        // of 0 never enters here.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = flat.mid(line.textStart());
            const Qt::TextElideMode elide =
                mode == ElidedLabel::Mode::Middle ? Qt::ElideMiddle : Qt::ElideRight;
            const QString shown = metrics.elidedText(rest, elide, width);
            *elided = shown != rest;
            lines << shown;
            break;
        }
        // Trimmed so that the space where a line broke isn't drawn at its start or end.
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

QStringList ElidedLabel::linesFor(const QString& text, const QFont& font, int width, int maxLines,
                                  Mode mode) {
    bool elided = false;
    return layoutLines(text, font, width, maxLines, mode, &elided);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : ElidedLabel(parent) {
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int lines) {
    // Negative counts become 0, which means lines without limit.
    maxLines_ = qMax(0, lines);
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Mode mode) {
    mode_ = mode;
    update();
}

void ElidedLabel::setTextColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QStringList ElidedLabel::shownLines(int width) const {
    bool elided = false;
    return layoutLines(text_, font(), width, maxLines_, mode_, &elided);
}

bool ElidedLabel::isElided() const {
    bool elided = false;
    layoutLines(text_, font(), width(), maxLines_, mode_, &elided);
    return elided;
}

namespace {

// How far an underscore reaches below the last line: some fonts draw it
// under their descent ("go.clean_modcache" lost its "_").
int underscoreOverhang(const QFontMetrics& metrics) {
    const QRect underscore = metrics.boundingRect(QLatin1Char('_'));
    return qMax(0, underscore.bottom() + 1 - metrics.descent());
}

} // namespace

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    // At least one line high even for empty text, plus the underscore overhang: 3 lines at a
    // spacing of 17 with an overhang of 1 give 52.
    const qsizetype lines = qMax<qsizetype>(1, shownLines(width).size());
    return int(lines) * metrics.lineSpacing() + underscoreOverhang(metrics);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int natural = metrics.horizontalAdvance(text_) + 1;
    // The natural one-line width, capped at 480, so a long text asks to wrap rather than to widen
    // its window.
    const int width = qMin(natural, 480);
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // Room for three ellipses on one line, so the label can shrink as far as an ellipsis.
    return {metrics.horizontalAdvance(QStringLiteral("…")) * 3,
            metrics.lineSpacing() + underscoreOverhang(metrics)};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int y = 0;
    for (const QString& line : shownLines(width())) {
        // TextDontClip lets glyphs such as a low underscore reach below the line's box into the
        // overhang that heightForWidth reserves.
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()),
                         int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
                         line);
        y += metrics.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qm
