#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// A count and its noun: "0 items", "1 item", "2 items". `one` is the noun
// for exactly one, `many` for every other count.
QString countedText(qint64 count, QStringView one, QStringView many);

} // namespace qm
