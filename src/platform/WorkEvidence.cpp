/*
 * Builds the evidence table from tab-separated text and answers name lookups: parse() fills
 * `names` and rows_ in step, so the row index rows_ returns is also the index into `names`.
 */
#include "platform/WorkEvidence.h"

#include "platform/TableRecords.h"

#include <QList>

namespace qm {

extern const unsigned char kWorkEvidenceTable[];
extern const std::size_t kWorkEvidenceTable_SIZE;

WorkEvidence WorkEvidence::parse(QStringView text) {
    WorkEvidence table;
    forEachTableRecord(text, 2, [&table](const QList<QStringView>& fields) {
        if (fields[1].isEmpty() || fields[1].contains(u'/'))
            return;
        if (fields[0] == u"folder")
            table.names.push_back({Kind::Folder, fields[1].toString()});
        else if (fields[0] == u"file")
            table.names.push_back({Kind::File, fields[1].toString()});
        else
            return;
        // Added only after the push_back above, so rows_ and `names` keep the same count and
        // order.
        table.rows_.add(fields[1]);
    });
    return table;
}

const WorkEvidence& WorkEvidence::builtIn() {
    // Parsed once, on the first call; later calls return the same table.
    static const WorkEvidence table =
        parse(QString::fromUtf8(reinterpret_cast<const char*>(kWorkEvidenceTable),
                                static_cast<qsizetype>(kWorkEvidenceTable_SIZE)));
    return table;
}

const WorkEvidence::Name* WorkEvidence::match(QStringView name) const {
    if (name.isEmpty())
        return nullptr;
    const std::optional<std::size_t> row = rows_.firstMatch(name);
    return row ? &names[*row] : nullptr;
}

} // namespace qm
