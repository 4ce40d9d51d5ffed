#include "platform/PersonalStores.h"

#include "platform/TableRecords.h"
#include "support/NamePattern.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <deque>

namespace qm {

extern const unsigned char kPersonalStoresTable[];
extern const std::size_t kPersonalStoresTable_SIZE;

namespace {

PersonalStores::Place place(QStringList components, QString except, const QStringList& fields,
                            bool byPath = false) {
    return {std::move(components), std::move(except), fields[2], fields[1], byPath};
}

QStringList homeRelative(const QString& where) {
    if (!where.startsWith(u"~/"))
        return {};
    return where.mid(2).split(u'/', Qt::SkipEmptyParts);
}

} // namespace

PersonalStores PersonalStores::parse(QStringView text) {
    PersonalStores stores;
    forEachTableRecord(text, 4, [&stores](const QList<QStringView>& views) {
        QStringList fields;
        for (QStringView field : views)
            fields << field.toString();
        if (fields[3].isEmpty() || fields[2].isEmpty())
            return;
        const QString& kind = fields[0];
        const QString& where = fields[3];
        if (kind == u"path" || kind == u"cache_part") {
            QStringList components = homeRelative(where);
            if (components.isEmpty())
                return;
            (kind == u"path" ? stores.places : stores.cacheParts)
                .push_back(place(std::move(components), {}, fields, true));
        } else if (kind == u"flatpak" && !where.contains(u'/')) {
            stores.places.push_back(place({".var", "app", where, "*"}, "cache", fields));
        } else if (kind == u"snap" && !where.contains(u'/')) {
            stores.places.push_back(place({"snap", where, "*", "*"}, ".cache", fields));
        } else if (kind == u"file" && !where.contains(u'/')) {
            stores.fileNames.push_back({where, fields[2], fields[1]});
        }
    });
    stores.index_ = std::make_shared<const Index>(stores);
    return stores;
}

const PersonalStores& PersonalStores::builtIn() {
    static const PersonalStores stores =
        parse(QString::fromUtf8(reinterpret_cast<const char*>(kPersonalStoresTable),
                                static_cast<qsizetype>(kPersonalStoresTable_SIZE)));
    return stores;
}

std::optional<QStringList> PersonalStores::flatpakPlace(const QStringList& components) {
    const qsizetype n = components.size();
    QString folder;
    qsizetype rest = 0;
    if (n > 1 && components[0] == u".config") {
        folder = QStringLiteral("config");
        rest = 1;
    } else if (n > 2 && components[0] == u".local" && components[1] == u"share") {
        folder = QStringLiteral("data");
        rest = 2;
    } else if (n > 1 && components[0] == u".cache") {
        folder = QStringLiteral("cache");
        rest = 1;
    } else {
        return std::nullopt;
    }
    return QStringList{QStringLiteral(".var"), QStringLiteral("app"), QStringLiteral("*"), folder} +
           components.mid(rest);
}

QStringView PersonalStores::versionStem(QStringView component) {
    // The version: the longest run of digits and dots at the end, which must
    // begin and end with a digit and hold no two dots in a row.
    qsizetype start = component.size();
    while (start > 0 && (component[start - 1].isDigit() || component[start - 1] == u'.') &&
           component[start - 1].unicode() < 128)
        --start;
    const QStringView version = component.sliced(start);
    if (version.isEmpty() || version.front() == u'.' || version.back() == u'.' ||
        version.contains(u".."))
        return {};
    const QStringView stem = component.first(start);
    if (stem.isEmpty() ||
        std::none_of(stem.begin(), stem.end(), [](QChar c) { return c.isLetter(); }))
        return {};
    return stem;
}

struct PersonalStores::Index {
    // How an edge's text compares with a path's component: as it is, case
    // folded, by its version stem, or by its case-folded version stem.
    enum Compare : int { Exact, Folded, Versioned, FoldedVersioned };

    // A component of a place below the node `parent` (0 is the home).
    struct Edge {
        int parent;
        int compare;
        QStringView name;
        bool operator==(const Edge&) const = default;
        friend size_t qHash(const Edge& edge, size_t seed = 0) noexcept {
            return qHashMulti(seed, edge.parent, edge.compare, edge.name);
        }
    };
    struct Node {
        int wildcard = -1;      // the child for "*", which stands for any one name
        int compares = 0;       // a bit for each Compare other than Exact its children use
        std::vector<int> ends;  // the places that end here, in table order
        std::vector<int> below; // the places that end further down, in table order
        QStringList appsBelow;  // their apps, each once, in table order
    };
    // One component of a place as the tree holds it.
    struct Step {
        QString text;
        bool folded = false;    // compared in any letter case
        bool versioned = false; // a trailing version stands for any version
    };

    // Own copies of the rows, and the texts of the tree's edges: the keys
    // below are views into them.
    std::vector<Place> places;
    std::vector<FileName> fileNames;
    std::deque<QString> keys;
    // The file name patterns case-folded: a store's file is one whatever the
    // letter case of its name ("Vault.KDBX", "WALLET.DAT").
    std::vector<QString> foldedPatterns;
    std::vector<Node> nodes{Node{}};
    QHash<Edge, int> children;
    // File name patterns by shape, each with its first row: exact names,
    // suffixes ("*.kdbx") by their text after the "*", and the other globs.
    QHash<QStringView, int> exactNames;
    QHash<QStringView, int> suffixes;
    std::vector<qsizetype> suffixLengths;
    std::vector<int> otherPatterns;

    explicit Index(const PersonalStores& stores)
        : places(stores.places), fileNames(stores.fileNames) {
        for (int row = 0; row < static_cast<int>(places.size()); ++row) {
            const Place& place = places[size_t(row)];
            const auto steps = [&](const QStringList& components, qsizetype from = 0) {
                std::vector<Step> list;
                for (qsizetype i = from; i < components.size(); ++i)
                    list.push_back({components[i], false, place.byPath});
                return list;
            };
            add(row, steps(place.components), 0);
            if (!place.byPath)
                continue;
            if (const auto flatpak = flatpakPlace(place.components))
                add(row, steps(*flatpak), 5);
            const QString& first = place.components[0];
            static const QStringList notAtTop = {".config", ".local", ".cache", ".var", "snap"};
            if (first.contains(u'*') || notAtTop.contains(first))
                continue;
            const QString name = first.startsWith(u'.') ? first.mid(1) : first;
            if (name.isEmpty())
                continue;
            for (const QStringList& folder :
                 {QStringList{".config"}, QStringList{".local", "share"}}) {
                std::vector<Step> list;
                for (const QString& component : folder)
                    list.push_back({component, false, false});
                list.push_back({name, true, true});
                const std::vector<Step> rest = steps(place.components, 1);
                list.insert(list.end(), rest.begin(), rest.end());
                add(row, list, folder.size() + 1);
            }
        }
        for (Node& node : nodes)
            for (int row : node.below)
                if (const QString& app = places[size_t(row)].app; !node.appsBelow.contains(app))
                    node.appsBelow << app;

        foldedPatterns.reserve(fileNames.size());
        for (const FileName& fileName : fileNames)
            foldedPatterns.push_back(fileName.pattern.toCaseFolded());
        for (int row = 0; row < static_cast<int>(fileNames.size()); ++row) {
            const QStringView pattern = foldedPatterns[size_t(row)];
            const qsizetype star = pattern.lastIndexOf(u'*');
            if (star < 0) {
                exactNames.insert(pattern, std::min(row, exactNames.value(pattern, row)));
            } else if (star == 0) {
                const QStringView suffix = pattern.sliced(1);
                suffixes.insert(suffix, std::min(row, suffixes.value(suffix, row)));
                if (std::find(suffixLengths.begin(), suffixLengths.end(), suffix.size()) ==
                    suffixLengths.end())
                    suffixLengths.push_back(suffix.size());
            } else {
                otherPatterns.push_back(row);
            }
        }
    }

    // Adds one form of the place `row`; the nodes of its first `holdsFrom`
    // components hold no store of this form (they are shared by every app).
    void add(int row, const std::vector<Step>& steps, qsizetype holdsFrom) {
        int node = 0;
        for (qsizetype i = 0; i < qsizetype(steps.size()); ++i) {
            if (i >= holdsFrom)
                nodes[size_t(node)].below.push_back(row);
            node = child(node, steps[size_t(i)]);
        }
        nodes[size_t(node)].ends.push_back(row);
    }

    int child(int parent, const Step& step) {
        const bool wildcard = step.text == u"*";
        Edge edge{parent, Exact, {}};
        if (!wildcard) {
            const QStringView stem = step.versioned ? versionStem(step.text) : QStringView();
            if (!stem.isNull())
                edge = {parent, step.folded ? FoldedVersioned : Versioned,
                        key(step.folded ? stem.toString().toCaseFolded() : stem.toString())};
            else
                edge = {parent, step.folded ? Folded : Exact,
                        key(step.folded ? step.text.toCaseFolded() : step.text)};
        }
        const int known = wildcard ? nodes[size_t(parent)].wildcard : children.value(edge, -1);
        if (known > 0)
            return known;
        const int added = static_cast<int>(nodes.size());
        nodes.emplace_back();
        if (wildcard) {
            nodes[size_t(parent)].wildcard = added;
        } else {
            children.insert(edge, added);
            if (edge.compare != Exact)
                nodes[size_t(parent)].compares |= 1 << edge.compare;
        }
        return added;
    }

    // A text kept for the life of the index, for a key to view (a deque
    // never moves what it holds).
    QStringView key(QString text) {
        keys.push_back(std::move(text));
        return keys.back();
    }

    // The tree walked along a path's components.
    struct Walk {
        int owner = INT_MAX;             // the first place the path is or lies in
        QVarLengthArray<int, 8> reached; // the nodes at its depth; none when off the tree
    };

    Walk walk(const QList<QStringView>& inHome) const {
        Walk walk;
        walk.reached.append(0);
        QVarLengthArray<int, 8> next;
        for (QStringView part : inHome) {
            next.clear();
            // Made once a part, and only where a node compares so.
            QString folded;
            QStringView stem;
            bool stemRead = false;
            QString foldedStem;
            const auto follow = [&](int node, int compare, QStringView name) {
                if (const auto found = children.constFind(Edge{node, compare, name});
                    found != children.cend())
                    next.append(*found);
            };
            for (int node : walk.reached) {
                follow(node, Exact, part);
                const Node& at = nodes[size_t(node)];
                if (at.wildcard > 0)
                    next.append(at.wildcard);
                if (at.compares == 0)
                    continue;
                if (at.compares & (1 << Folded)) {
                    if (folded.isNull())
                        folded = part.toString().toCaseFolded();
                    follow(node, Folded, folded);
                }
                if (!(at.compares & (1 << Versioned | 1 << FoldedVersioned)))
                    continue;
                if (!stemRead) {
                    stem = versionStem(part);
                    stemRead = true;
                }
                if (stem.isNull())
                    continue;
                if (at.compares & (1 << Versioned))
                    follow(node, Versioned, stem);
                if (at.compares & (1 << FoldedVersioned)) {
                    if (foldedStem.isNull())
                        foldedStem = stem.toString().toCaseFolded();
                    follow(node, FoldedVersioned, foldedStem);
                }
            }
            walk.reached = next;
            if (walk.reached.isEmpty())
                break;
            for (int node : walk.reached)
                for (int row : nodes[size_t(node)].ends) {
                    const QString& except = places[size_t(row)].except;
                    if (except.isEmpty() || part != except) {
                        walk.owner = std::min(walk.owner, row);
                        break; // the others come later in the table
                    }
                }
        }
        return walk;
    }

    const QString* owner(const Walk& walk) const {
        return walk.owner == INT_MAX ? nullptr : &places[size_t(walk.owner)].app;
    }

    QStringList appsBelow(const QList<QStringView>& inHome, const Walk& walk) const {
        if (inHome.isEmpty() || walk.reached.isEmpty())
            return {};
        if (walk.reached.size() == 1)
            return nodes[size_t(walk.reached[0])].appsBelow;
        // Below a "*" the path reached more than one node: their places in
        // table order.
        std::vector<int> rows;
        for (int node : walk.reached)
            rows.insert(rows.end(), nodes[size_t(node)].below.begin(),
                        nodes[size_t(node)].below.end());
        std::sort(rows.begin(), rows.end());
        QStringList apps;
        for (int row : rows)
            if (const QString& app = places[size_t(row)].app; !apps.contains(app))
                apps << app;
        return apps;
    }

    const QString* fileOwner(QStringView given) const {
        if (given.isNull())
            return nullptr; // a null text starts with no pattern, not even an empty one
        const QString folded = given.toString().toCaseFolded();
        const QStringView name = folded;
        int first = exactNames.value(name, INT_MAX);
        for (qsizetype length : suffixLengths)
            if (length <= name.size())
                first = std::min(first, suffixes.value(name.right(length), INT_MAX));
        for (int row : otherPatterns) {
            if (row > first)
                break;
            if (namePatternMatches(foldedPatterns[size_t(row)], name)) {
                first = row;
                break;
            }
        }
        return first == INT_MAX ? nullptr : &fileNames[size_t(first)].app;
    }
};

PersonalStores::Standing PersonalStores::standing(const QList<QStringView>& inHome,
                                                  QStringView name) const {
    if (!index_)
        return {};
    const Index::Walk walk = index_->walk(inHome);
    const QString* owner = index_->owner(walk);
    return {owner ? owner : index_->fileOwner(name), index_->appsBelow(inHome, walk)};
}

const QString* PersonalStores::storeOwner(const QList<QStringView>& inHome) const {
    return index_ ? index_->owner(index_->walk(inHome)) : nullptr;
}

QStringList PersonalStores::appsBelow(const QList<QStringView>& inHome) const {
    return index_ ? index_->appsBelow(inHome, index_->walk(inHome)) : QStringList();
}

const QString* PersonalStores::fileOwner(QStringView name) const {
    return index_ ? index_->fileOwner(name) : nullptr;
}

} // namespace qm
