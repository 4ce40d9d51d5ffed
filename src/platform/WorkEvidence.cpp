#include "platform/WorkEvidence.h"

#include "platform/TableRecords.h"
#include "support/NamePattern.h"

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
        const std::size_t row = table.names.size() - 1;
        const QString folded = fields[1].toString().toCaseFolded();
        if (fields[1].contains(u'*'))
            table.globs_.push_back({row, folded});
        else if (!table.exact_.contains(folded))
            table.exact_.insert(folded, row);
    });
    return table;
}

const WorkEvidence& WorkEvidence::builtIn() {
    static const WorkEvidence table =
        parse(QString::fromUtf8(reinterpret_cast<const char*>(kWorkEvidenceTable),
                                static_cast<qsizetype>(kWorkEvidenceTable_SIZE)));
    return table;
}

const WorkEvidence::Name* WorkEvidence::match(QStringView name) const {
    if (name.isEmpty())
        return nullptr;
    std::size_t first = names.size();
    const QString folded = name.toString().toCaseFolded();
    if (const auto exact = exact_.constFind(folded); exact != exact_.cend())
        first = *exact;
    for (const Glob& glob : globs_) {
        if (glob.row > first)
            break;
        if (namePatternMatches(glob.folded, folded)) {
            first = glob.row;
            break;
        }
    }
    return first == names.size() ? nullptr : &names[first];
}

} // namespace qm
