/*
 * Turns a cleanup item's disposal into its keyed JSON form and back, and hashes disposals and
 * items so they can key Qt hash containers. toJson chooses the case name by the variant's index,
 * and fromJson casts the stored index back to Kind, so both rely on the same ordering of case
 * names. The two hashes mix every field that the defaulted operator== compares, so equal values
 * hash equal.
 */
#include "cleanup/CleanupItem.h"

#include "support/Error.h"

#include <QHash>

namespace qm {

namespace {

// Listed in the order of Disposal's variant alternatives, since value_.index() and Kind both index
// this table; reordering either side misreads stored JSON.
const char* const kCaseNames[] = {"deleteForGood", "moveToTrash", "runTool", "manual"};

Json stringList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(toUtf8(text));
    return list;
}

[[noreturn]] void mismatch(const QString& message) {
    throw Error(message);
}

} // namespace

Json CleanupItem::Disposal::toJson() const {
    Json values = Json::object();
    if (const RunTool* tool = asRunTool()) {
        values["command"] = toUtf8(tool->command);
        if (tool->arguments)
            values["arguments"] = stringList(*tool->arguments);
    } else if (const Manual* manual = asManual()) {
        values["label"] = toUtf8(manual->label);
        values["reason"] = toUtf8(manual->reason);
    }
    // For example, a MoveToTrash disposal has index 1 and becomes {"moveToTrash": {}}; the first
    // two cases carry no values.
    return keyedCase(kCaseNames[value_.index()], std::move(values));
}

CleanupItem::Disposal CleanupItem::Disposal::fromJson(const Json& json) {
    const KeyedCase stored = readKeyedCase(json, kCaseNames, "A disposal");
    const Json& values = stored.values;
    // The quoted case name, such as “runTool”, names the owner in errors about a missing field.
    const QString owner =
        QStringLiteral("\u201c%1\u201d").arg(QLatin1String(kCaseNames[stored.index]));

    switch (static_cast<Kind>(stored.index)) {
    case Kind::DeleteForGood:
        return deleteForGood();
    case Kind::MoveToTrash:
        return moveToTrash();
    case Kind::RunTool: {
        const QString command = requiredJsonString(values, "command", owner);
        std::optional<QStringList> arguments;
        const auto list = values.find("arguments");
        // A missing or null "arguments" leaves them absent, which stays distinct from an empty
        // list stored as [].
        if (list != values.end() && !list->is_null()) {
            if (!list->is_array())
                mismatch(QStringLiteral("The arguments of “runTool” aren't a list."));
            QStringList texts;
            for (const Json& element : *list) {
                std::optional<QString> text = jsonString(element);
                if (!text)
                    mismatch(QStringLiteral("An argument of “runTool” isn't a text."));
                texts.append(*text);
            }
            arguments = std::move(texts);
        }
        return runTool(command, std::move(arguments));
    }
    case Kind::Manual:
        return manual(requiredJsonString(values, "label", owner),
                      requiredJsonString(values, "reason", owner));
    }
    // Reached only if the index matches no case; it gives the default DeleteForGood.
    return {};
}

size_t qHash(const CleanupItem::Disposal& disposal, size_t seed) noexcept {
    const int kind = static_cast<int>(disposal.kind());
    // Presence is mixed in separately because absent and empty arguments compare unequal but both
    // hash an empty list.
    if (const auto* tool = disposal.asRunTool())
        return qHashMulti(seed, kind, tool->command, tool->arguments.has_value(),
                          tool->arguments.value_or(QStringList()));
    if (const auto* manual = disposal.asManual())
        return qHashMulti(seed, kind, manual->label, manual->reason);
    return qHashMulti(seed, kind);
}

size_t qHash(const CleanupItem& item, size_t seed) noexcept {
    return qHashMulti(
        seed, item.id, item.name, item.detail, item.paths, item.bytes, item.group, item.disposal,
        item.about, item.modifiedDaysAgo.has_value(), item.modifiedDaysAgo.value_or(0),
        item.needsAdmin, item.onlyAfter.value_or(QString()), item.appImage.has_value(),
        item.appImage ? item.appImage->device : 0, item.appImage ? item.appImage->inode : 0);
}

} // namespace qm
