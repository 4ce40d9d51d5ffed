/*
 * Covers the scan controls through their pure look functions: the scan button look, the scan card
 * look and the wait until the next minute. It also builds live widgets over a fixture model, where
 * a shared clock and manually emitted ticker ticks drive the change from a current scan to an old
 * one. Rows fix the expected text, symbol, colour, action and tool tip for each state and
 * platform.
 */
#include "FixtureModel.h"
#include "scanning/ScanReport.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Theme.h"
#include "screens/controls/MinuteTicker.h"
#include "screens/controls/ScanAgain.h"
#include "screens/controls/ScanCard.h"
#include "screens/controls/ScanToolbarItem.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FixtureModel;

namespace {

QDateTime at(const char* iso) {
    // An unparsable string gives an invalid QDateTime. All inputs here carry a Z, so they are UTC.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(ScanAgainButton, LookFollowsTheModelsState) {
    struct Row {
        const char* name;
        bool report, scanning, cleaning;
        std::optional<QString> title;
        const char* text;
        Symbols::Id symbol;
        bool enabled;
        const char* toolTip;
    };
    const char* first = "Scan your disk to see what's safe to clean. The scan only reads. (Ctrl+R)";
    const char* again =
        "Scan your disk again to see what's there now. The scan only reads. (Ctrl+R)";
    const char* cleaning = "You can scan once the cleanup is done.";
    // A report switches the button to "Scan again" with the Refresh symbol. A given title replaces
    // only the text. Scanning disables the button but keeps its tip, while cleaning disables it
    // and swaps the tip.
    const Row rows[] = {
        {"no report", false, false, false, std::nullopt, "Scan", Symbols::Id::Search, true, first},
        {"report", true, false, false, std::nullopt, "Scan again", Symbols::Id::Refresh, true,
         again},
        {"scanning keeps its tool tip", true, true, false, std::nullopt, "Scan again",
         Symbols::Id::Refresh, false, again},
        {"cleaning", true, false, true, std::nullopt, "Scan again", Symbols::Id::Refresh, false,
         cleaning},
        {"title, no report", false, false, false, QStringLiteral("Scan my computer"),
         "Scan my computer", Symbols::Id::Search, true, first},
        {"title, report", true, false, false, QStringLiteral("Scan my computer"),
         "Scan my computer", Symbols::Id::Refresh, true, again},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScanButtonLook look =
            scanButtonLook(row.report, row.scanning, row.cleaning, row.title, Platform::forLinux());
        EXPECT_EQ(look.text, QString::fromUtf8(row.text));
        EXPECT_EQ(look.symbol, row.symbol);
        EXPECT_EQ(look.enabled, row.enabled);
        EXPECT_EQ(look.toolTip, QString::fromUtf8(row.toolTip));
    }
    // The macOS profile spells the shortcut with the command sign.
    EXPECT_TRUE(scanButtonLook(false, false, false, std::nullopt, Platform::forMacOS())
                    .toolTip.endsWith(QStringLiteral("(\u2318R)")));
}

TEST(ScanAgainButton, AClickAsksTheModelToScan) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    AppModel& model = fixture.started();
    ScanAgainButton button(model, true, QStringLiteral("Fish & Chips"));
    button.show();
    // A literal ampersand is doubled in the button text so it is not taken as a shortcut mnemonic.
    EXPECT_EQ(button.text(), QStringLiteral("Fish && Chips"));
    QSignalSpy spy(&model, &AppModel::scanProgressChanged);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The fixture has no scanner: the scan starts and fails at once.
    EXPECT_GE(spy.count(), 1);
    EXPECT_FALSE(model.watchingScan());
}

ScanFreshness freshness(std::optional<QDateTime> scannedAt,
                        std::optional<ScanFreshness::Reason> reason) {
    // The fixed "now" is 10:00 UTC on the same day. The reason is set afterwards, so each row
    // picks it directly.
    ScanFreshness result(scannedAt, {}, std::nullopt, true, at("2025-03-02T10:00:00Z"));
    result.reason = reason;
    return result;
}

TEST(ScanCard, LooksUnderTheMacProfile) {
    using Kind = ScanCardLook::Kind;
    using Action = ScanCardLook::Action;
    using Reason = ScanFreshness::Reason;
    const QDateTime scanned = at("2025-03-02T08:00:00Z");
    ScanReport noAccess;
    noAccess.access.emplace();
    noAccess.access->fullDiskAccess = false;
    struct Row {
        const char* name;
        std::optional<QDateTime> scannedAt;
        std::optional<Reason> reason;
        const ScanReport* report;
        Kind kind;
        std::optional<Symbols::Id> symbol;
        QColor colour;
        QString title;
        QString detail;
        Action action;
    };
    // A scan at 08:00 against a now of 10:00 reads "2 hours ago". The old row is 25 February
    // against 2 March 2025, which is 5 days. A report without Full Disk Access and no reason gives
    // the NoAccess kind with the AllowAccess action. A cleaned reason of zero bytes switches to
    // wording without an amount.
    const Row rows[] = {
        {"current", scanned, std::nullopt, nullptr, Kind::Current, Symbols::Id::Clock,
         Theme::green(), "Scanned 2 hours ago",
         "The scan only reads. Nothing on your Mac changes until you press Clean.", Action::Scan},
        {"no date", std::nullopt, std::nullopt, nullptr, Kind::Current, Symbols::Id::Clock,
         Theme::green(), "Your last scan",
         "The scan only reads. Nothing on your Mac changes until you press Clean.", Action::Scan},
        {"no access", scanned, std::nullopt, &noAccess, Kind::NoAccess, Symbols::Id::Lock,
         Theme::accent(), "Mail, Messages and iPhone backups weren't counted",
         "macOS keeps them private until you allow Full Disk Access. iPhone backups alone can "
         "take tens of gigabytes.",
         Action::AllowAccess},
        {"cleaned, freed", scanned, Reason::cleaned(4'200'000'000), nullptr, Kind::Cleaned,
         Symbols::Id::CheckCircleFilled, Theme::green(), "You freed 4.2 GB since this scan",
         "Scanned 2 hours ago. Scan again to see your new free space and what's left to clean.",
         Action::Scan},
        {"cleaned, freed 0", scanned, Reason::cleaned(0), nullptr, Kind::Cleaned,
         Symbols::Id::CheckCircleFilled, Theme::green(), "You cleaned up since this scan",
         "Scanned 2 hours ago. Scan again to see your new free space and what's left to clean.",
         Action::Scan},
        {"access now on", scanned, Reason::accessNowOn(), nullptr, Kind::AccessNowOn,
         Symbols::Id::LockOpenFilled, Theme::accent(), "Full Disk Access is on now",
         "Scanned 2 hours ago, without it, so Mail, Messages and iPhone backups weren't counted. "
         "Scan again to count them.",
         Action::Scan},
        {"old", at("2025-02-25T10:00:00Z"), Reason::old(), nullptr, Kind::Old,
         Symbols::Id::ClockHistory, Theme::amber(), "These results are from 5 days ago",
         "Your Mac has changed since. Scan again to see what's there now.", Action::Scan},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScanCardLook look = scanCardLook(freshness(row.scannedAt, row.reason), row.report,
                                               std::nullopt, Platform::forMacOS());
        EXPECT_EQ(look.kind, row.kind);
        EXPECT_EQ(look.symbol, row.symbol);
        EXPECT_EQ(look.colour, row.colour);
        EXPECT_EQ(look.title, row.title);
        EXPECT_EQ(look.detail, row.detail);
        EXPECT_EQ(look.action, row.action);
        // The scan action is prominent exactly when a reason exists, and the tool tip is empty
        // exactly when there is no scan date.
        EXPECT_EQ(look.prominentScan, row.reason.has_value());
        EXPECT_EQ(look.toolTip.isEmpty(), !row.scannedAt);
    }
    // The complete date and the short time of the scan, in the user's locale.
    const QString tip =
        scanCardLook(freshness(scanned, std::nullopt), nullptr, std::nullopt, Platform::forMacOS())
            .toolTip;
    // The expected wording assumes an English, US-style locale.
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Scanned Sunday, March 2, 2025 at 8:00")))
        << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("AM"))) << tip.toStdString();
}

TEST(ScanCard, LinuxHasNoLockLookAndSaysComputer) {
    ScanReport noAccess;
    noAccess.access.emplace();
    noAccess.access->fullDiskAccess = false;
    // The same no-access report gives the plain Current kind under the Linux profile, and the text
    // says "computer" instead of "Mac".
    const ScanCardLook look = scanCardLook(freshness(at("2025-03-02T08:00:00Z"), std::nullopt),
                                           &noAccess, std::nullopt, Platform::forLinux());
    EXPECT_EQ(look.kind, ScanCardLook::Kind::Current);
    EXPECT_EQ(look.detail, QStringLiteral("The scan only reads. Nothing on your computer "
                                          "changes until you press Clean."));
}

TEST(ScanCard, ScanningClampsThePercent) {
    // -5 is clamped to 0 and 250 to 100. The 2000-character message is there to stress the layout.
    for (const auto& [given, shown] : {std::pair{-5, 0}, {42, 42}, {250, 100}}) {
        const ScanCardLook look =
            scanCardLook(freshness(std::nullopt, std::nullopt), nullptr,
                         ScanProgress{given, QString(2000, u'x')}, Platform::forLinux());
        EXPECT_EQ(look.kind, ScanCardLook::Kind::Scanning);
        EXPECT_EQ(look.action, ScanCardLook::Action::None);
        EXPECT_FALSE(look.symbol);
        EXPECT_EQ(look.percent, shown);
    }
}

TEST(MinuteTicker, WaitsForTheNextWholeMinute) {
    struct Row {
        const char* now;
        int ms;
    };
    // An exact minute waits a full 60000 ms, not 0. A time before 1970 still gives 30000 at half a
    // minute.
    const Row rows[] = {
        {"2025-03-02T10:00:00.000Z", 60'000}, {"2025-03-02T10:00:00.001Z", 59'999},
        {"2025-03-02T10:00:59.999Z", 1},      {"2025-03-02T10:00:30.000Z", 30'000},
        {"1969-12-31T23:59:30.000Z", 30'000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.now);
        EXPECT_EQ(msUntilNextMinute(at(row.now)), row.ms);
    }
}

TEST(ScanControls, AStaleScanTurnsAmberAtTheNextMinute) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    const QDateTime scanned = *model.report()->scanDate();
    // One minute short of three days.
    fixture.clock().setNow(scanned.addSecs(259'140));
    QWidget window;
    auto* card = new ScanCard(model, &window);
    auto* toolbar = new ScanToolbarItem(model, &window);
    window.show();
    EXPECT_EQ(card->look().kind, ScanCardLook::Kind::Current);
    EXPECT_FALSE(toolbar->button()->isProminent());
    EXPECT_TRUE(card->ticker()->isRunning());
    // The first tick is due within at most a minute.
    EXPECT_EQ(card->ticker()->remainingMs() <= 60'000, true);

    // Adding 120 s puts the clock one minute past three days, so the scan is now old.
    fixture.clock().setNow(scanned.addSecs(259'140 + 120));
    // Card and toolbar each own a ticker. Both are fired by hand instead of waiting a real minute.
    emit card->ticker()->tick();
    emit toolbar->ticker()->tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(card->look().kind, ScanCardLook::Kind::Old);
    EXPECT_EQ(card->look().colour, Theme::amber());
    EXPECT_TRUE(toolbar->button()->isProminent());

    window.hide();
    // Hiding the window stops the card's ticker.
    EXPECT_FALSE(card->ticker()->isRunning());
}

TEST(ScanToolbarItem, WithoutAReportTheButtonIsProminent) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    AppModel& model = fixture.started();
    ScanToolbarItem toolbar(model);
    toolbar.show();
    EXPECT_FALSE(toolbar.isShowingProgress());
    EXPECT_TRUE(toolbar.button()->isProminent());
    EXPECT_EQ(toolbar.button()->text(), QStringLiteral("Scan"));
    // The toolbar's message is limited to one line, 220 px wide.
    EXPECT_EQ(toolbar.message()->maxLines(), 1);
    EXPECT_EQ(toolbar.message()->width(), 220);
}

} // namespace
