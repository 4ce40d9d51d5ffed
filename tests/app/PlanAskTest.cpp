/*
 * Tests what tapping to write a plan opens, and the redacted summary of the stored scan that the
 * what's-sent sheet shows and can export. Settings are switched through TessaryStore::Saved on the
 * model's tessary state. Summaries are built in the background, so tests wait with runUntil or
 * finishBackgroundWork before reading redaction(). The preview tests check the exported bytes, the
 * permission bits and the single open call on the desktop.
 */
#include "PlanFixture.h"
#include "support/Json.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

// Uses lstat so a symbolic link reports its own mode, not its target's. The mask keeps the
// permission bits together with setuid, setgid and sticky, and 0 means the path could not be
// stat'ed.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the whole saved set, changes three flags and writes it back, so other saved fields such as
// the device id keep their values.
void setScanSettings(AppModel& model, bool hasSent, bool askBeforeEach, bool replaceFileNames) {
    TessaryStore::Saved saved = model.tessary().saved();
    saved.hasSent = hasSent;
    saved.askBeforeEach = askBeforeEach;
    saved.replaceFileNames = replaceFileNames;
    model.tessary().setSaved(saved);
}

TEST(PlanAsk, TheTapShowsTheRightSheet) {
    struct Row {
        const char* name;
        bool writing;
        bool hasSent;
        bool askBeforeEach;
        bool showingWriting;
        bool showingWhatsSent;
        bool confirming;
    };
    // A plan being written shows the writing sheet. Otherwise the what's-sent sheet opens when
    // nothing was sent before or when asking before each is on. The plan is confirmed straight
    // away only when both are off: with hasSent true and askBeforeEach false, confirming is true.
    const Row rows[] = {
        {"writing, first time", true, false, true, true, false, false},
        {"writing, sent before", true, true, false, true, false, false},
        {"first time", false, false, false, false, true, false},
        {"asks before each", false, true, true, false, true, false},
        {"sent before", false, true, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlanFixture f;
        f.applyScan();
        TessaryState& state = f.model().tessary();
        setScanSettings(f.model(), row.hasSent, row.askBeforeEach, true);
        if (row.writing)
            state.setWriting(TessaryState::Writing{});
        f.model().writePlanTapped();
        EXPECT_EQ(state.showingWriting(), row.showingWriting);
        EXPECT_EQ(state.showingWhatsSent(), row.showingWhatsSent);
        EXPECT_EQ(state.confirmingPlan(), row.confirming);
        if (row.showingWhatsSent) {
            ASSERT_TRUE(runUntil([&] { return state.redaction().has_value(); }));
            EXPECT_EQ(*state.redaction(), Redaction(f.scanJson, true));
        }
    }
}

TEST(PlanAsk, WithoutAStoredScanTheSheetOpensWithNoSummary) {
    PlanFixture f;
    // With no scan applied, the sheet still opens, but no summary arrives once the background
    // build is done.
    f.model().writePlanTapped();
    EXPECT_TRUE(f.model().tessary().showingWhatsSent());
    PlanFlowAccess::finishBackgroundWork(f.model());
    EXPECT_FALSE(f.model().tessary().redaction());
}

TEST(PlanAsk, ASummaryBuiltForAnOlderSettingIsDropped) {
    PlanFixture f;
    f.applyScan();
    TessaryState& state = f.model().tessary();
    f.model().refreshRedaction();
    // The setting changes while the first build is still running, so that build's result, made for
    // the old setting, must not land in redaction().
    setScanSettings(f.model(), false, false, false);
    PlanFlowAccess::finishBackgroundWork(f.model());
    EXPECT_FALSE(state.redaction());

    f.model().refreshRedaction();
    ASSERT_TRUE(runUntil([&] { return state.redaction().has_value(); }));
    EXPECT_EQ(*state.redaction(), Redaction(f.scanJson, false));
}

TEST(PlanAsk, AScanFileMissingOrNotJsonGivesNoSummary) {
    const std::optional<QByteArray> contents[] = {std::nullopt, QByteArray("[1, 2")};
    for (const auto& bytes : contents) {
        PlanFixture f;
        f.applyScan();
        // Each case removes the scan file, and the second case then writes an unterminated JSON
        // array in its place. Neither case may set a plan error.
        QFile::remove(f.scanFile());
        if (bytes) {
            QFile file(f.scanFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*bytes);
        }
        f.model().writePlanTapped();
        PlanFlowAccess::finishBackgroundWork(f.model());
        EXPECT_FALSE(f.model().tessary().redaction());
        EXPECT_FALSE(f.model().tessary().planError());
    }
}

struct PreviewFixture : PlanFixture {
    QString file() { return model().previewFile(); }
    QString folder() { return QFileInfo(file()).absolutePath(); }

    // openWhatIsSent writes only a summary that is already built, so this waits until one exists.
    void summarise() {
        model().refreshRedaction();
        ASSERT_TRUE(runUntil([&] { return model().tessary().redaction().has_value(); }));
    }
};

TEST(PlanPreview, WritesTheSummaryPrivatelyAndOpensIt) {
    PreviewFixture f;
    f.applyScan();
    f.summarise();
    EXPECT_EQ(f.file(), f.dir.path() + "/runtime/Quillmoor/What Quillmoor sends.json");
    EXPECT_TRUE(f.model().openWhatIsSent());

    const QByteArray bytes = readAll(f.file());
    EXPECT_EQ(bytes, jsonBytes(f.model().tessary().redaction()->scan.toJson()));
    EXPECT_FALSE(bytes.contains("\\/"));
    EXPECT_TRUE(bytes.contains("\n  \""));
    // With 0600 and 0700, only the owner may read the summary or list its folder.
    EXPECT_EQ(modeOf(f.file()), 0600u);
    EXPECT_EQ(modeOf(f.folder()), 0700u);
    EXPECT_EQ(f.desktop->calls, QStringList{"open file " + f.file()});
}

TEST(PlanPreview, SaysWhenNoProgramOpensTheWrittenSummary) {
    PreviewFixture f;
    f.applyScan();
    f.summarise();
    f.desktop->opens = false;
    EXPECT_FALSE(f.model().openWhatIsSent());
    EXPECT_EQ(readAll(f.file()), jsonBytes(f.model().tessary().redaction()->scan.toJson()));
    EXPECT_EQ(f.desktop->calls, QStringList{"open file " + f.file()});
}

TEST(PlanPreview, NarrowsAWiderFolderAndReplacesAPlantedLink) {
    PreviewFixture f;
    f.applyScan();
    f.summarise();
    ASSERT_TRUE(QDir().mkpath(f.folder()));
    // The folder is widened to 0755 and the file path is made a link to another file. The export
    // must narrow the folder again and write a fresh file rather than writing through the link,
    // leaving the target's text as it was.
    ASSERT_EQ(::chmod(QFile::encodeName(f.folder()).constData(), 0755), 0);
    const QString target = f.dir.path() + "/target.txt";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(target, f.file()));

    f.model().openWhatIsSent();
    EXPECT_EQ(modeOf(f.folder()), 0700u);
    EXPECT_FALSE(QFileInfo(f.file()).isSymLink());
    EXPECT_EQ(readAll(target), "keep me");
    EXPECT_EQ(readAll(f.file()), jsonBytes(f.model().tessary().redaction()->scan.toJson()));
}

TEST(PlanPreview, ASecondExportReplacesTheFirst) {
    PreviewFixture f;
    f.applyScan();
    f.summarise();
    f.model().openWhatIsSent();

    setScanSettings(f.model(), false, false, false);
    f.summarise();
    f.model().openWhatIsSent();
    const QByteArray second = readAll(f.file());
    EXPECT_EQ(second, jsonBytes(Redaction(f.scanJson, false).scan.toJson()));
    EXPECT_EQ(f.desktop->calls.size(), 2);
    // Only one file remains, so the second export replaced the first in place and left no older or
    // temporary copy.
    EXPECT_EQ(QDir(f.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"What Quillmoor sends.json"});
}

TEST(PlanPreview, NothingWhileTheSummaryIsBeingBuilt) {
    PreviewFixture f;
    f.applyScan();
    f.model().refreshRedaction();
    // While the build runs, openWhatIsSent returns true but writes and opens nothing. The test
    // then waits the build out before the fixture goes.
    EXPECT_TRUE(f.model().openWhatIsSent());
    EXPECT_FALSE(QFile::exists(f.file()));
    EXPECT_TRUE(f.desktop->calls.isEmpty());
    PlanFlowAccess::finishBackgroundWork(f.model());
}

} // namespace
