#pragma once

#include <QList>
#include <QStringView>
#include <functional>

namespace qm {

// Reads the records of one of the scanner's tables (stores.tsv, desktop.tsv,
// evidence.tsv): a record a line, fields split by tabs, a carriage return
// before the line feed dropped; lines starting with "#", empty lines and
// lines with another number of fields than `fieldCount` are skipped. Hands
// each record's fields to `onRecord`, in table order.
void forEachTableRecord(QStringView text, qsizetype fieldCount,
                        const std::function<void(const QList<QStringView>&)>& onRecord);

} // namespace qm
