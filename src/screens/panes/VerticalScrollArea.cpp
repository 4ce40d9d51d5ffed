#include "screens/panes/VerticalScrollArea.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace qm {

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize VerticalScrollArea::minimumSizeHint() const {
    QSize hint = QScrollArea::minimumSizeHint();
    if (const QWidget* content = widget()) {
        // Room for the vertical bar too, whether it shows or not.
        const int needed = content->minimumSizeHint().width() +
                           verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
        hint.setWidth(std::max(hint.width(), needed));
    }
    return hint;
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content's needs change with its texts: ask the layout again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace qm
