/*
 * Tests the plan settings and a plan left being written when the model starts. SettingsFixture
 * points the model at a local PlanServer that records its requests, and it fixes the clock.
 * TessaryStore writes the settings file and the pending-plan file in the data folder before
 * model().start() reads them. Tests then check the tessary state, the requests the server saw and
 * which files remain.
 */
#include "PlanFixture.h"
#include "PlanServer.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct SettingsFixture : ModelFixture {
    PlanServer server;
    TessaryStore store{dataFolder};

    SettingsFixture() {
        EXPECT_TRUE(server.listen());
        environment.planServer = server.baseURL();
        clock->setNow(QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    }

    TessaryState& state() { return model().tessary(); }
    QString settingsFile() const { return dataFolder + "/tessary.json"; }
    QString pendingFile() const { return dataFolder + "/plan-being-written.json"; }

    // A pending plan started 600 seconds before the clock's now. The result key is the given bytes
    // in base64, so the 32-byte key most tests use is readable and other lengths are not.
    TessaryStore::PendingPlan pending(const QByteArray& key) const {
        TessaryStore::PendingPlan plan;
        plan.runID = "3f1c1d2e-0000-4000-8000-00000000abcd";
        plan.resultKey = QString::fromLatin1(key.toBase64());
        plan.started = clock->now().addSecs(-600);
        return plan;
    }
};

TEST(PlanSettings, APlanLeftBeingWrittenIsFollowedFromStartUp) {
    SettingsFixture f;
    const TessaryStore::PendingPlan pending = f.pending(QByteArray(32, 'k'));
    f.store.savePending(pending);
    f.model().start();

    // Right after start, the plan is followed again at the reading stage with its original start
    // time, and the writing sheet is not opened.
    ASSERT_TRUE(f.state().writing());
    EXPECT_EQ(f.state().writing()->stage, TessaryState::Writing::Stage::Reading);
    EXPECT_EQ(f.state().writing()->started, pending.started);
    EXPECT_FALSE(f.state().showingWriting());
    EXPECT_TRUE(f.state().planTask);

    // The server doesn't know the run: it was lost on the way.
    ASSERT_TRUE(runUntil([&] { return !f.state().planTask.has_value(); }));
    // A single GET naming the run id is the only request. Its failure shows the couldn't-reach
    // error, opens the writing sheet and removes the pending file.
    ASSERT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(f.server.requests().first().method, "GET");
    EXPECT_TRUE(f.server.requests().first().path.contains(pending.runID.toUtf8()));
    EXPECT_EQ(f.state().planError(),
              "Your plan didn't start because Quillmoor couldn't reach its server. Nothing was "
              "counted; try again.");
    EXPECT_TRUE(f.state().showingWriting());
    EXPECT_FALSE(f.state().writing());
    EXPECT_FALSE(QFile::exists(f.pendingFile()));
}

TEST(PlanSettings, AnUnreadableResultKeyEndsAtOnceWithoutARequest) {
    struct Row {
        const char* name;
        QString resultKey;
    };
    // The 31-byte and 33-byte keys decode but have the wrong length, and the third key does not
    // decode. Each ends the task with the unreadable failure before any request and removes the
    // pending file.
    const Row rows[] = {
        {"31 bytes", QString::fromLatin1(QByteArray(31, 'k').toBase64())},
        {"33 bytes", QString::fromLatin1(QByteArray(33, 'k').toBase64())},
        {"not base64", "this is not base64 at all!!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFixture f;
        TessaryStore::PendingPlan pending = f.pending(QByteArray(32, 'k'));
        pending.resultKey = row.resultKey;
        f.store.savePending(pending);
        f.model().start();
        ASSERT_TRUE(runUntil([&] { return !f.state().planTask.has_value(); }));
        EXPECT_EQ(f.state().planError(), TessaryAPI::Failure::unreadable().message());
        EXPECT_TRUE(f.server.requests().isEmpty());
        EXPECT_FALSE(QFile::exists(f.pendingFile()));
    }
}

TEST(PlanSettings, FreshSettingsAreNotWrittenAndStoredOnesKeepTheirDevice) {
    QString first;
    {
        SettingsFixture f;
        f.model().start();
        first = f.state().saved().deviceID;
        // Each start without a settings file makes a fresh device id 36 characters long and does
        // not write it, so the second fixture gets a different one.
        EXPECT_EQ(first.size(), 36);
        EXPECT_FALSE(QFile::exists(f.settingsFile()));
    }
    SettingsFixture f;
    f.model().start();
    EXPECT_NE(f.state().saved().deviceID, first);
    EXPECT_FALSE(QFile::exists(f.settingsFile()));

    TessaryStore::Saved stored;
    stored.deviceID = "0d5b8c4e-1111-4222-8333-444455556666";
    stored.hasSent = true;
    // Settings saved before start are loaded whole, the device id included.
    SettingsFixture again;
    again.store.saveSettings(stored);
    again.model().start();
    EXPECT_EQ(again.state().saved(), stored);
}

TEST(PlanSettings, EachSetterWritesEvenAnUnchangedFlag) {
    SettingsFixture f;
    f.model().start();
    QSignalSpy changes(&f.state(), &TessaryState::savedChanged);
    f.model().setAskBeforeEach(false);
    ASSERT_TRUE(f.store.loadSettings());
    EXPECT_EQ(*f.store.loadSettings(), f.state().saved());

    QFile::remove(f.settingsFile());
    // true is the default, as the broken-files test shows, so the flag is unchanged. Even so, the
    // removed file is written again and savedChanged fires a second time.
    f.model().setReplaceFileNames(true);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(*f.store.loadSettings(), f.state().saved());

    f.model().setReplaceFileNames(false);
    f.model().setAskBeforeEach(true);
    const TessaryStore::Saved saved = *f.store.loadSettings();
    EXPECT_FALSE(saved.replaceFileNames);
    EXPECT_TRUE(saved.askBeforeEach);
    EXPECT_EQ(saved.deviceID, f.state().saved().deviceID);
}

TEST(PlanSettings, TheFileNameToggleRebuildsTheSummaryOnlyWhileTheSheetIsShown) {
    for (const bool sheetShown : {true, false}) {
        SCOPED_TRACE(sheetShown ? "sheet shown" : "sheet closed");
        PlanFixture f;
        f.applyScan();
        // The toggle rebuilds the summary only while the what's-sent sheet is shown. With the
        // sheet closed, no summary is built at all.
        f.model().tessary().setShowingWhatsSent(sheetShown);
        f.model().setReplaceFileNames(false);
        PlanFlowAccess::finishBackgroundWork(f.model());
        if (sheetShown) {
            ASSERT_TRUE(f.model().tessary().redaction());
            EXPECT_EQ(*f.model().tessary().redaction(), Redaction(f.scanJson, false));
        } else {
            EXPECT_FALSE(f.model().tessary().redaction());
        }
    }
}

TEST(PlanSettings, BrokenFilesAreIgnoredAndLeftAsTheyAre) {
    SettingsFixture f;
    QDir().mkpath(f.dataFolder);
    // The settings file is cut off mid-object and the pending file lacks its other fields. start
    // falls back to fresh settings and no pending plan, sends nothing, and leaves both files byte
    // for byte.
    writeAll(f.settingsFile(), "{\"device_id\": 5");
    writeAll(f.pendingFile(), "{\"run_id\": \"x\"}");
    f.model().start();
    drainEvents();
    EXPECT_EQ(f.state().saved().deviceID.size(), 36);
    EXPECT_TRUE(f.state().saved().replaceFileNames);
    EXPECT_FALSE(f.state().writing());
    EXPECT_FALSE(f.state().planTask);
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_EQ(readAll(f.settingsFile()), "{\"device_id\": 5");
    EXPECT_EQ(readAll(f.pendingFile()), "{\"run_id\": \"x\"}");
}

} // namespace
