#include "plan/Placeholders.h"

#include "support/Error.h"

namespace qm {

QString Placeholders::restore(const QString& text) const {
    if (!text.contains(u'\u2039'))
        return text;
    QString restored = text;
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (restored.contains(entry->placeholder))
            restored.replace(entry->placeholder, entry->original);
    }
    return restored;
}

Json Placeholders::toJson() const {
    Json list = Json::array();
    for (const Entry& entry : entries)
        list.push_back(
            {{"placeholder", toUtf8(entry.placeholder)}, {"original", toUtf8(entry.original)}});
    return {{"entries", std::move(list)}};
}

Placeholders Placeholders::fromJson(const Json& json) {
    const QString owner = QStringLiteral("the placeholders");
    if (!json.is_object())
        throw Error(QStringLiteral("The placeholders aren't an object."));
    const Json& list = requiredJsonKey(json, "entries", owner);
    if (!list.is_array())
        throw Error(
            QStringLiteral("The value \u201centries\u201d of the placeholders isn't a list."));
    Placeholders placeholders;
    for (const Json& entry : list) {
        if (!entry.is_object())
            throw Error(QStringLiteral("A placeholder entry isn't an object."));
        const QString entryOwner = QStringLiteral("a placeholder entry");
        placeholders.entries.append({requiredJsonString(entry, "placeholder", entryOwner),
                                     requiredJsonString(entry, "original", entryOwner)});
    }
    return placeholders;
}

} // namespace qm
