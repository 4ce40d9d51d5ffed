/*
 * Checks how a CleanupRecord totals the bytes its entries removed, and how records and whole
 * histories are written to and read from JSON. The freed total counts deletions and tool runs that
 * ended done or partly. The trashed total counts trash moves that ended done or partly, and both
 * totals stop at INT64_MAX. The written form drops fractions of a second, writes the id in upper
 * case and keys each outcome and disposal by its kind. Reading accepts lower-case ids, zone
 * offsets and unknown keys, but the whole history is refused when any one record or entry is
 * malformed.
 */
#include "cleanup/CleanupRecord.h"

#include "support/Error.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qm;

namespace {

using Disposal = CleanupItem::Disposal;
using Entry = CleanupRecord::Entry;
using Outcome = CleanupRecord::Outcome;

// Builds an entry whose name follows from the id and whose detail is always "~/x", so only the id,
// bytes, disposal and outcome vary between entries.
Entry makeEntry(const char* id, qint64 bytes, Disposal disposal, Outcome outcome) {
    return Entry{QString::fromUtf8(id),
                 u"Name of "_qs + QString::fromUtf8(id),
                 u"~/x"_qs,
                 bytes,
                 std::move(disposal),
                 std::move(outcome)};
}

// Dates here are UTC so the expected JSON ends in "Z" whatever the local zone; ms defaults to 0
// for whole-second dates.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

// One-line, unindented text keeps the expected JSON strings comparable character for character;
// the false argument selects that form, as the expected strings show.
std::string compact(const Json& json) {
    return jsonBytes(json, false).toStdString();
}

// Traced: freed is 5 (a, deleted, done) plus 7 (b, tool run, partly), giving 12; trashed is 11 (c,
// done) plus 23 (g, partly), giving 34. A failed move (d), a manual step even when done (e) and an
// item already gone (f) add nothing.
TEST(CleanupRecordTotals, CountOnlyWhatWasRemoved) {
    CleanupRecord record = CleanupRecord::make(
        utc(2025, 3, 1, 9, 30, 0),
        {makeEntry("a", 5, Disposal::deleteForGood(), Outcome::done()),
         makeEntry("b", 7, Disposal::runTool(u"x"_qs), Outcome::partly(u"in use"_qs)),
         makeEntry("c", 11, Disposal::moveToTrash(), Outcome::done()),
         makeEntry("d", 13, Disposal::moveToTrash(), Outcome::failed(u"denied"_qs)),
         makeEntry("e", 17, Disposal::manual(u"Leave alone"_qs, u"why"_qs), Outcome::done()),
         makeEntry("f", 19, Disposal::deleteForGood(), Outcome::alreadyGone()),
         makeEntry("g", 23, Disposal::moveToTrash(), Outcome::partly(u"some"_qs))});
    EXPECT_EQ(record.freedBytes(), 12);
    EXPECT_EQ(record.trashedBytes(), 34);

    // An empty entry list gives 0 for both totals rather than an error.
    record.entries.clear();
    EXPECT_EQ(record.freedBytes(), 0);
    EXPECT_EQ(record.trashedBytes(), 0);
}

// Unchecked sums would be INT64_MAX + 1 for freed and INT64_MAX + INT64_MAX for trashed; both must
// stop at INT64_MAX instead of wrapping negative.
TEST(CleanupRecordTotals, SaturateInsteadOfWrapping) {
    const CleanupRecord record = CleanupRecord::make(
        utc(2025, 3, 1, 9, 30, 0),
        {makeEntry("a", INT64_MAX, Disposal::deleteForGood(), Outcome::done()),
         makeEntry("b", 1, Disposal::runTool(u"x"_qs), Outcome::done()),
         makeEntry("c", INT64_MAX, Disposal::moveToTrash(), Outcome::done()),
         makeEntry("d", INT64_MAX, Disposal::moveToTrash(), Outcome::partly(u"some"_qs))});
    EXPECT_EQ(record.freedBytes(), INT64_MAX);
    EXPECT_EQ(record.trashedBytes(), INT64_MAX);
}

TEST(CleanupRecordForm, WritesUpperCaseIdWholeSecondsAndKeyedOutcomes) {
    CleanupRecord record;
    // The id is given in lower case and must be written in upper case; the 750 ms on the date must
    // vanish, leaving 09:30:00Z.
    record.id = QUuid::fromString(u"0f8e4a2c-1b3d-4c5e-9f60-a1b2c3d4e5f6");
    record.date = utc(2025, 3, 1, 9, 30, 0, 750);
    // The large byte count must appear in the output with every digit intact, and a zero-byte
    // manual entry is still written in full.
    record.entries = {makeEntry("known:/a", 9007199254740993, Disposal::deleteForGood(),
                                Outcome::partly(u"first error"_qs)),
                      makeEntry("trash", 0, Disposal::manual(u"Empty Trash"_qs, u"r"_qs),
                                Outcome::alreadyGone())};
    // Keys come out in a fixed order, and each outcome or disposal is an object with one key
    // naming its kind: a message sits under "_0", manual keeps label and reason, and a kind
    // without fields is an empty object.
    EXPECT_EQ(
        compact(record.toJson()),
        R"({"date":"2025-03-01T09:30:00Z","entries":[)"
        R"({"bytes":9007199254740993,"detail":"~/x","disposal":{"deleteForGood":{}},)"
        R"("itemID":"known:/a","name":"Name of known:/a","outcome":{"partly":{"_0":"first error"}}},)"
        R"({"bytes":0,"detail":"~/x","disposal":{"manual":{"label":"Empty Trash","reason":"r"}},)"
        R"("itemID":"trash","name":"Name of trash","outcome":{"alreadyGone":{}}}],)"
        R"("id":"0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F6"})");
    // Checks the outcome form on its own: failed carries its message, done carries none.
    EXPECT_EQ(compact(Outcome::failed(u"no"_qs).toJson()), R"({"failed":{"_0":"no"}})");
    EXPECT_EQ(compact(Outcome::done().toJson()), R"({"done":{}})");
}

// Dates are cut to whole seconds, not rounded: 23:59:59.999 must read back as 23:59:59, where
// rounding would have moved it to the next day.
TEST(CleanupRecordForm, HistoryRoundTripsWithWholeSeconds) {
    const QList<CleanupRecord> history{
        CleanupRecord::make(utc(2025, 3, 2, 23, 59, 59, 999),
                            {makeEntry("ai:1", 1, Disposal::runTool(u"t"_qs, QStringList{u"a"_qs}),
                                       Outcome::failed(u"é \U0001F600"_qs)),
                             makeEntry("large:/b", 2, Disposal::moveToTrash(), Outcome::done())}),
        CleanupRecord::make(utc(2025, 3, 1, 9, 30, 0), {})};

    // The round trip goes through real bytes with the default jsonBytes form, so the non-ASCII
    // failure message and the tool's argument list pass through text encoding and back.
    const QByteArray bytes = jsonBytes(CleanupRecord::listToJson(history));
    const QList<CleanupRecord> read = CleanupRecord::listFromJson(parseJson(bytes));

    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].id, history[0].id);
    EXPECT_EQ(read[0].date, utc(2025, 3, 2, 23, 59, 59));
    EXPECT_EQ(read[0].entries, history[0].entries);
    // The second record already had a whole-second date and no entries, so the entire record must
    // compare equal, id and date included.
    EXPECT_EQ(read[1], history[1]);
}

// 11:30 at +02:00 must read as 09:30 UTC, and the unknown "extra" key is ignored rather than
// refused.
TEST(CleanupRecordForm, ReadsLowerCaseIdsAndZoneOffsets) {
    const CleanupRecord record = CleanupRecord::fromJson(parseJson(QByteArray(
        R"({"id":"0f8e4a2c-1b3d-4c5e-9f60-a1b2c3d4e5f6","date":"2025-03-01T11:30:00+02:00",)"
        R"("entries":[],"extra":true})")));
    EXPECT_EQ(record.id, QUuid::fromString(u"0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F6"));
    EXPECT_EQ(record.date, utc(2025, 3, 1, 9, 30, 0));
}

TEST(CleanupRecordForm, ReadsTheNilId) {
    // A valid UUID; refusing it would throw away the whole history.
    const CleanupRecord record = CleanupRecord::fromJson(parseJson(
        QByteArray(R"({"id":"00000000-0000-0000-0000-000000000000","date":"2025-03-01T09:30:00Z",)"
                   R"("entries":[]})")));
    EXPECT_TRUE(record.id.isNull());
}

// A history of one good record and one record with `entry` as its only entry.
QByteArray historyWithEntry(const std::string& entry, const char* date = "2025-03-01T09:30:00Z",
                            const char* id = "0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F6") {
    // The first record is sound, so a failure of the list can only come from the second; the
    // fixture test below shows the same list reads when the entry is sound.
    const std::string good =
        R"({"id":"11111111-2222-4333-8444-555555555555","date":"2025-03-02T09:30:00Z","entries":[]})";
    return QByteArray::fromStdString("[" + good + R"(,{"id":")" + id + R"(","date":")" + date +
                                     R"(","entries":[)" + entry + "]}]");
}

// Gives an entry that differs from a sound one only in the outcome, or in the raw JSON text used
// for bytes.
std::string entryWith(const std::string& outcome, const std::string& bytes = "5") {
    return R"({"itemID":"a","name":"n","detail":"d","bytes":)" + bytes +
           R"(,"disposal":{"moveToTrash":{}},"outcome":)" + outcome + "}";
}

// name becomes each case's test name through the generator at the end of the instantiation, so it
// must be a unique identifier.
struct BadHistory {
    const char* name;
    QByteArray bytes;
};

class UnreadableHistory : public testing::TestWithParam<BadHistory> {};

// Each case must throw Error for the whole list: the sound first record is never returned on its
// own.
TEST_P(UnreadableHistory, FailsWhole) {
    EXPECT_THROW(CleanupRecord::listFromJson(parseJson(GetParam().bytes)), Error);
}

// Each row breaks one rule. The outcome must have exactly one known key, partly and failed need a
// text message under "_0", and bytes must be a whole JSON number. Every entry field must be
// present with exactly one disposal. The date needs whole seconds and a zone, the id must parse as
// a UUID, every record needs an entries list, and the top must be an array.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableHistory,
    testing::Values(
        BadHistory{"DoneAndFailed",
                   historyWithEntry(entryWith(R"({"done":{},"failed":{"_0":"x"}})"))},
        BadHistory{"NoOutcomeKey", historyWithEntry(entryWith(R"({"finished":{}})"))},
        BadHistory{"PartlyWithoutMessage", historyWithEntry(entryWith(R"({"partly":{}})"))},
        BadHistory{"MessageNotText", historyWithEntry(entryWith(R"({"failed":{"_0":1}})"))},
        BadHistory{"BytesAsText", historyWithEntry(entryWith(R"({"done":{}})", R"("5")"))},
        BadHistory{"BytesWithFraction", historyWithEntry(entryWith(R"({"done":{}})", "5.5"))},
        BadHistory{
            "MissingItemID",
            historyWithEntry(
                R"({"name":"n","detail":"d","bytes":1,"disposal":{"moveToTrash":{}},"outcome":{"done":{}}})")},
        BadHistory{
            "MissingDetail",
            historyWithEntry(
                R"({"itemID":"a","name":"n","bytes":1,"disposal":{"moveToTrash":{}},"outcome":{"done":{}}})")},
        BadHistory{
            "MissingDisposal",
            historyWithEntry(
                R"({"itemID":"a","name":"n","detail":"d","bytes":1,"outcome":{"done":{}}})")},
        BadHistory{
            "TwoDisposals",
            historyWithEntry(
                R"({"itemID":"a","name":"n","detail":"d","bytes":1,"disposal":{"moveToTrash":{},"deleteForGood":{}},"outcome":{"done":{}}})")},
        BadHistory{"FractionalSeconds",
                   historyWithEntry(entryWith(R"({"done":{}})"), "2025-03-01T09:30:00.5Z")},
        BadHistory{"DateWithoutZone",
                   historyWithEntry(entryWith(R"({"done":{}})"), "2025-03-01T09:30:00")},
        BadHistory{"IdNotAUuid", historyWithEntry(entryWith(R"({"done":{}})"),
                                                  "2025-03-01T09:30:00Z", "not-a-uuid")},
        BadHistory{
            "RecordWithoutEntries",
            R"([{"id":"0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F6","date":"2025-03-01T09:30:00Z"}])"},
        BadHistory{"NotAList", R"({"history":[]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CleanupRecordForm, TheBadHistoryFixtureIsOtherwiseGood) {
    // Guards the table above: the same history with a sound entry reads.
    const QList<CleanupRecord> read =
        CleanupRecord::listFromJson(parseJson(historyWithEntry(entryWith(R"({"done":{}})"))));
    ASSERT_EQ(read.size(), 2);
    // The second record is the one built from the entry; its 5 bytes, moved to trash and done,
    // count as trashed.
    EXPECT_EQ(read[1].entries.value(0).outcome, Outcome::done());
    EXPECT_EQ(read[1].trashedBytes(), 5);
}

} // namespace
