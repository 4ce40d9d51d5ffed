#pragma once

#include <QStringList>

class QWidget;

namespace qm::test {

// The labels `window` shows whose text holds a figure ("1.89 GB", "12
// items") and that don't show it whole at their present size: cut with an
// ellipsis, wider or taller than the room they were given, reaching past
// an edge of what holds them, or wrapped between a number and its unit.
// Each as "<class>: <text> (<why>)"; empty when every figure shows whole.
QStringList clippedFigures(const QWidget& window);

} // namespace qm::test
