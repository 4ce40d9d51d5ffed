/*
 * Wraps an inspector in a margin-free column with the same minimum and maximum widths, and reports
 * the ideal width as its size hint along with the content's own height.
 */
#include "screens/panes/InspectorColumn.h"

#include <QVBoxLayout>

namespace qm {

InspectorColumn::InspectorColumn(QWidget* inspector, int minimum, int ideal, int maximum,
                                 QWidget* parent)
    : QWidget(parent), inspector_(inspector), ideal_(ideal) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inspector_);
    inspector_->setMinimumWidth(minimum);
    inspector_->setMaximumWidth(maximum);
    // Both the inspector and the column are limited, so neither can grow past the maximum.
    setMinimumWidth(minimum);
    setMaximumWidth(maximum);
}

QSize InspectorColumn::sizeHint() const {
    return {ideal_, QWidget::sizeHint().height()};
}

} // namespace qm
