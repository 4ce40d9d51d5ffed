/*
 * Checks TessaryStore, which keeps the settings file, the pending-plan file and the last-plan file
 * in one data folder. Each test gets a fresh temporary directory in which the data folder and its
 * parent do not exist yet, so writes must create both. Every write is expected to leave those
 * folders at 0700 and each file at 0600, and a write that fails must leave no stray file behind.
 * Reads return std::nullopt for a missing file, bad JSON, a missing key or a wrongly typed value,
 * with a few tolerances for settings. Saving std::nullopt removes the pending or last-plan file.
 */
#include "plan/TessaryStore.h"

#include "support/IsoDate.h"
#include "support/Uuid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qm;

namespace {

class TessaryStoreTest : public ::testing::Test {
protected:
    // The data folder doesn't exist yet, and neither does its parent.
    QString folder() const { return temp_.path() + "/share/Quillmoor"; }
    // A new store on every call, always over the same folder, so a value saved by one instance and
    // read by another proves it went through the disk.
    TessaryStore store() const { return TessaryStore(folder()); }

    // Writes raw bytes, creating parent folders as needed, to set up files the store did not write
    // itself; a failed open stops the test through ASSERT_TRUE.
    void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The "<missing>" marker makes a comparison with a missing file fail with a readable value
    // instead of an empty one.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Keeps only the permission bits (07777 drops the file-type bits) and returns 0 when stat
    // fails, so a missing path never matches 0700 or 0600.
    static mode_t mode(const QString& path) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return 0;
        return info.st_mode & 07777;
    }

    // Returns the same value on every call, so two calls compare equal; started is whole UTC
    // seconds, which is exactly what a save and load keep.
    static TessaryStore::PendingPlan pending() {
        TessaryStore::PendingPlan plan;
        plan.runID = "0b5e2c7a-8f1d-4e6b-9a3c-2d4f6e8a0c1e";
        plan.resultKey = QByteArray(32, '\x7f').toBase64();
        plan.placeholders.entries = {{"\u2039you\u203a", "anna"},
                                     {"\u2039file 1\u203a", "a/b.mov"}};
        plan.started = *parseIsoDate(u"2025-03-01T10:20:30Z");
        return plan;
    }

    QTemporaryDir temp_;
};

// ---- writing ----

TEST_F(TessaryStoreTest, WriteMakesTheFolderWithItsParentsPrivate) {
    store().write(QByteArray("{}"), store().settingsFile());
    EXPECT_EQ(contents(store().settingsFile()), "{}");
    EXPECT_EQ(mode(folder()), 0700u);
    // The parent of the data folder is also created with 0700, not just the data folder itself.
    EXPECT_EQ(mode(QFileInfo(folder()).path()), 0700u);
}

TEST_F(TessaryStoreTest, WriteOfNothingLeavesEverythingAlone) {
    // Writing nothing does not even create the folder.
    store().write(std::nullopt, store().settingsFile());
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(TessaryStoreTest, WriteThatFailsLeavesNoTrace) {
    // A folder in the way of the file can't be renamed over.
    const QString blocked = folder() + "/blocked.json";
    // A non-empty directory sits at the target path, so the final rename over it fails.
    QDir().mkpath(blocked + "/inside");
    store().write(QByteArray("new"), blocked);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_TRUE(QFileInfo::exists(blocked + "/inside"));
    // QDir::Hidden is included so that a dot-named leftover would also show up; the folder must
    // hold no files at all.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// Every file is 0600 after each write, also where an older copy was wider.
TEST_F(TessaryStoreTest, EveryFileIsPrivateAfterEachWrite) {
    // The rows' lambdas capture this store by reference and call its save methods directly.
    const TessaryStore files = store();
    struct Row {
        const char* name;
        QString path;
        std::function<void()> write;
    };
    const std::vector<Row> rows = {
        {"settings", files.settingsFile(), [&] { files.saveSettings({}); }},
        {"pending", files.pendingFile(), [&] { files.savePending(pending()); }},
        {"last plan", files.lastPlanFile(),
         [&] {
             // savePlan takes the plan JSON and the set of cleaned IDs.
             files.savePlan(JSONValue::Object{{"a", 1}}, {"x"});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.write();
        EXPECT_EQ(mode(row.path), 0600u);
        // Widens the file to 0666 between writes; the second write must narrow it back to 0600, so
        // the mode is set on every write, not only when the file is created.
        ASSERT_EQ(::chmod(QFile::encodeName(row.path).constData(), 0666), 0);
        row.write();
        EXPECT_EQ(mode(row.path), 0600u);
    }
}

// ---- settings ----

TEST_F(TessaryStoreTest, SettingsRoundTripWithEveryKey) {
    // Every flag is set away from its default, so the round trip shows that each key is written
    // and read back.
    TessaryStore::Saved saved;
    saved.replaceFileNames = false;
    saved.askBeforeEach = true;
    saved.hasSent = true;
    store().saveSettings(saved);
    EXPECT_EQ(store().loadSettings(), saved);

    // An exact comparison of the parsed file shows that these four keys and no others are written,
    // with the device ID as a UTF-8 string.
    const Json written = parseJson(contents(store().settingsFile()));
    EXPECT_EQ(written, (Json{{"deviceID", toUtf8(saved.deviceID)},
                             {"replaceFileNames", false},
                             {"askBeforeEach", true},
                             {"hasSent", true}}));
    // Pretty-printed with sorted keys.
    EXPECT_TRUE(contents(store().settingsFile()).startsWith("{\n  \"askBeforeEach\""));
}

// Each default-constructed Saved makes up a new device ID; the flag defaults match those of a
// fresh state.
TEST_F(TessaryStoreTest, FreshSettingsHaveADistinctLowerCaseDeviceId) {
    const TessaryStore::Saved first;
    const TessaryStore::Saved second;
    EXPECT_TRUE(isUuidText(first.deviceID));
    EXPECT_EQ(first.deviceID, first.deviceID.toLower());
    EXPECT_NE(first.deviceID, second.deviceID);
    EXPECT_TRUE(first.replaceFileNames);
    EXPECT_FALSE(first.askBeforeEach || first.hasSent);
}

// A missing or null flag falls back to its default, and an unknown key such as "other" is ignored,
// but a present flag or device ID of the wrong JSON type makes the whole read fail instead of
// falling back.
TEST_F(TessaryStoreTest, SettingsReadTolerantlyButRefuseWrongTypes) {
    struct Row {
        const char* name;
        QByteArray text;
        bool reads;
        // The defaults in Row equal the fresh-settings defaults, so rows that read with flags left
        // out expect exactly those defaults.
        bool replaceFileNames = true;
        bool askBeforeEach = false;
        bool hasSent = false;
    };
    const std::vector<Row> rows = {
        {"only the device", R"({"deviceID": "my-device"})", true},
        {"nulls count as missing",
         R"({"deviceID": "my-device", "replaceFileNames": null, "hasSent": null})", true},
        {"every flag",
         R"({"deviceID": "my-device", "replaceFileNames": false, "askBeforeEach": true,
             "hasSent": true, "other": [1]})",
         true, false, true, true},
        {"flag as text", R"({"deviceID": "my-device", "replaceFileNames": "false"})", false},
        {"flag as number", R"({"deviceID": "my-device", "hasSent": 1})", false},
        {"device as number", R"({"deviceID": 7})", false},
        {"not an object", R"(["deviceID"])", false},
        {"cut short", R"({"deviceID": "my-de)", false},
        {"empty", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row overwrites the same settings file before reading it.
        put(store().settingsFile(), row.text);
        const std::optional<TessaryStore::Saved> saved = store().loadSettings();
        // ASSERT_EQ ends the whole test at the first row whose read succeeds or fails against
        // expectation.
        ASSERT_EQ(saved.has_value(), row.reads);
        if (!saved)
            continue;
        EXPECT_EQ(saved->deviceID, "my-device");
        EXPECT_EQ(saved->replaceFileNames, row.replaceFileNames);
        EXPECT_EQ(saved->askBeforeEach, row.askBeforeEach);
        EXPECT_EQ(saved->hasSent, row.hasSent);
    }
}

// A file without a deviceID still reads; a new random ID is made on each read and not written
// back, which is why the second read gives a different one.
TEST_F(TessaryStoreTest, SettingsWithoutADeviceGetANewOneOnEachRead) {
    put(store().settingsFile(), R"({"hasSent": true})");
    const std::optional<TessaryStore::Saved> first = store().loadSettings();
    const std::optional<TessaryStore::Saved> second = store().loadSettings();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->hasSent);
    EXPECT_TRUE(isUuidText(first->deviceID));
    EXPECT_NE(first->deviceID, second->deviceID);
}

// A missing file reads as no settings, not as fresh defaults.
TEST_F(TessaryStoreTest, MissingSettingsReadAsNothing) {
    EXPECT_EQ(store().loadSettings(), std::nullopt);
}

// ---- the plan being written ----

TEST_F(TessaryStoreTest, PendingPlanRoundTrips) {
    // started is written as an ISO string ending in Z, and placeholders are written in the form
    // produced by their own toJson().
    store().savePending(pending());
    EXPECT_EQ(store().loadPending(), pending());
    const Json written = parseJson(contents(store().pendingFile()));
    EXPECT_EQ(written["started"], "2025-03-01T10:20:30Z");
    EXPECT_EQ(written["placeholders"], pending().placeholders.toJson());
}

TEST_F(TessaryStoreTest, PendingPlanStartIsStoredInUtcWholeSeconds) {
    TessaryStore::PendingPlan plan = pending();
    // 12:20:30.456 at UTC+2 is written as 10:20:30Z with the milliseconds dropped, and it reads
    // back equal to the whole-second time in pending().
    plan.started = QDateTime(QDate(2025, 3, 1), QTime(12, 20, 30, 456), QTimeZone(7200));
    store().savePending(plan);
    EXPECT_EQ(parseJson(contents(store().pendingFile()))["started"], "2025-03-01T10:20:30Z");
    const std::optional<TessaryStore::PendingPlan> read = store().loadPending();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->started, pending().started);
}

// Every row spoils one field of the same good file; a null runID, a start time with a fraction of
// a second, or a placeholder entry without "original" each refuse the whole plan.
TEST_F(TessaryStoreTest, PendingPlanNeedsEveryKey) {
    store().savePending(pending());
    const Json whole = parseJson(contents(store().pendingFile()));
    struct Row {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    const std::vector<Row> rows = {
        {"no run", [](Json& json) { json.erase("runID"); }},
        {"no key", [](Json& json) { json.erase("resultKey"); }},
        {"no placeholders", [](Json& json) { json.erase("placeholders"); }},
        {"no start", [](Json& json) { json.erase("started"); }},
        {"run as null", [](Json& json) { json["runID"] = nullptr; }},
        {"start not a date", [](Json& json) { json["started"] = "yesterday"; }},
        {"start with a fraction", [](Json& json) { json["started"] = "2025-03-01T10:20:30.5Z"; }},
        {"entry without original",
         [](Json& json) { json["placeholders"]["entries"][0].erase("original"); }},
        {"not an object", [](Json& json) { json = Json::array({json}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Json spoiled = whole;
        row.spoil(spoiled);
        // jsonBytes turns the spoiled JSON back into file text for the store to read.
        put(store().pendingFile(), jsonBytes(spoiled));
        EXPECT_EQ(store().loadPending(), std::nullopt);
        // A failed read leaves the file for the next start.
        EXPECT_TRUE(QFileInfo::exists(store().pendingFile()));
    }
}

// With no file yet, saving nothing neither creates the folder nor fails; once a file exists,
// saving nothing deletes it.
TEST_F(TessaryStoreTest, PendingPlanIsRemovedForNothing) {
    store().savePending(std::nullopt); // no file yet: nothing happens
    EXPECT_FALSE(QFileInfo::exists(folder()));
    store().savePending(pending());
    store().savePending(std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(store().pendingFile()));
    EXPECT_EQ(store().loadPending(), std::nullopt);
}

// ---- the last plan ----

TEST_F(TessaryStoreTest, LastPlanIsCompactWithSortedIdsAndBase64Plan) {
    // The plan mixes an integer, a fraction and a null inside an array, so the round trip covers
    // each of these JSON kinds.
    const JSONValue plan = JSONValue::Object{{"summary", "Under ~/Library/Caches"},
                                             {"actions", JSONValue::Array{1, 2.5, nullptr}}};
    // U+1F600 sorts after U+FF5E by code point, before it in UTF-16.
    store().savePlan(plan, {"b", "a", "c", "\U0001F600", "\uFF5E"});

    // The whole file is compact on one line; cleaned IDs are written sorted by code point, and
    // suggestions holds base64 of the plan's compact JSON.
    const QByteArray text = contents(store().lastPlanFile());
    EXPECT_FALSE(text.contains('\n'));
    const Json written = parseJson(text);
    EXPECT_EQ(written["cleaned"], (Json{"a", "b", "c", toUtf8("\uFF5E"), toUtf8("\U0001F600")}));
    const QByteArray suggestions = QByteArray::fromBase64(
        QByteArray::fromStdString(written["suggestions"].get<std::string>()));
    // The decoded plan has its keys sorted ("actions" before "summary"), even though "summary" was
    // given first.
    EXPECT_EQ(suggestions, R"({"actions":[1,2.5,null],"summary":"Under ~/Library/Caches"})");

    // Loading returns the plan as a value equal to the one saved, and the cleaned IDs as a set.
    const std::optional<TessaryStore::StoredPlan> stored = store().loadPlan();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->plan, plan);
    EXPECT_EQ(stored->cleaned, (QSet<QString>{"a", "b", "c", "\U0001F600", "\uFF5E"}));
}

// A plan need not be an object or array; a bare string round-trips, and an empty cleaned list
// reads as an empty set.
TEST_F(TessaryStoreTest, LastPlanMayBeAScalar) {
    const JSONValue text("just text");
    store().savePlan(text, {});
    const std::optional<TessaryStore::StoredPlan> stored = store().loadPlan();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->plan, text);
    EXPECT_TRUE(stored->cleaned.isEmpty());
}

// Saving no plan deletes the file even when cleaned IDs are passed.
TEST_F(TessaryStoreTest, LastPlanIsRemovedForNoPlan) {
    store().savePlan(JSONValue::Object{}, {"a"});
    ASSERT_TRUE(store().loadPlan());
    store().savePlan(std::nullopt, {"a"});
    EXPECT_FALSE(QFileInfo::exists(store().lastPlanFile()));
    EXPECT_FALSE(store().loadPlan());
}

// Each row breaks one part of an otherwise good file: non-base64 text (including non-ASCII
// letters), decoded bytes that are not JSON, a missing key, a cleaned value that is not a list, a
// single non-string ID, text cut short, or a top level that is not an object.
TEST_F(TessaryStoreTest, UnreadableLastPlanGivesNothing) {
    const QByteArray plan = QByteArray(R"({"a":1})").toBase64();
    struct Row {
        const char* name;
        QByteArray text;
    };
    const std::vector<Row> rows = {
        {"suggestions not base64", R"({"suggestions": "not*base64", "cleaned": []})"},
        {"suggestions not ASCII",
         "{\"suggestions\": \"\u00e9\u00e9\u00e9\u00e9\", \"cleaned\": []}"},
        {"bytes not JSON",
         R"({"suggestions": ")" + QByteArray("{not json").toBase64() + R"(", "cleaned": []})"},
        {"no suggestions", R"({"cleaned": []})"},
        {"no cleaned", R"({"suggestions": ")" + plan + R"("})"},
        {"cleaned not a list", R"({"suggestions": ")" + plan + R"(", "cleaned": "a"})"},
        {"cleaned id a number", R"({"suggestions": ")" + plan + R"(", "cleaned": ["a", 1]})"},
        {"cut short", R"({"suggestions": ")" + plan},
        {"not an object", "[]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(store().lastPlanFile(), row.text);
        EXPECT_FALSE(store().loadPlan());
    }
    // The same file with a readable plan does read: the rows spoil only one thing.
    put(store().lastPlanFile(), R"({"suggestions": ")" + plan + R"(", "cleaned": ["a"]})");
    // The control case: the same shape with a good plan and string IDs does read, so each row
    // above fails for its one defect.
    EXPECT_TRUE(store().loadPlan());
}

// A missing file reads as nothing for both the last plan and the pending plan.
TEST_F(TessaryStoreTest, MissingFilesReadAsNothing) {
    EXPECT_FALSE(store().loadPlan());
    EXPECT_FALSE(store().loadPending());
}

} // namespace
