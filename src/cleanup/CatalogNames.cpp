#include "cleanup/CatalogNames.h"

#include "cleanup/KnownItemLabels.h"
#include "cleanup/PlannerPathIndex.h"
#include "support/PathText.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace qm {

namespace {

// A component without its file type; a version folder ("v20.11.0", "3.12")
// keeps its dots, as digits after the last one are no file type.
QStringView shownName(QStringView component) {
    const QStringView extension = extensionOf(component);
    const bool version = !extension.isEmpty() && std::all_of(extension.begin(), extension.end(),
                                                             [](QChar c) { return c.isDigit(); });
    return version ? component : withoutExtension(component);
}

} // namespace

// Two passes in list order.
CatalogNames CatalogNames::of(const std::vector<ScanReport::KnownItem>& known) {
    struct Group {
        size_t first = 0; // the entry the others are compared with
        size_t size = 0;
        qsizetype shortest = std::numeric_limits<qsizetype>::max();  // fewest components
        qsizetype differing = std::numeric_limits<qsizetype>::max(); // first index that differs
        const QString* label = nullptr;
    };
    QHash<PathKey, size_t> groupOf;
    std::vector<Group> groups;
    std::vector<size_t> groupOfEntry(known.size());
    const QHash<QString, QString>& catalogue = knownItemLabels();
    for (size_t k = 0; k < known.size(); ++k) {
        const PathKey id = keyOf(known[k].catalogId);
        auto slot = groupOf.find(id);
        if (slot == groupOf.end()) {
            slot = groupOf.insert(id, groups.size());
            Group group;
            group.first = k;
            const auto label = catalogue.constFind(known[k].catalogId);
            group.label = label != catalogue.cend() ? &*label : nullptr;
            groups.push_back(group);
        }
        Group& group = groups[*slot];
        groupOfEntry[k] = *slot;
        ++group.size;
        // Count this path's components and find where it leaves the first path.
        Components mine(known[k].path);
        Components first(known[group.first].path);
        qsizetype count = 0;
        qsizetype differs = -1;
        for (QStringView part = mine.next(); !part.isNull(); part = mine.next(), ++count)
            if (differs < 0 && part != first.next())
                differs = count;
        group.shortest = std::min(group.shortest, count);
        group.differing = std::min(group.differing, differs < 0 ? count : differs);
    }

    CatalogNames names;
    names.labels.resize(known.size());
    names.suffixes.resize(known.size());
    for (size_t k = 0; k < known.size(); ++k) {
        const Group& group = groups[groupOfEntry[k]];
        names.labels[k] = group.label;
        if (group.size < 2)
            continue;
        const QStringView path = known[k].path;
        const QStringView suffix = group.differing < group.shortest
                                       ? componentAt(path, group.differing)
                                       : lastComponent(path);
        names.suffixes[k] = shownName(suffix);
    }
    return names;
}

} // namespace qm
