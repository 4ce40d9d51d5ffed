/*
 * Writes cleanup records to JSON and reads them back, and sums the bytes a record freed or sent to
 * the Trash. Each outcome is stored as a keyed case whose name comes from a table in enum order,
 * with its message under "_0" only for Partly and Failed. Reading goes from the record down to
 * each entry and its outcome. Every missing key, wrong type, bad id or bad date throws qm::Error
 * through one helper, so a single bad entry stops the whole read.
 */
#include "cleanup/CleanupRecord.h"

#include "support/Error.h"
#include "support/IsoDate.h"
#include "support/Saturating.h"
#include "support/Uuid.h"

namespace qm {

namespace {

using Kind = CleanupRecord::Outcome::Kind;

// Indexed by Outcome::Kind's value, so this order must match the enum's: Done 0, AlreadyGone 1,
// Partly 2, Failed 3. Reordering either side changes what stored histories read as.
const char* const kOutcomeNames[] = {"done", "alreadyGone", "partly", "failed"};

[[noreturn]] void unreadable(const QString& message) {
    throw Error(message);
}

void requireObject(const Json& json, const char* what) {
    if (!json.is_object())
        unreadable(QStringLiteral("%1 isn't an object.").arg(QLatin1String(what)));
}

// Only Done and Partly entries add to the freed and trashed totals. AlreadyGone and Failed entries
// add nothing, although they still carry bytes.
bool counts(Kind kind) {
    return kind == Kind::Done || kind == Kind::Partly;
}

} // namespace

Json CleanupRecord::Outcome::toJson() const {
    Json values = Json::object();
    if (kind == Kind::Partly || kind == Kind::Failed)
        values["_0"] = toUtf8(message);
    // A Partly outcome with message m takes the name at index 2, "partly", holding m under "_0". A
    // Done outcome takes "done" with an empty object.
    return keyedCase(kOutcomeNames[static_cast<int>(kind)], std::move(values));
}

CleanupRecord::Outcome CleanupRecord::Outcome::fromJson(const Json& json) {
    const KeyedCase stored = readKeyedCase(json, kOutcomeNames, "An outcome");
    // The index of the case name found in kOutcomeNames maps straight back to the enum by the same
    // ordering.
    const Kind kind = static_cast<Kind>(stored.index);
    if (kind == Kind::Partly || kind == Kind::Failed)
        return {
            kind,
            requiredJsonString(
                stored.values, "_0",
                QStringLiteral("\u201c%1\u201d").arg(QLatin1String(kOutcomeNames[stored.index])))};
    return {kind, {}};
}

bool CleanupRecord::Outcome::operator==(const Outcome& other) const {
    if (kind != other.kind)
        return false;
    // Messages of the other kinds are ignored, so a Done carrying stray text still equals a plain
    // Done.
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
    entry.itemID = requiredJsonString(json, "itemID", QStringLiteral("an entry"));
    entry.name = requiredJsonString(json, "name", QStringLiteral("an entry"));
    entry.detail = requiredJsonString(json, "detail", QStringLiteral("an entry"));
    // The key must be present and its value a whole number. A missing key fails in
    // requiredJsonKey, and a value that isn't a whole number fails here with its own message.
    const std::optional<qint64> bytes =
        jsonInteger(requiredJsonKey(json, "bytes", QStringLiteral("an entry")));
    if (!bytes)
        unreadable(QStringLiteral("The value “bytes” of an entry isn't a whole number."));
    entry.bytes = *bytes;
    entry.disposal = CleanupItem::Disposal::fromJson(
        requiredJsonKey(json, "disposal", QStringLiteral("an entry")));
    entry.outcome = Outcome::fromJson(requiredJsonKey(json, "outcome", QStringLiteral("an entry")));
    return entry;
}

CleanupRecord CleanupRecord::make(const QDateTime& date, QList<Entry> entries) {
    // Only the id is made here. QUuid::createUuid gives a random id, so two records made with the
    // same date still differ.
    return {QUuid::createUuid(), date, std::move(entries)};
}

qint64 CleanupRecord::freedBytes() const {
    qint64 total = 0;
    for (const Entry& entry : entries) {
        const auto kind = entry.disposal.kind();
        // Take 100 bytes DeleteForGood Done, 50 RunTool Partly, 30 MoveToTrash Done and 20
        // DeleteForGood Failed. They give freedBytes 150 and trashedBytes 30. saturatingAdd stops
        // the total at the qint64 limit instead of letting it wrap.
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
    const QString id = requiredJsonString(json, "id", QStringLiteral("a record"));
    // isUuidText is checked first, so text that QUuid::fromString would turn into a null id is
    // refused instead.
    if (!isUuidText(id))
        unreadable(QStringLiteral("The id “%1” of a record isn't a UUID.").arg(id));
    record.id = QUuid::fromString(id);
    const QString date = requiredJsonString(json, "date", QStringLiteral("a record"));
    const std::optional<QDateTime> parsed = parseIsoDate(date);
    if (!parsed)
        unreadable(QStringLiteral("The date “%1” of a record isn't an ISO-8601 date.").arg(date));
    record.date = *parsed;
    const Json& entries = requiredJsonKey(json, "entries", QStringLiteral("a record"));
    if (!entries.is_array())
        unreadable(QStringLiteral("The entries of a record aren't a list."));
    // Entries are read in their stored order, so a record read back equals the one written.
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
