/*
 * Table-driven checks of the pure functions behind the window: choosing the top-level screen,
 * routing a sidebar selection to a pane, and building the subtitle, the write-plan message and the
 * scan error text. Every time-dependent check passes a pinned now, so the results do not depend on
 * the real clock. Each row names itself with SCOPED_TRACE, so a failure reports which case broke.
 */
#include "screens/window/WindowTexts.h"

#include "screens/window/RootView.h"
#include "screens/window/Route.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Parses ISO 8601 text; a string that does not parse gives an invalid QDateTime.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Gives a report that has a scanner record holding only startedAt. Passing nullopt yields a record
// with no start time, which differs from ScanReport{}, where the record itself is absent.
ScanReport reportStartedAt(std::optional<QString> startedAt) {
    ScanReport report;
    report.scanner = ScanReport::ScannerInfo{};
    report.scanner->startedAt = std::move(startedAt);
    return report;
}

// All eight combinations of the three flags. Without a report and before welcome is done, the
// welcome screen wins even while a scan is watched. In every other case, watching gives Scanning
// and not watching gives Main.
TEST(RootView, ChoosesWelcomeThenWatchedScanThenTheSplitView) {
    using Screen = RootView::Screen;
    struct Row {
        bool report, welcomeDone, watching;
        Screen expected;
    };
    const Row rows[] = {
        {false, false, false, Screen::Welcome}, {false, false, true, Screen::Welcome},
        {false, true, false, Screen::Main},     {false, true, true, Screen::Scanning},
        {true, false, false, Screen::Main},     {true, false, true, Screen::Scanning},
        {true, true, false, Screen::Main},      {true, true, true, Screen::Scanning},
    };
    for (const Row& row : rows) {
        // The three bools print as digits, so a failing row reads as, for example, 101.
        SCOPED_TRACE(testing::Message() << row.report << row.welcomeDone << row.watching);
        EXPECT_EQ(RootView::choose(row.report, row.welcomeDone, row.watching), row.expected);
    }
}

// Each row maps one selection with and without a report. A missing selection routes like Home.
// Without a report, only History and Settings keep their own pane, and every other selection falls
// back to the first-scan home.
TEST(Route, EveryDestinationWithAndWithoutAReport) {
    using Pane = Route::Pane;
    struct Row {
        std::optional<SidebarItem> selection;
        Pane withReport;
        const char* identity;
        Pane withoutReport;
    };
    const Row rows[] = {
        {std::nullopt, Pane::Home, "home", Pane::FirstScanHome},
        {SidebarItem::home(), Pane::Home, "home", Pane::FirstScanHome},
        {SidebarItem::group(RiskGroup::UsuallySafe), Pane::GroupList, "group:usuallySafe",
         Pane::FirstScanHome},
        {SidebarItem::group(RiskGroup::Redownload), Pane::GroupList, "group:redownload",
         Pane::FirstScanHome},
        {SidebarItem::planGroup(PlanGroup::Safe), Pane::PlanGroup, "plan:safe",
         Pane::FirstScanHome},
        {SidebarItem::planGroup(PlanGroup::Keep), Pane::PlanGroup, "plan:keep",
         Pane::FirstScanHome},
        {SidebarItem::systemData(), Pane::SystemData, "system-data", Pane::FirstScanHome},
        {SidebarItem::apps(), Pane::Apps, "apps", Pane::FirstScanHome},
        {SidebarItem::largeFiles(), Pane::LargeFiles, "large", Pane::FirstScanHome},
        {SidebarItem::picked(), Pane::Picked, "picked", Pane::FirstScanHome},
        {SidebarItem::ticked(), Pane::Ticked, "ticked", Pane::FirstScanHome},
        {SidebarItem::history(), Pane::History, "history", Pane::History},
        {SidebarItem::settings(), Pane::Settings, "settings", Pane::Settings},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identity);
        const Route with = route(row.selection, true);
        EXPECT_EQ(with.pane, row.withReport);
        // The identity string tells routes apart even where they share a pane, for example
        // "group:usuallySafe" and "group:redownload".
        EXPECT_EQ(with.identity, QString::fromLatin1(row.identity));
        EXPECT_EQ(route(row.selection, false).pane, row.withoutReport);
    }
    // Every group pane has an identity of its own; the first-scan home one.
    EXPECT_NE(route(SidebarItem::group(RiskGroup::UsuallySafe), true),
              route(SidebarItem::group(RiskGroup::Redownload), true));
    // Routes compare by value, so two different selections that both fall back to the first-scan
    // home compare equal.
    EXPECT_EQ(route(SidebarItem::apps(), false), route(SidebarItem::picked(), false));
    // A group pane carries its group; no other route holds one.
    EXPECT_EQ(route(SidebarItem::group(RiskGroup::Personal), true).group, RiskGroup::Personal);
    EXPECT_EQ(route(SidebarItem::planGroup(PlanGroup::Keep), true).planGroup, PlanGroup::Keep);
    EXPECT_FALSE(route(SidebarItem::group(RiskGroup::Personal), false).group.has_value());
    EXPECT_FALSE(route(SidebarItem::apps(), true).group.has_value());
    EXPECT_FALSE(route(SidebarItem::apps(), true).planGroup.has_value());
}

// Without a report, the subtitle is "Not scanned yet", or "Scanning…" while scanning, and a plan
// date is ignored. With a report, a plan date wins over the scan date. Otherwise startedAt must be
// ISO text with Z or a numeric offset and no fractional seconds, or the subtitle is empty. For
// example, 10:59:45+01:00 is 09:59:45Z, 15 seconds before now, which gives "just now".
TEST(WindowTexts, Subtitle) {
    const QDateTime now = at("2025-03-02T10:00:00Z");
    struct Row {
        const char* name;
        std::optional<ScanReport> report;
        bool scanning;
        std::optional<QDateTime> plan;
        const char* expected;
    };
    const Row rows[] = {
        {"before any scan", std::nullopt, false, std::nullopt, "Not scanned yet"},
        {"first scan running", std::nullopt, true, std::nullopt, "Scanning…"},
        {"plan ignored without a report", std::nullopt, false, at("2025-03-02T09:00:00Z"),
         "Not scanned yet"},
        {"30 seconds ago", reportStartedAt(QStringLiteral("2025-03-02T09:59:30Z")), false,
         std::nullopt, "Scanned just now"},
        {"two hours ago", reportStartedAt(QStringLiteral("2025-03-02T08:00:00Z")), true,
         std::nullopt, "Scanned 2 hours ago"},
        {"numeric offset", reportStartedAt(QStringLiteral("2025-03-02T10:59:45+01:00")), false,
         std::nullopt, "Scanned just now"},
        {"fractional seconds", reportStartedAt(QStringLiteral("2025-03-02T09:59:30.5Z")), false,
         std::nullopt, ""},
        {"no zone", reportStartedAt(QStringLiteral("2025-03-02T09:59:30")), false, std::nullopt,
         ""},
        {"no start time", reportStartedAt(std::nullopt), false, std::nullopt, ""},
        {"no scanner record", ScanReport{}, false, std::nullopt, ""},
        {"plan date wins", reportStartedAt(QStringLiteral("2025-03-01T10:00:00Z")), false,
         at("2025-03-02T09:59:00Z"), "Plan written 1 minute ago"},
        {"plan without scanner record", ScanReport{}, false, at("2025-03-02T09:59:50Z"),
         "Plan written just now"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WindowTexts::subtitle(row.report, row.scanning, row.plan, now),
                  QString::fromUtf8(row.expected));
    }
}

// The fresh scan is one hour old and has no stale reason; the stale one is about ten days old and
// has one. A scan is offered only for the stale scan with neither a scan nor a cleanup running,
// and only then does the message gain the freshness sentence.
TEST(WindowTexts, WritePlanAlertOffersAScanOnlyForAStaleScanWithNothingRunning) {
    const QDateTime now = at("2025-03-02T10:00:00Z");
    const ScanFreshness fresh(at("2025-03-02T09:00:00Z"), {}, std::nullopt, true, now);
    const ScanFreshness stale(at("2025-02-20T09:00:00Z"), {}, std::nullopt, true, now);
    ASSERT_FALSE(fresh.reason.has_value());
    ASSERT_TRUE(stale.reason.has_value());
    const QString base =
        QStringLiteral("It takes 3 to 6 minutes, and you can quit Quillmoor meanwhile.");
    struct Row {
        const char* name;
        // A reference to the fresh or stale local above, both of which outlive the rows array.
        const ScanFreshness& freshness;
        bool scanning, cleaning;
        bool offer;
    };
    const Row rows[] = {
        {"fresh", fresh, false, false, false},
        {"stale", stale, false, false, true},
        {"stale while scanning", stale, true, false, false},
        {"stale while cleaning", stale, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool offer =
            WindowTexts::shouldOfferScanFirst(row.scanning, row.cleaning, row.freshness);
        EXPECT_EQ(offer, row.offer);
        const QString message = WindowTexts::writePlanMessage(offer, row.freshness);
        if (row.offer)
            EXPECT_EQ(message,
                      base + u' ' + stale.message() +
                          QStringLiteral(" Scan again first, so the plan sees what's there now."));
        else
            EXPECT_EQ(message, base);
    }
}

// The last-scan note is appended only when the flag says a last scan still shows; with no error,
// the result is an empty string whatever the flag is.
TEST(WindowTexts, ScanErrorNotesTheLastScanOnlyWhenOneShows) {
    const std::optional<QString> error = QStringLiteral("The scanner stopped.");
    EXPECT_EQ(WindowTexts::scanErrorMessage(error, true),
              QStringLiteral("The scanner stopped. Quillmoor still shows your last scan."));
    EXPECT_EQ(WindowTexts::scanErrorMessage(error, false), QStringLiteral("The scanner stopped."));
    EXPECT_EQ(WindowTexts::scanErrorMessage(std::nullopt, false), QString());
}

} // namespace
