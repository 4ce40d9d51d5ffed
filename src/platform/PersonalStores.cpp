#include "platform/PersonalStores.h"

#include <cstddef>

namespace qm {

extern const unsigned char kPersonalStoresTable[];
extern const std::size_t kPersonalStoresTable_SIZE;

namespace {

// "*" in `pattern` matches any text (none too); everything else itself.
bool globMatches(QStringView pattern, QStringView name) {
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return pattern == name;
    const QStringView head = pattern.left(star);
    const QStringView rest = pattern.mid(star + 1);
    if (!name.startsWith(head))
        return false;
    for (qsizetype at = head.size(); at <= name.size(); ++at)
        if (globMatches(rest, name.mid(at)))
            return true;
    return false;
}

bool componentMatches(const QString& want, QStringView part) {
    return want == u"*" || part == want;
}

PersonalStores::Place place(QStringList components, QString except, const QStringList& fields) {
    return {std::move(components), std::move(except), fields[2], fields[1]};
}

QStringList homeRelative(const QString& where) {
    if (!where.startsWith(u"~/"))
        return {};
    return where.mid(2).split(u'/', Qt::SkipEmptyParts);
}

} // namespace

PersonalStores PersonalStores::parse(QStringView text) {
    PersonalStores stores;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields;
        for (QStringView field : line.split(u'\t'))
            fields << field.toString();
        if (fields.size() != 4 || fields[3].isEmpty() || fields[2].isEmpty())
            continue;
        const QString& kind = fields[0];
        const QString& where = fields[3];
        if (kind == u"path" || kind == u"cache_part") {
            QStringList components = homeRelative(where);
            if (components.isEmpty())
                continue;
            (kind == u"path" ? stores.places : stores.cacheParts)
                .push_back(place(std::move(components), {}, fields));
        } else if (kind == u"flatpak" && !where.contains(u'/')) {
            stores.places.push_back(place({".var", "app", where, "*"}, "cache", fields));
        } else if (kind == u"snap" && !where.contains(u'/')) {
            stores.places.push_back(place({"snap", where, "*", "*"}, ".cache", fields));
        } else if (kind == u"file" && !where.contains(u'/')) {
            stores.fileNames.push_back({where, fields[2], fields[1]});
        }
    }
    return stores;
}

const PersonalStores& PersonalStores::builtIn() {
    static const PersonalStores stores =
        parse(QString::fromUtf8(reinterpret_cast<const char*>(kPersonalStoresTable),
                                static_cast<qsizetype>(kPersonalStoresTable_SIZE)));
    return stores;
}

const QString* PersonalStores::storeOwner(const QList<QStringView>& inHome) const {
    for (const Place& store : places) {
        const qsizetype n = store.components.size();
        if (inHome.size() < n)
            continue;
        bool matches = true;
        for (qsizetype i = 0; matches && i < n; ++i)
            matches = componentMatches(store.components[i], inHome[i]);
        if (matches && (store.except.isEmpty() || inHome[n - 1] != store.except))
            return &store.app;
    }
    return nullptr;
}

QStringList PersonalStores::appsBelow(const QList<QStringView>& inHome) const {
    QStringList apps;
    if (inHome.isEmpty())
        return apps;
    for (const Place& store : places) {
        if (inHome.size() >= store.components.size())
            continue;
        bool matches = true;
        for (qsizetype i = 0; matches && i < inHome.size(); ++i)
            matches = componentMatches(store.components[i], inHome[i]);
        if (matches && !apps.contains(store.app))
            apps << store.app;
    }
    return apps;
}

const QString* PersonalStores::fileOwner(QStringView name) const {
    for (const FileName& file : fileNames)
        if (globMatches(file.pattern, name))
            return &file.app;
    return nullptr;
}

} // namespace qm
