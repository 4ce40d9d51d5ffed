#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// "A", "A and B", "A, B and C"; empty for no items.
QString listText(const QStringList& items);

// Orders texts by their Unicode scalar values (code points), which differs
// from UTF-16 order for characters above U+FFFF.
bool scalarLess(QStringView a, QStringView b);

// Sorts in place by Unicode scalar values.
void sortByScalarValues(QStringList& texts);

} // namespace qm
