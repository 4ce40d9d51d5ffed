/*
 * Walks every label a window holds that shows a digit and reports each one whose figure is not
 * drawn whole. ElidedLabel children are judged through their own elision flag, height-for-width
 * and shown lines. Plain QLabels are measured here: wrapped text is laid out with QTextLayout at
 * the contents width, and unwrapped text is measured by its advance. Both passes share the
 * split-figure and side-edge checks, and why() formats each finding.
 */
#include "ClippedFigures.h"

#include "screens/components/ElidedLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>

namespace qm::test {

namespace {

// Any single digit counts as a figure, so text without one is never checked.
bool holdsFigure(const QString& text) {
    static const QRegularExpression digit(QStringLiteral("\\d"));
    return text.contains(digit);
}

// Whether a line ends in a number and the next starts with a unit: the
// figure was split across the break.
bool splitsAFigure(const QStringList& lines) {
    // The number may also be the word Zero, with \b keeping it from matching inside a longer word.
    // The unit must be a whole lowercase byte word or a capital unit, so "Frees 1.89" followed by
    // "GB today" matches.
    static const QRegularExpression endsInNumber(QStringLiteral("(\\d|\\bZero)\\s*$"));
    static const QRegularExpression startsWithUnit(QStringLiteral("^\\s*(bytes?|[KMGTPE]B)\\b"));
    // Only adjacent pairs are compared, so a single line or no line returns false.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].contains(endsInNumber) && lines[i + 1].contains(startsWithUnit))
            return true;
    return false;
}

// The lines a word-wrapped plain label draws at `width`.
QStringList wrappedLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Every line gets the full width, and createLine returns an invalid line once all the text is
    // placed, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The slice is taken by start and length, so any space left at the break stays on the
        // line; the \s*$ in endsInNumber allows for it.
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// Whether `widget` reaches past the left or right edge of a widget holding
// it, up to `window`: that part of it is never drawn.
bool reachesPastASide(const QWidget& widget, const QWidget& window) {
    // Each ancestor is tested in its own coordinates, from the direct parent up to and including
    // window. If window is not an ancestor, the walk stops at the top-level widget.
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
        const int x = widget.mapTo(up, QPoint(0, 0)).x();
        // Only the horizontal extent counts. For example, a label at x 180 that is 40 wide in a
        // 200-wide parent ends at 220 > 200 and is reported.
        if (x < 0 || x + widget.width() > up->width())
            return true;
        if (up == &window)
            break;
    }
    return false;
}

// Builds a finding as class name, text and reason, for example "QLabel: 3 GB (cut)".
QString why(const QWidget& widget, const QString& text, const char* reason) {
    return QString::fromLatin1(widget.metaObject()->className()) + QStringLiteral(": ") + text +
           QStringLiteral(" (") + QString::fromLatin1(reason) + QLatin1Char(')');
}

} // namespace

QStringList clippedFigures(const QWidget& window) {
    QStringList found;
    // The checks run in order and only the first that holds is recorded, so each ElidedLabel gives
    // at most one line.
    for (const auto* label : window.findChildren<ElidedLabel*>()) {
        if (!label->isVisibleTo(&window) || !holdsFigure(label->text()))
            continue;
        if (label->isElided())
            found << why(*label, label->text(), "cut");
        else if (label->height() < label->heightForWidth(label->width()))
            found << why(*label, label->text(), "lines below its height");
        else if (splitsAFigure(label->shownLines(label->width())))
            found << why(*label, label->text(), "unit on the next line");
        else if (reachesPastASide(*label, window))
            found << why(*label, label->text(), "past an edge");
    }
    // Rich-text and pixmap labels are skipped, because the plain string measured here is not what
    // they draw.
    for (const auto* label : window.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!label->isVisibleTo(&window) || !holdsFigure(text) ||
            label->textFormat() == Qt::RichText || !label->pixmap().isNull())
            continue;
        const QFontMetrics metrics(label->font());
        const int width = label->contentsRect().width();
        // Wrapped text needs one font height per laid-out line, so three lines at 17 px need 51 px
        // of contents height.
        if (label->wordWrap()) {
            const QStringList lines = wrappedLines(text, label->font(), width);
            if (label->contentsRect().height() < int(lines.size()) * metrics.height())
                found << why(*label, text, "lines below its height");
            else if (splitsAFigure(lines))
                found << why(*label, text, "unit on the next line");
        } else if (metrics.horizontalAdvance(text) > width) {
            found << why(*label, text, "wider than its room");
        }
        // Unlike in the ElidedLabel pass, the edge check runs besides the others, so one plain
        // label can be listed twice.
        if (reachesPastASide(*label, window))
            found << why(*label, text, "past an edge");
    }
    return found;
}

} // namespace qm::test
