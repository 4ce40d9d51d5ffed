#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

// A moment in the abbreviated date and short time style of the current
// locale, in local time ("Mar 1, 2025, 9:30 AM").
QString abbreviatedDateTimeText(const QDateTime& date);

} // namespace qm
