/*
 * Tests the history screen and the text helpers behind it. Table-driven tests check how the
 * HistoryTexts functions turn a CleanupRecord into a row look, a figures line and the Trash
 * banner's size and sentence. The HistoryView tests write a history file with storeHistory before
 * fixture.started(), so the model loads it. They then check the view's sections, rows, banner and
 * scan card. Tests that wait on the Trash poll model state with qWaitFor, then call
 * refresher()->flush() so the view reflects that state before it is read.
 */
#include "screens/history/HistoryView.h"

#include "FixtureModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"
#include "screens/controls/ScanCard.h"
#include "screens/history/HistoryTexts.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/SectionedListModel.h"
#include "support/ByteCount.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

using Entry = CleanupRecord::Entry;
using Outcome = CleanupRecord::Outcome;
using Disposal = CleanupItem::Disposal;

// Every entry gets the same fixed path, which the done and already-gone texts end with after a
// middle dot. The disposal and outcome are moved in.
Entry entry(const QString& id, qint64 bytes, Disposal disposal, Outcome outcome,
            const QString& name = QStringLiteral("Item")) {
    return {id,
            name,
            QStringLiteral("~/Library/Caches/x"),
            bytes,
            std::move(disposal),
            std::move(outcome)};
}

// Each record is stamped minutesAgo minutes before FixtureModel::fixedNow. For example, 5 gives
// fixedNow minus 300 seconds.
CleanupRecord record(int minutesAgo, QList<Entry> entries) {
    return CleanupRecord::make(FixtureModel::fixedNow().addSecs(-60 * minutesAgo),
                               std::move(entries));
}

// The history file as the model keeps it, written before start().
void storeHistory(FixtureModel& fixture, const QList<CleanupRecord>& newestFirst) {
    // Saved with AppFiles at the history file path under the fixture's data folder, in the order
    // given.
    const AppFiles files(fixture.dataFolder());
    files.saveHistory(newestFirst, files.historyFile());
}

// Each row is looked up by outcome first. A partly or failed outcome shows its message, whatever
// the disposal. For a done outcome, the disposal chooses the text: trashed, deleted for good, or a
// tool run (which reads as deleted for good).
TEST(HistoryTexts, OutcomeRowByOutcomeThenDisposal) {
    struct Row {
        const char* name;
        Disposal disposal;
        Outcome outcome;
        Symbols::Id symbol;
        QColor colour;
        const char* text;
        // This is the default size for rows that leave it out. Only the last row sets 0, and it
        // also names a different tool from the tool row; with these, a done tool run reads as
        // found nothing to remove.
        qint64 bytes = 5;
    };
    const Row rows[] = {
        {"partly", Disposal::moveToTrash(), Outcome::partly(QStringLiteral("2 files in use")),
         Symbols::Id::ExclamationCircleFilled, Theme::amber(), "Partly cleaned: 2 files in use"},
        {"failed", Disposal::deleteForGood(), Outcome::failed(QStringLiteral("Permission denied")),
         Symbols::Id::XCircleFilled, Theme::red(), "Not cleaned: Permission denied"},
        {"already gone", Disposal::deleteForGood(), Outcome::alreadyGone(),
         Symbols::Id::MinusCircle, Theme::secondaryText(),
         "Already gone before cleaning \u00b7 ~/Library/Caches/x"},
        {"deleted", Disposal::deleteForGood(), Outcome::done(), Symbols::Id::CheckCircleFilled,
         Theme::green(), "Deleted for good \u00b7 ~/Library/Caches/x"},
        {"tool", Disposal::runTool(QStringLiteral("brew cleanup")), Outcome::done(),
         Symbols::Id::CheckCircleFilled, Theme::green(),
         "Deleted for good \u00b7 ~/Library/Caches/x"},
        {"trashed", Disposal::moveToTrash(), Outcome::done(), Symbols::Id::TrashCircleFilled,
         Theme::green(), "In the Trash \u00b7 ~/Library/Caches/x"},
        {"prune that found nothing unused", Disposal::runTool(QStringLiteral("pnpm.store_prune")),
         Outcome::done(), Symbols::Id::CheckCircleFilled, Theme::green(),
         "Found nothing to remove \u00b7 ~/Library/Caches/x", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds an entry with id a, the row's size, and the row's disposal and outcome.
        const OutcomeRow look =
            outcomeRow(entry(QStringLiteral("a"), row.bytes, row.disposal, row.outcome));
        EXPECT_EQ(look.symbol, row.symbol);
        EXPECT_EQ(look.colour, row.colour);
        EXPECT_EQ(look.text, QString::fromUtf8(row.text));
    }
}

TEST(HistoryTexts, FiguresAlwaysWriteBothSizes) {
    const CleanupRecord failed =
        record(1, {entry(QStringLiteral("a"), 5000, Disposal::deleteForGood(),
                         Outcome::failed(QStringLiteral("no")))});
    // A failed entry frees nothing, yet both sizes are still written, each as Zero KB.
    EXPECT_EQ(recordFiguresText(failed),
              QStringLiteral("Freed Zero KB \u00b7 Zero KB in the Trash"));
    const CleanupRecord mixed = record(
        1, {entry(QStringLiteral("a"), 2'000'000, Disposal::runTool(QStringLiteral("x")),
                  Outcome::done()),
            entry(QStringLiteral("b"), 3'000'000, Disposal::moveToTrash(), Outcome::done())});
    // The tool run counts as freed (2,000,000 bytes, 2 MB) and the trashed entry as in the Trash
    // (3 MB).
    EXPECT_EQ(recordFiguresText(mixed), QStringLiteral("Freed 2 MB \u00b7 3 MB in the Trash"));
    // With no error and no measured Trash, the banner offers the 3 MB this record trashed.
    EXPECT_EQ(trashBannerText(mixed, std::nullopt, std::nullopt),
              QStringLiteral("Empty the Trash to free another 3 MB. Until then you can put "
                             "things back."));
    // A Trash error replaces the whole sentence.
    EXPECT_EQ(trashBannerText(mixed, QStringLiteral("The Trash couldn't be read."), std::nullopt),
              QStringLiteral("The Trash couldn't be read."));
}

TEST(HistoryTexts, TheBannerOffersWhatTheTrashHoldsElseWhatTheNewestTrashed) {
    const CleanupRecord trashed = record(
        1, {entry(QStringLiteral("a"), 3'000'000, Disposal::moveToTrash(), Outcome::done())});
    const CleanupRecord forGood = record(
        1, {entry(QStringLiteral("b"), 2'000'000, Disposal::deleteForGood(), Outcome::done())});
    const struct {
        const char* name;
        const CleanupRecord& newest;
        std::optional<qint64> measured;
        qint64 offered;
    } rows[] = {
        {"trashed, Trash unmeasured", trashed, std::nullopt, 3'000'000},
        // Earlier cleanups filled it too: the banner says what emptying frees.
        {"trashed, Trash holds more", trashed, 9'000'000, 9'000'000},
        {"trashed, Trash emptied since", trashed, 0, 0},
        {"nothing trashed, Trash unmeasured", forGood, std::nullopt, 0},
        {"nothing trashed, empty Trash", forGood, 0, 0},
        {"nothing trashed, Trash holds some", forGood, 5'000'000, 5'000'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trashBannerBytes(row.newest, row.measured), row.offered);
    }
    // 105,900,000 bytes prints as 105.9 MB, while the whole figures above print with no decimals.
    EXPECT_EQ(trashBannerText(trashed, std::nullopt, 105'900'000),
              QStringLiteral("Empty the Trash to free another 105.9 MB. Until then you can put "
                             "things back."));
    // A record that trashed nothing still offers the Trash's 5 MB once it is measured.
    EXPECT_EQ(trashBannerText(forGood, std::nullopt, 5'000'000),
              QStringLiteral("Empty the Trash to free another 5 MB. Until then you can put "
                             "things back."));
}

class HistoryViewTest : public testing::Test {
protected:
    // Each test gets a fresh fixture. Tests store any history, scan or Trash content before
    // calling started().
    FixtureModel fixture;
};

TEST_F(HistoryViewTest, NoRecordsShowsOnlyThePlaceholder) {
    // With no history file stored, the view shows the placeholder only: no banner and no scan
    // card.
    HistoryView view(fixture.started());
    EXPECT_TRUE(view.isShowingPlaceholder());
    EXPECT_EQ(view.placeholder()->title(), QStringLiteral("No cleanups yet"));
    EXPECT_EQ(view.placeholder()->description(),
              QStringLiteral("Each cleanup is listed here with what happened to every item."));
    EXPECT_FALSE(view.isBannerShown());
    EXPECT_FALSE(view.isScanCardShown());
}

TEST_F(HistoryViewTest, SectionsNewestFirstWithRowsAndTheBannerOnlyForTheNewest) {
    struct Case {
        const char* name;
        Disposal newestDisposal;
        bool banner;
    };
    const Case cases[] = {{"newest trashed", Disposal::moveToTrash(), true},
                          {"only an older record trashed", Disposal::deleteForGood(), false}};
    // Each case uses its own FixtureModel rather than the test's, so the history stored for one
    // case cannot carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureModel local;
        // Holds tag characters, an ampersand and a newline, which the row's text and every label
        // must keep literally.
        const QString odd = QStringLiteral("<b>R&D</b>\nnotes");
        // Two records, newest first, from 5 and 60 minutes ago. The older one trashed 9 MB in both
        // cases, so only the newest record's disposal changes the banner expectation.
        storeHistory(local, {record(5, {entry(QStringLiteral("n1"), 4'000'000, c.newestDisposal,
                                              Outcome::done(), odd),
                                        entry(QStringLiteral("n2"), 1'000,
                                              Disposal::deleteForGood(), Outcome::alreadyGone())}),
                             record(60, {entry(QStringLiteral("o1"), 9'000'000,
                                               Disposal::moveToTrash(), Outcome::done())})});
        HistoryView view(local.started());
        view.resize(900, 600);
        ASSERT_FALSE(view.isShowingPlaceholder());
        EXPECT_EQ(view.isBannerShown(), c.banner);
        // One section per record, newest first, one row per entry, keyed by
        // the entry's id.
        const QList<SectionedListModel::Section>& sections = view.rows()->sections();
        ASSERT_EQ(sections.size(), 2);
        ASSERT_EQ(sections[0].items.size(), 2);
        ASSERT_EQ(sections[1].items.size(), 1);
        EXPECT_EQ(sections[1].items[0].id, QStringLiteral("o1"));
        // The first section's trailing text is the figures line of the model's first history
        // record, the newest.
        EXPECT_EQ(sections[0].trailing, recordFiguresText(local.model().history().first()));
        // Shown as written, never as markup.
        const int first = view.rows()->rowOf(QStringLiteral("n1"));
        ASSERT_GE(first, 0);
        EXPECT_EQ(view.rows()->index(first).data().toString(), odd);
        // An entry already gone still shows its recorded size.
        const SectionedListModel::Item& gone = sections[0].items[1];
        // 1,000 bytes prints as 1 KB.
        EXPECT_EQ(gone.trailing, QStringLiteral("1 KB"));
        EXPECT_EQ(gone.symbol, Symbols::Id::MinusCircle);
        EXPECT_FALSE(gone.hasButton);
        // Every non-empty label in the view must use plain text, so a name with markup is never
        // rendered as markup.
        for (QLabel* label : view.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            }
        }
    }
}

TEST_F(HistoryViewTest, LongOutcomeMessageWrapsToTwoLinesThenIsCut) {
    // 200 repetitions of a five-character word: 1,000 characters, far more than two lines hold.
    const QString message = QString(QStringLiteral("word ")).repeated(200);
    storeHistory(fixture, {record(1, {entry(QStringLiteral("a"), 1, Disposal::deleteForGood(),
                                            Outcome::failed(message))})});
    HistoryView view(fixture.started());
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    const int row = view.rows()->rowOf(QStringLiteral("a"));
    ASSERT_GE(row, 0);
    const QModelIndex index = view.rows()->index(row);
    // The row caps its detail at 2 lines. Splitting that detail at 300 pixels with the same cap
    // gives two lines, the second ending in an ellipsis.
    EXPECT_EQ(index.data(SectionedListModel::DetailLinesRole).toInt(), 2);
    const QStringList lines =
        ElidedLabel::linesFor(index.data(SectionedListModel::DetailRole).toString(),
                              Theme::font(Theme::TextStyle::Caption), 300, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    // Both lines fit the row under the name.
    const QFontMetrics body(Theme::font(Theme::TextStyle::Body));
    const QFontMetrics caption(Theme::font(Theme::TextStyle::Caption));
    // The row must be tall enough for a body-font name, 2 more pixels and two caption lines.
    // Grabbing the viewport checks that the list can be drawn.
    EXPECT_GE(view.list()->visualRect(index).height(), body.height() + 2 + 2 * caption.height());
    EXPECT_FALSE(view.list()->viewport()->grab().isNull());
}

TEST_F(HistoryViewTest, BannerShowsTheTrashErrorInPlaceOfItsSentence) {
    // An empty optional from emptyTrashFolder is what the test relies on to make emptying fail and
    // give trashError() a value.
    fixture.environment().emptyTrashFolder = [] {
        return std::optional<TrashService::EmptyResult>();
    };
    fixture.putInTrash(QStringLiteral("old.iso"), 4096);
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    storeHistory(fixture, {record(1, {entry(QStringLiteral("a"), 5'000'000, Disposal::moveToTrash(),
                                            Outcome::done())})});
    AppModel& model = fixture.started();
    HistoryView view(model);
    // putInTrash gave the Trash 4,096 bytes. The wait makes sure the Trash is measured before
    // emptyTrash() is called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.trashContents().has_value(); }));
    model.emptyTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.trashError().has_value(); }));
    // After the flush, the banner shows trashError() word for word in place of its sentence.
    view.refresher()->flush();
    EXPECT_TRUE(view.isBannerShown());
    EXPECT_EQ(view.bannerText(), *model.trashError());
}

TEST_F(HistoryViewTest, EmptyingTheTrashRecordsItAndTheBannerGoes) {
    fixture.putInTrash(QStringLiteral("old.iso"), 4096);
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    storeHistory(fixture, {record(1, {entry(QStringLiteral("a"), 5'000'000, Disposal::moveToTrash(),
                                            Outcome::done())})});
    AppModel& model = fixture.started();
    HistoryView view(model);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.trashContents().has_value(); }));
    ASSERT_TRUE(view.isBannerShown());

    // The first click only puts the button into its confirming state. The emptying starts from the
    // alert's confirm button.
    view.emptyTrashButton()->click();
    ASSERT_TRUE(view.emptyTrashButton()->isConfirming());
    view.emptyTrashButton()->alert()->confirmButton()->click();
    // The banner stays while the Trash measures anything: until measured empty.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Emptying adds a second history record. The banner must stay until the Trash is measured
        // at zero items.
        return model.history().size() == 2 && model.trashContents() &&
               model.trashContents()->items == 0;
    }));
    view.refresher()->flush();
    // The emptying's record is newest, and its first entry carries the item id trash. The sections
    // grow to two, one per record.
    EXPECT_EQ(model.history().first().entries.first().itemID, QStringLiteral("trash"));
    EXPECT_FALSE(view.isBannerShown());
    EXPECT_EQ(view.rows()->sections().size(), 2);
}

// Emptying stays within reach while the Trash holds anything, even when the
// newest cleanup sent nothing there; once empty, the banner goes.
TEST_F(HistoryViewTest, TheBannerStaysWhileTheTrashHoldsSomething) {
    // The Trash holds 4,096 bytes while the only record deleted for good, so the banner can come
    // from the measured Trash alone.
    fixture.putInTrash(QStringLiteral("old.iso"), 4096);
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    storeHistory(fixture, {record(1, {entry(QStringLiteral("a"), 5'000'000,
                                            Disposal::deleteForGood(), Outcome::done())})});
    AppModel& model = fixture.started();
    HistoryView view(model);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.trashContents().has_value(); }));
    view.refresher()->flush();
    ASSERT_GT(model.trashContents()->bytes, 0);
    EXPECT_TRUE(view.isBannerShown());
    EXPECT_EQ(view.bannerText(), QStringLiteral("Empty the Trash to free another ") +
                                     formatByteCount(model.trashContents()->bytes) +
                                     QStringLiteral(". Until then you can put things back."));
    EXPECT_TRUE(view.emptyTrashButton()->isEnabled());

    // This calls the model directly, skipping the button and its confirm alert.
    model.emptyTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model.history().size() == 2 && model.trashContents() &&
               model.trashContents()->items == 0;
    }));
    view.refresher()->flush();
    EXPECT_FALSE(view.isBannerShown());
}

// The newest cleanup is one of several that filled the Trash: the banner
// offers what emptying it frees, as measured, not what that cleanup sent.
TEST_F(HistoryViewTest, TheBannerSaysWhatTheMeasuredTrashHolds) {
    // 3,000,000 bytes are already in the Trash beside a record that trashed 6,300,000.
    fixture.putInTrash(QStringLiteral("older.iso"), 3'000'000);
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    storeHistory(fixture, {record(1, {entry(QStringLiteral("a"), 6'300'000, Disposal::moveToTrash(),
                                            Outcome::done())})});
    AppModel& model = fixture.started();
    HistoryView view(model);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.trashContents().has_value(); }));
    view.refresher()->flush();
    const qint64 measured = model.trashContents()->bytes;
    ASSERT_GT(measured, 0);
    // The measured figure must print differently from the record's, so the banner text shows which
    // of the two it used.
    ASSERT_NE(formatByteCount(measured), formatByteCount(6'300'000));
    EXPECT_TRUE(view.isBannerShown());
    EXPECT_EQ(view.bannerText(), QStringLiteral("Empty the Trash to free another ") +
                                     formatByteCount(measured) +
                                     QStringLiteral(". Until then you can put things back."));
}

TEST_F(HistoryViewTest, OpenTheTrashAsksTheDesktopForTheTrashFilesFolder) {
    storeHistory(fixture, {record(1, {entry(QStringLiteral("a"), 5'000'000, Disposal::moveToTrash(),
                                            Outcome::done())})});
    HistoryView view(fixture.started());
    view.openTrashButton()->click();
    // The desktop fake logs each call as text. Exactly one call is expected: opening the files
    // subfolder of the fixture's Trash folder.
    EXPECT_EQ(fixture.desktop().calls,
              QStringList{QStringLiteral("open trash ") + fixture.trashFolder() +
                          QStringLiteral("/files")});
}

// The shared scan card shows only while the scan on screen is stale: here,
// when a cleanup was recorded after it.
TEST(HistoryView, ScanCardShowsWhileTheScanOnScreenIsStale) {
    struct Row {
        const char* name;
        int minutesAgo; // the scan was 1,470 minutes before the fixed now
        bool shown;
    };
    // 60 minutes ago falls after the scan, so the card shows. 1,500 minutes ago falls before it,
    // so the card stays hidden.
    const Row rows[] = {{"a cleanup since the scan", 60, true},
                        {"a cleanup before the scan", 1500, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        storeHistory(fixture,
                     {record(row.minutesAgo, {entry(QStringLiteral("a"), 5'000'000,
                                                    Disposal::deleteForGood(), Outcome::done())})});
        AppModel& model = fixture.started();
        HistoryView view(model);
        view.resize(1100, 700);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.isScanCardShown(), row.shown);
        // The view's flag and the card widget's visibility within the view must agree.
        EXPECT_EQ(view.scanCard()->isVisibleTo(&view), row.shown);
        if (row.shown) {
            EXPECT_EQ(view.scanCard()->look().kind, ScanCardLook::Kind::Cleaned);
            // The 5,000,000 bytes freed since the scan read as 5 MB.
            EXPECT_EQ(view.scanCard()->look().title,
                      QStringLiteral("You freed 5 MB since this scan"));
        }
    }
}

} // namespace
