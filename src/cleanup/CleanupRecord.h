#pragma once

#include "cleanup/CleanupItem.h"
#include "support/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace qm {

// One entry of the cleanup history: one cleanup run, or one emptying of the
// Trash, with what happened to each item.
struct CleanupRecord {
    // What happened to one item.
    struct Outcome {
        enum class Kind { Done, AlreadyGone, Partly, Failed };

        Kind kind = Kind::Done;
        // What went wrong first (Partly) or why nothing was removed (Failed);
        // empty for the other cases.
        QString message;

        static Outcome done() { return {Kind::Done, {}}; }
        static Outcome alreadyGone() { return {Kind::AlreadyGone, {}}; }
        static Outcome partly(QString message) { return {Kind::Partly, std::move(message)}; }
        static Outcome failed(QString message) { return {Kind::Failed, std::move(message)}; }

        // {"done": {}}, {"partly": {"_0": message}} and so on.
        Json toJson() const;
        // Exactly one of the four case names must be among the keys. Throws qm::Error.
        static Outcome fromJson(const Json& json);

        // The message counts only for Partly and Failed.
        bool operator==(const Outcome& other) const;
    };

    // One item of the cleanup; identified by its itemID.
    struct Entry {
        // The cleaned item's id, or "trash" for an emptied Trash.
        QString itemID;
        QString name;
        QString detail;
        qint64 bytes = 0;
        CleanupItem::Disposal disposal;
        Outcome outcome;

        Json toJson() const;
        // All six keys are required. Throws qm::Error.
        static Entry fromJson(const Json& json);

        bool operator==(const Entry&) const = default;
    };

    QUuid id;
    // When the cleanup finished; stored with whole seconds.
    QDateTime date;
    // In the order their maker gave them.
    QList<Entry> entries;

    // A new record with a fresh id.
    static CleanupRecord make(const QDateTime& date, QList<Entry> entries);

    // Bytes of deleteForGood and runTool entries that were done or partly done.
    qint64 freedBytes() const;
    // Bytes of moveToTrash entries that were done or partly done.
    qint64 trashedBytes() const;

    // {"date": "2025-03-01T09:30:00Z", "entries": [...], "id": "<UPPER-CASE UUID>"}
    Json toJson() const;
    // Throws qm::Error on a missing key, a wrong type, a bad id or date.
    static CleanupRecord fromJson(const Json& json);

    // A list of records, as "history.json" holds them.
    static Json listToJson(const QList<CleanupRecord>& records);
    // One bad record makes the whole list unreadable. Throws qm::Error.
    static QList<CleanupRecord> listFromJson(const Json& json);

    bool operator==(const CleanupRecord&) const = default;
};

} // namespace qm
