/*
 * Tests AppQuitter with fake running apps, a settable clock and a sleeper that records each
 * requested duration. A table-driven part checks runningApps: which listed apps each name matches,
 * with names in code-point order and apps under each name in the order listed. The other part
 * checks quit: each matched app is asked once, then the quitter polls at kPollInterval until all
 * have ended or the timeout passes, and it returns the names still running. Sleeps only advance
 * the fake clock, so timing is exact and costs no real time.
 */
#include "cleanup/AppQuitter.h"

#include "testkit/standins/FakeRunningApps.h"
#include "testkit/standins/RecordingSleeper.h"
#include "testkit/standins/SettableClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

using App = RunningApps::App;

// ---- Which running apps a list of names means ----

struct Listed {
    std::optional<QString> name;
    std::optional<QString> bundle;
    bool own = false;   // this program's process
    bool ended = false; // already terminated
};

struct MatchCase {
    const char* label;
    std::vector<Listed> apps;
    QStringList names;
    // Pairs of the name asked for and the index of the app in `apps`.
    std::vector<std::pair<QString, int>> expected;
};

// Lets gtest print a case by its label.
void PrintTo(const MatchCase& row, std::ostream* out) {
    *out << row.label;
}

class AppQuitterMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(AppQuitterMatching, FindsTheAppsTheNamesMean) {
    const MatchCase& row = GetParam();
    FakeRunningApps apps;
    std::vector<App> added;
    for (const Listed& listed : row.apps) {
        added.push_back(apps.add(listed.name, listed.bundle));
        if (listed.own)
            apps.setOwn(added.back());
        if (listed.ended)
            apps.end(added.back());
    }
    SettableClock clock;
    RecordingSleeper sleeper(clock);

    std::vector<std::pair<std::string, int>> found;
    for (const AppQuitter::Match& match : AppQuitter(apps, clock, sleeper).runningApps(row.names)) {
        // An index of -1 means the match is none of the added apps, and it then fails the
        // comparison below.
        int index = -1;
        for (std::size_t i = 0; i < added.size(); ++i) {
            if (added[i].sameProcess(match.app))
                index = static_cast<int>(i);
        }
        found.emplace_back(match.name.toStdString(), index);
    }
    std::vector<std::pair<std::string, int>> expected;
    for (const auto& [name, index] : row.expected)
        expected.emplace_back(name.toStdString(), index);
    EXPECT_EQ(found, expected);
}

// The composed and decomposed spellings must count as one name, kept in the spelling given first.
const QString kCafeComposed = QStringLiteral("Caf\u00e9");
const QString kCafeDecomposed = QStringLiteral("Cafe\u0301");

// Matching ignores case, but names that differ in case are separate lookups, while an exact repeat
// is looked up once. A bundle counts by its file name with only the last extension removed, so
// "My.Tool" matches "My.Tool.AppImage" while "My" and "Tool.AppImage" match nothing. An app
// matches by its name or its bundle and is listed under every name it matches. It is left out when
// it is this program or has ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppQuitterMatching,
    testing::Values(
        MatchCase{"NamesDifferingInCaseAreTwoLookups",
                  {{u"Notes"_qs, u"/usr/bin/notes"_qs}},
                  {u"notes"_qs, u"Notes"_qs},
                  {{u"Notes"_qs, 0}, {u"notes"_qs, 0}}},
        MatchCase{"ANameGivenTwiceIsOneLookup",
                  {{u"Notes"_qs, u"/usr/bin/notes"_qs}},
                  {u"Notes"_qs, u"Notes"_qs},
                  {{u"Notes"_qs, 0}}},
        MatchCase{"LowerCaseNameMatchesCapitals",
                  {{u"Photo Studio"_qs, u"/usr/bin/pstudio"_qs}},
                  {u"photo studio"_qs},
                  {{u"photo studio"_qs, 0}}},
        MatchCase{"BundleFileNameWithoutExtension",
                  {{u"Tool Deluxe"_qs, u"/home/ann/Applications/Tool.AppImage"_qs}},
                  {u"tool"_qs, u"Tool.AppImage"_qs},
                  {{u"tool"_qs, 0}}},
        MatchCase{"OnlyTheLastExtensionGoes",
                  {{std::nullopt, u"/opt/My.Tool.AppImage"_qs},
                   {std::nullopt, u"/usr/bin/.hidden"_qs},
                   {std::nullopt, u"/Applications/Mail.app/"_qs}},
                  {u"My.Tool"_qs, u".hidden"_qs, u"Mail"_qs, u"My"_qs},
                  {{u".hidden"_qs, 1}, {u"Mail"_qs, 2}, {u"My.Tool"_qs, 0}}},
        MatchCase{"AnAppWithoutANameIsTestedByItsBundleAlone",
                  {{std::nullopt, u"/usr/bin/gedit"_qs}, {u"Gedit"_qs, std::nullopt}},
                  {u"GEDIT"_qs},
                  {{u"GEDIT"_qs, 0}, {u"GEDIT"_qs, 1}}},
        MatchCase{
            "AnAppWithNeitherNeverMatches", {{std::nullopt, std::nullopt}}, {u""_qs, u"x"_qs}, {}},
        MatchCase{"TheProgramItselfNeverMatches",
                  {{u"Quillmoor"_qs, u"/usr/bin/quillmoor"_qs, true}},
                  {u"Quillmoor"_qs, u"quillmoor"_qs},
                  {}},
        MatchCase{
            "EndedAppsAreLeftOut",
            {{u"Mail"_qs, u"/usr/bin/mail"_qs, false, true}, {u"Mail"_qs, u"/usr/bin/mail"_qs}},
            {u"Mail"_qs},
            {{u"Mail"_qs, 1}}},
        MatchCase{"AnAppMatchingTwoNamesIsListedUnderEach",
                  {{u"Studio"_qs, u"/opt/Writer.AppImage"_qs}},
                  {u"Writer"_qs, u"Studio"_qs},
                  {{u"Studio"_qs, 0}, {u"Writer"_qs, 0}}},
        // Names by code point (capitals first, a character beyond U+FFFF
        // after every other); apps under each name in the order listed.
        MatchCase{"NamesInScalarOrderAppsInListedOrder",
                  {{u"mail"_qs, u"/usr/bin/a"_qs},
                   {u"Mail"_qs, u"/usr/bin/b"_qs},
                   {QStringLiteral("\U0001F4EC"), u"/usr/bin/c"_qs},
                   {QStringLiteral("\uFF4D"), u"/usr/bin/d"_qs}},
                  {QStringLiteral("\U0001F4EC"), QStringLiteral("\uFF4D"), u"mail"_qs, u"Mail"_qs},
                  {{u"Mail"_qs, 0},
                   {u"Mail"_qs, 1},
                   {u"mail"_qs, 0},
                   {u"mail"_qs, 1},
                   {QStringLiteral("\uFF4D"), 3},
                   {QStringLiteral("\U0001F4EC"), 2}}},
        MatchCase{"ComposedAndDecomposedAccentsAreOneName",
                  {{kCafeComposed, u"/usr/bin/cafe"_qs}},
                  {kCafeDecomposed, kCafeComposed},
                  {{kCafeDecomposed, 0}}},
        MatchCase{"NoNamesNoMatches", {{u"Mail"_qs, u"/usr/bin/mail"_qs}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Asking them to quit and waiting ----

class AppQuitterQuit : public testing::Test {
protected:
    // Each app gets the bundle /usr/bin/ plus its lowercased name, and the match carries the name
    // as given.
    AppQuitter::Match match(const QString& name) {
        const App app = apps_.add(name, QStringLiteral("/usr/bin/") + name.toLower());
        return {name, app};
    }

    // The result goes into an ordered std::set, so tests compare names without depending on hash
    // order.
    std::set<std::string> quit(std::vector<AppQuitter::Match> matches, double timeout) {
        std::set<std::string> names;
        const QSet<QString> result =
            QCoro::waitFor(AppQuitter(apps_, clock_, sleeper_).quit(std::move(matches), timeout));
        for (const QString& name : result)
            names.insert(name.toStdString());
        return names;
    }

    // Ends `app` once `sleeps` sleeps have passed.
    void endAfterSleeps(const App& app, std::size_t sleeps) {
        // The callback scans all of endings_, so on each sleep it ends every app registered so far
        // whose threshold the recorded sleep count has reached.
        endings_.emplace_back(app, sleeps);
        sleeper_.onSleep([this] {
            for (const auto& [app, after] : endings_) {
                if (sleeper_.durations().size() >= after)
                    apps_.end(app);
            }
        });
    }

    std::vector<Sleeper::Duration> polls(std::size_t count) {
        return std::vector<Sleeper::Duration>(count, AppQuitter::kPollInterval);
    }

    // argc and argv are declared first because QCoreApplication keeps references to them.
    int argc_ = 1;
    char name_[8] = "quitter";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    FakeRunningApps apps_;
    SettableClock clock_;
    RecordingSleeper sleeper_{clock_};
    std::vector<std::pair<App, std::size_t>> endings_;
};

TEST_F(AppQuitterQuit, NoMatchesReturnsAtOnceWithoutSleeping) {
    // An empty list returns at once, with no sleep and no quit request.
    EXPECT_EQ(quit({}, 20), std::set<std::string>{});
    EXPECT_TRUE(sleeper_.durations().empty());
    EXPECT_TRUE(apps_.requests().empty());
}

TEST_F(AppQuitterQuit, AppsThatQuitAtOnceNeedNoSleep) {
    const auto mail = match(u"Mail"_qs);
    const auto notes = match(u"Notes"_qs);
    apps_.quitWhenAsked(mail.app);
    apps_.quitWhenAsked(notes.app);
    // Both apps end when asked, so the first look finds nothing running and no poll follows. The
    // requests keep the order of the matches.
    EXPECT_EQ(quit({mail, notes}, 20), std::set<std::string>{});
    EXPECT_TRUE(sleeper_.durations().empty());
    ASSERT_EQ(apps_.requests().size(), 2u);
    EXPECT_EQ(apps_.requests()[0], mail.app);
    EXPECT_EQ(apps_.requests()[1], notes.app);
}

TEST_F(AppQuitterQuit, PollsEveryThreeTenthsOfASecondUntilTheAppsHaveGone) {
    const auto mail = match(u"Mail"_qs);
    const auto notes = match(u"Notes"_qs);
    endAfterSleeps(mail.app, 1);
    endAfterSleeps(notes.app, 4);
    EXPECT_EQ(quit({mail, notes}, 20), std::set<std::string>{});
    // Notes ends on the fourth sleep, so polling stops after exactly four intervals, even though
    // Mail was gone after one.
    EXPECT_EQ(sleeper_.durations(), polls(4));
}

// 20 s of 0.3-second polls: after 66 the clock reads 19.8 s, still before
// the deadline, so a 67th runs and the loop gives up at 20.1 s.
TEST_F(AppQuitterQuit, AnAppThatStaysOpenIsReportedWhenTheTimeIsUp) {
    const auto editor = match(u"Editor"_qs);
    const auto mail = match(u"Mail"_qs);
    apps_.quitWhenAsked(mail.app);
    const Clock::Instant start = clock_.monotonic();
    EXPECT_EQ(quit({editor, mail}, 20), std::set<std::string>{"Editor"});
    EXPECT_EQ(sleeper_.durations(), polls(67));
    EXPECT_EQ(clock_.monotonic() - start, 67 * AppQuitter::kPollInterval);
    // Asked once, never again while waiting.
    EXPECT_EQ(apps_.requests().size(), 2u);
}

TEST_F(AppQuitterQuit, AnAppUnderTwoNamesIsAskedOnceAndReportedUnderBoth) {
    const auto studio = match(u"Studio"_qs);
    const AppQuitter::Match writer{u"Writer"_qs, studio.app};
    // The shared app is asked only once. It stays running through the one-second timeout and is
    // reported under both names.
    EXPECT_EQ(quit({studio, writer}, 1), (std::set<std::string>{"Studio", "Writer"}));
    EXPECT_EQ(apps_.requests().size(), 1u);
}

TEST_F(AppQuitterQuit, AnAppThatEndedBeforehandIsNotAsked) {
    const auto gone = match(u"Gone"_qs);
    apps_.end(gone.app);
    // An app that ended before quit is neither asked nor waited for.
    EXPECT_EQ(quit({gone}, 20), std::set<std::string>{});
    EXPECT_TRUE(apps_.requests().empty());
    EXPECT_TRUE(sleeper_.durations().empty());
}

// Early wake-ups only bring the next look sooner: the wait goes on to the
// deadline.
TEST_F(AppQuitterQuit, AWakeUpBeforeTimeDoesNotEndTheWait) {
    const auto editor = match(u"Editor"_qs);
    for (int i = 0; i < 3; ++i)
        sleeper_.wakeEarly(10ms, Sleeper::Result::Cancelled);
    sleeper_.wakeEarly(0ms, Sleeper::Result::Elapsed);
    endAfterSleeps(editor.app, 6);
    EXPECT_EQ(quit({editor}, 20), std::set<std::string>{});
    EXPECT_EQ(sleeper_.durations(), polls(6));

    const auto other = match(u"Other"_qs);
    // One wake after 100 ms on a one-second timeout must not cut the wait short, so the clock
    // moves at least a full second.
    sleeper_.wakeEarly(100ms, Sleeper::Result::Cancelled);
    const Clock::Instant start = clock_.monotonic();
    EXPECT_EQ(quit({other}, 1), std::set<std::string>{"Other"});
    EXPECT_GE(clock_.monotonic() - start, 1s);
}

struct TimeoutCase {
    const char* label;
    double seconds;
};

void PrintTo(const TimeoutCase& row, std::ostream* out) {
    *out << row.label;
}

class AppQuitterNoWait : public AppQuitterQuit, public testing::WithParamInterface<TimeoutCase> {};

// Without time to wait, the answer comes at once: every app is still asked,
// and those that have not ended by the first look are reported.
TEST_P(AppQuitterNoWait, ReportsWhatIsStillRunningAfterOneLook) {
    const auto editor = match(u"Editor"_qs);
    const auto mail = match(u"Mail"_qs);
    apps_.quitWhenAsked(mail.app);
    // Mail quits when asked, while Editor stays and is reported without any sleep.
    EXPECT_EQ(quit({editor, mail}, GetParam().seconds), std::set<std::string>{"Editor"});
    EXPECT_TRUE(sleeper_.durations().empty());
    EXPECT_EQ(apps_.requests().size(), 2u);
}

// Zero, negative and NaN timeouts all count as no time to wait.
INSTANTIATE_TEST_SUITE_P(Cases, AppQuitterNoWait,
                         testing::Values(TimeoutCase{"Zero", 0}, TimeoutCase{"Negative", -3},
                                         TimeoutCase{"NotANumber", std::nan("")}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
