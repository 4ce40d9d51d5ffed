#include "cleanup/CleanupRecord.h"

#include "support/Error.h"
#include "support/IsoDate.h"
#include "support/Saturating.h"
#include "support/Uuid.h"

namespace qm {

namespace {

using Kind = CleanupRecord::Outcome::Kind;

const char* const kOutcomeNames[] = {"done", "alreadyGone", "partly", "failed"};

[[noreturn]] void unreadable(const QString& message) {
    throw Error(message);
}

const Json& requiredKey(const Json& object, const char* key, const char* owner) {
    const auto found = object.find(key);
    if (found == object.end())
        unreadable(QStringLiteral("The value “%1” of %2 is missing.")
                       .arg(QLatin1String(key), QLatin1String(owner)));
    return *found;
}

QString requiredString(const Json& object, const char* key, const char* owner) {
    std::optional<QString> text = jsonString(requiredKey(object, key, owner));
    if (!text)
        unreadable(QStringLiteral("The value “%1” of %2 isn't a text.")
                       .arg(QLatin1String(key), QLatin1String(owner)));
    return *text;
}

void requireObject(const Json& json, const char* what) {
    if (!json.is_object())
        unreadable(QStringLiteral("%1 isn't an object.").arg(QLatin1String(what)));
}

bool counts(Kind kind) {
    return kind == Kind::Done || kind == Kind::Partly;
}

} // namespace

Json CleanupRecord::Outcome::toJson() const {
    Json values = Json::object();
    if (kind == Kind::Partly || kind == Kind::Failed)
        values["_0"] = toUtf8(message);
    Json object = Json::object();
    object[kOutcomeNames[static_cast<int>(kind)]] = std::move(values);
    return object;
}

CleanupRecord::Outcome CleanupRecord::Outcome::fromJson(const Json& json) {
    requireObject(json, "An outcome");
    int found = -1;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (json.contains(kOutcomeNames[i])) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        unreadable(QStringLiteral("Invalid number of keys found, expected one."));
    const char* caseName = kOutcomeNames[found];
    const Json& values = json.at(caseName);
    if (!values.is_object())
        unreadable(
            QStringLiteral("The value of “%1” isn't an object.").arg(QLatin1String(caseName)));
    const Kind kind = static_cast<Kind>(found);
    if (kind == Kind::Partly || kind == Kind::Failed)
        return {kind, requiredString(values, "_0", caseName)};
    return {kind, {}};
}

bool CleanupRecord::Outcome::operator==(const Outcome& other) const {
    if (kind != other.kind)
        return false;
    return (kind != Kind::Partly && kind != Kind::Failed) || message == other.message;
}

Json CleanupRecord::Entry::toJson() const {
    return Json{
        {"bytes", bytes},           {"detail", toUtf8(detail)}, {"disposal", disposal.toJson()},
        {"itemID", toUtf8(itemID)}, {"name", toUtf8(name)},     {"outcome", outcome.toJson()}};
}

CleanupRecord::Entry CleanupRecord::Entry::fromJson(const Json& json) {
    requireObject(json, "An entry");
    Entry entry;
    entry.itemID = requiredString(json, "itemID", "an entry");
    entry.name = requiredString(json, "name", "an entry");
    entry.detail = requiredString(json, "detail", "an entry");
    const std::optional<qint64> bytes = jsonInteger(requiredKey(json, "bytes", "an entry"));
    if (!bytes)
        unreadable(QStringLiteral("The value “bytes” of an entry isn't a whole number."));
    entry.bytes = *bytes;
    entry.disposal = CleanupItem::Disposal::fromJson(requiredKey(json, "disposal", "an entry"));
    entry.outcome = Outcome::fromJson(requiredKey(json, "outcome", "an entry"));
    return entry;
}

CleanupRecord CleanupRecord::make(const QDateTime& date, QList<Entry> entries) {
    return {QUuid::createUuid(), date, std::move(entries)};
}

qint64 CleanupRecord::freedBytes() const {
    qint64 total = 0;
    for (const Entry& entry : entries) {
        const auto kind = entry.disposal.kind();
        if ((kind == CleanupItem::Disposal::Kind::DeleteForGood ||
             kind == CleanupItem::Disposal::Kind::RunTool) &&
            counts(entry.outcome.kind))
            total = saturatingAdd(total, entry.bytes);
    }
    return total;
}

qint64 CleanupRecord::trashedBytes() const {
    qint64 total = 0;
    for (const Entry& entry : entries) {
        if (entry.disposal.kind() == CleanupItem::Disposal::Kind::MoveToTrash &&
            counts(entry.outcome.kind))
            total = saturatingAdd(total, entry.bytes);
    }
    return total;
}

Json CleanupRecord::toJson() const {
    Json list = Json::array();
    for (const Entry& entry : entries)
        list.push_back(entry.toJson());
    return Json{{"date", toUtf8(isoDateText(date))},
                {"entries", std::move(list)},
                {"id", toUtf8(id.toString(QUuid::WithoutBraces).toUpper())}};
}

CleanupRecord CleanupRecord::fromJson(const Json& json) {
    requireObject(json, "A record");
    CleanupRecord record;
    const QString id = requiredString(json, "id", "a record");
    if (!isUuidText(id))
        unreadable(QStringLiteral("The id “%1” of a record isn't a UUID.").arg(id));
    record.id = QUuid::fromString(id);
    const QString date = requiredString(json, "date", "a record");
    const std::optional<QDateTime> parsed = parseIsoDate(date);
    if (!parsed)
        unreadable(QStringLiteral("The date “%1” of a record isn't an ISO-8601 date.").arg(date));
    record.date = *parsed;
    const Json& entries = requiredKey(json, "entries", "a record");
    if (!entries.is_array())
        unreadable(QStringLiteral("The entries of a record aren't a list."));
    for (const Json& entry : entries)
        record.entries.append(Entry::fromJson(entry));
    return record;
}

Json CleanupRecord::listToJson(const QList<CleanupRecord>& records) {
    Json list = Json::array();
    for (const CleanupRecord& record : records)
        list.push_back(record.toJson());
    return list;
}

QList<CleanupRecord> CleanupRecord::listFromJson(const Json& json) {
    if (!json.is_array())
        unreadable(QStringLiteral("The history isn't a list."));
    QList<CleanupRecord> records;
    for (const Json& record : json)
        records.append(fromJson(record));
    return records;
}

} // namespace qm
