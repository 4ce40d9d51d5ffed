/*
 * Splits on line feeds, then tabs; only lines with exactly fieldCount fields reach onRecord, so
 * "a<tab>b<tab>" with fieldCount 2 splits into three fields and is skipped.
 */
#include "platform/TableRecords.h"

namespace qm {

void forEachTableRecord(QStringView text, qsizetype fieldCount,
                        const std::function<void(const QList<QStringView>&)>& onRecord) {
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() == fieldCount)
            onRecord(fields);
    }
}

} // namespace qm
