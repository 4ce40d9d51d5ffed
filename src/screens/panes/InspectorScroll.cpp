/*
 * Sets up a frameless scroll area whose resizable content widget carries the column layout that
 * the owner fills.
 */
#include "screens/panes/InspectorScroll.h"

#include <QVBoxLayout>

namespace qm {

InspectorScroll::InspectorScroll(QWidget* parent) : QScrollArea(parent) {
    // Resizable, so the content follows the viewport's width; with the horizontal bar off, blocks
    // fit the width instead of overflowing it.
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(18, 18, 18, 18);
    column_->setSpacing(14);
    setWidget(content);
}

} // namespace qm
