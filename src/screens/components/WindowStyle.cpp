/*
 * Wraps the current style in a proxy that changes only the measured width of push buttons that
 * have a title and an edge; every other size comes from the base style unchanged.
 */
#include "screens/components/WindowStyle.h"

#include <QApplication>
#include <QStyleOptionButton>

namespace qm {

WindowStyle::WindowStyle(QStyle* base) : QProxyStyle(base) {}

void WindowStyle::install() {
    // Checking first keeps repeated calls from stacking one proxy on another.
    if (qobject_cast<WindowStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new WindowStyle(QApplication::style()));
}

QSize WindowStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& contents, const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // A flat button is a link or a bare symbol: it has no edge to keep from.
    if (type != CT_PushButton || !button || button->text.isEmpty() ||
        (button->features & QStyleOptionButton::Flat))
        return size;
    const int side = pixelMetric(PM_ButtonMargin, option, widget) +
                     pixelMetric(PM_DefaultFrameWidth, option, widget);
    // Example: a margin of 6 and a frame width of 2 ask for 100 + 2 × 8 = 116 pixels; a base width
    // already larger is kept.
    size.setWidth(qMax(size.width(), contents.width() + 2 * side));
    return size;
}

} // namespace qm
