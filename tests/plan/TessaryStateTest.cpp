/*
 * Checks that a TessaryState built over a TessaryStore in a fresh temporary folder starts with
 * default settings and its own device ID. It also checks that each plain setter emits its
 * property's change signal only when the value differs, while setPlan and setRedaction emit on
 * every call. The fixture attaches a QSignalSpy to all eleven change signals, and notified()
 * drains them, so each check sees only the signals raised since the previous drain. The in-place
 * change*, insert* and remove* helpers are checked to emit on every call that reaches a present
 * value, and to skip their callback when the optional is empty. A last case checks that copies of
 * a PlanTask share one cancel flag.
 */
#include "plan/TessaryState.h"

#include "PlanTestSupport.h"
#include "support/IsoDate.h"
#include "support/Uuid.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using Writing = TessaryState::Writing;

namespace {

// Spies on every change signal, so that a case can check that only the
// expected property spoke.
class TessaryStateTest : public ::testing::Test {
protected:
    // The constructor body runs after temp_, state_ and spies_ have been built in declaration
    // order, so every spy attaches to the finished state_; anything state_ emitted while it was
    // being built is not counted.
    TessaryStateTest() {
        const std::vector<std::pair<const char*, void (TessaryState::*)()>> changes = {
            {"saved", &TessaryState::savedChanged},
            {"plan", &TessaryState::planChanged},
            {"ticks", &TessaryState::ticksChanged},
            {"cleaned", &TessaryState::cleanedChanged},
            {"writing", &TessaryState::writingChanged},
            {"planError", &TessaryState::planErrorChanged},
            {"showingWhatsSent", &TessaryState::showingWhatsSentChanged},
            {"showingWriting", &TessaryState::showingWritingChanged},
            {"confirmingPlan", &TessaryState::confirmingPlanChanged},
            {"redaction", &TessaryState::redactionChanged},
            {"quitting", &TessaryState::quittingChanged},
        };
        // Each spy is keyed by the same short name that notified() reports and that the rows'
        // expected maps use.
        for (const auto& [name, signal] : changes)
            spies_.emplace(name, std::make_unique<QSignalSpy>(&state_, signal));
    }

    // How often each property spoke since the last call; only non-zero ones.
    std::map<std::string, int> notified() {
        // Only spies that fired are entered, so an expected empty map means no signal at all;
        // clearing every spy makes the next call count from zero again.
        std::map<std::string, int> counts;
        for (auto& [name, spy] : spies_) {
            if (spy->count() > 0)
                counts[name] = static_cast<int>(spy->count());
            spy->clear();
        }
        return counts;
    }

    // Returns the same fixed value on every call, so two calls compare equal; a case that needs a
    // different Writing changes one field of this value.
    static Writing writing() {
        Writing value;
        value.stage = Writing::Stage::Reading;
        value.actions = 3;
        value.started = *parseIsoDate(u"2025-03-01T10:20:30Z");
        return value;
    }

    // temp_ is declared before state_, so its directory exists when the store inside state_ is
    // constructed from its path.
    QTemporaryDir temp_;
    TessaryState state_{TessaryStore(temp_.path())};
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies_;
};

TEST_F(TessaryStateTest, StartsFreshWithItsOwnDevice) {
    EXPECT_TRUE(isUuidText(state_.saved().deviceID));
    // The generated device ID is lower-case UUID text.
    EXPECT_EQ(state_.saved().deviceID, state_.saved().deviceID.toLower());
    EXPECT_TRUE(state_.saved().replaceFileNames);
    EXPECT_FALSE(state_.saved().askBeforeEach || state_.saved().hasSent);
    EXPECT_FALSE(state_.plan() || state_.writing() || state_.planError() || state_.redaction());
    EXPECT_TRUE(state_.ticks().isEmpty() && state_.cleaned().isEmpty() &&
                state_.quitting().isEmpty());
    EXPECT_FALSE(state_.showingWhatsSent() || state_.showingWriting() || state_.confirmingPlan());
    EXPECT_FALSE(state_.planTask);
    EXPECT_EQ(state_.store.folder(), temp_.path());

    const TessaryState other{TessaryStore(temp_.path())};
    EXPECT_NE(other.saved().deviceID, state_.saved().deviceID);
}

// Each change, and how often each property tells about it. Rows run in order
// on one state, so a row sees what the rows before it left.
TEST_F(TessaryStateTest, AssignmentsNotifyOnlyTheirPropertyAndOnlyOnChange) {
    // Both are default-constructed values held in optionals; reusing the same object twice below
    // still produces two signals, because these two setters do no equality check.
    const std::optional<AIPlan> kPlan(std::in_place);
    const std::optional<Redaction> kRedaction(std::in_place);
    // A copy of the initial settings, captured by reference, so the "other settings" row changes
    // this copy and the check after the loop sees hasSent set.
    TessaryStore::Saved saved = state_.saved();
    struct Row {
        const char* name;
        std::function<void(TessaryState&)> change;
        std::map<std::string, int> expected;
    };
    // Row order matters: "confirming" sets false on a flag that is already false, so it is silent,
    // while "sheet closes" only emits because the row before it opened the sheet.
    const std::vector<Row> rows = {
        {"equal settings", [&](TessaryState& s) { s.setSaved(saved); }, {}},
        {"other settings",
         [&](TessaryState& s) {
             saved.hasSent = true;
             s.setSaved(saved);
         },
         {{"saved", 1}}},
        {"flag on", [](TessaryState& s) { s.setShowingWriting(true); }, {{"showingWriting", 1}}},
        {"flag on again", [](TessaryState& s) { s.setShowingWriting(true); }, {}},
        {"sheet", [](TessaryState& s) { s.setShowingWhatsSent(true); }, {{"showingWhatsSent", 1}}},
        {"sheet closes",
         [](TessaryState& s) { s.setShowingWhatsSent(false); },
         {{"showingWhatsSent", 1}}},
        {"confirming", [](TessaryState& s) { s.setConfirmingPlan(false); }, {}},
        {"confirming on",
         [](TessaryState& s) { s.setConfirmingPlan(true); },
         {{"confirmingPlan", 1}}},
        {"no writing stays none", [](TessaryState& s) { s.setWriting(std::nullopt); }, {}},
        {"writing starts", [](TessaryState& s) { s.setWriting(writing()); }, {{"writing", 1}}},
        {"equal writing", [](TessaryState& s) { s.setWriting(writing()); }, {}},
        {"writing a second later",
         [](TessaryState& s) {
             Writing later = writing();
             // Only the start time differs from writing(), and a one-second difference is enough
             // to count as a change.
             later.started = later.started.addSecs(1);
             s.setWriting(later);
         },
         {{"writing", 1}}},
        {"writing ends", [](TessaryState& s) { s.setWriting(std::nullopt); }, {{"writing", 1}}},
        {"error", [](TessaryState& s) { s.setPlanError("Gone."); }, {{"planError", 1}}},
        {"same error", [](TessaryState& s) { s.setPlanError("Gone."); }, {}},
        {"error cleared",
         [](TessaryState& s) { s.setPlanError(std::nullopt); },
         {{"planError", 1}}},
        {"ticks",
         [](TessaryState& s) {
             s.setTicks({"a", "b"});
         },
         {{"ticks", 1}}},
        {"same ticks",
         [](TessaryState& s) {
             // Ticks are a set, so the reversed order is the same value and nothing is emitted;
             // quitting is a list, and reordering it further down does emit.
             s.setTicks({"b", "a"});
         },
         {}},
        {"cleaned", [](TessaryState& s) { s.setCleaned({"c"}); }, {{"cleaned", 1}}},
        {"same cleaned", [](TessaryState& s) { s.setCleaned({"c"}); }, {}},
        {"quitting",
         [](TessaryState& s) {
             s.setQuitting({"Mail", "Notes"});
         },
         {{"quitting", 1}}},
        {"same quitting",
         [](TessaryState& s) {
             s.setQuitting({"Mail", "Notes"});
         },
         {}},
        {"quitting reordered",
         [](TessaryState& s) {
             s.setQuitting({"Notes", "Mail"});
         },
         {{"quitting", 1}}},
        // No equality for these two.
        {"no plan again", [](TessaryState& s) { s.setPlan(std::nullopt); }, {{"plan", 1}}},
        {"same plan twice",
         [&](TessaryState& s) {
             s.setPlan(kPlan);
             s.setPlan(kPlan);
         },
         {{"plan", 2}}},
        {"same redaction twice",
         [&](TessaryState& s) {
             s.setRedaction(kRedaction);
             s.setRedaction(kRedaction);
         },
         {{"redaction", 2}}},
    };
    // Each row runs against the shared state_ and is then checked against the drained counts;
    // SCOPED_TRACE adds the row name to any failure message.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.change(state_);
        EXPECT_EQ(notified(), row.expected);
    }
    // The rows' effects persist on the state: hasSent came from "other settings", and the last
    // quitting value is the reordered list.
    EXPECT_TRUE(state_.saved().hasSent);
    EXPECT_EQ(state_.quitting(), (QStringList{"Notes", "Mail"}));
}

TEST_F(TessaryStateTest, InPlaceChangesAlwaysNotify) {
    state_.setWriting(writing());
    state_.setPlan(std::optional<AIPlan>(std::in_place));
    // Drains the signals from the setup above, so the counts below start from zero.
    notified();

    state_.changeWriting([](Writing& value) { value.offline = true; });
    EXPECT_EQ(notified(), (std::map<std::string, int>{{"writing", 1}}));
    EXPECT_TRUE(state_.writing()->offline);

    // This sets offline to the value it already has, and changeSaved sets replaceFileNames, which
    // is true by default; both still emit, so in-place changes are not compared.
    state_.changeWriting([](Writing& value) { value.offline = true; });
    state_.changeSaved([](TessaryStore::Saved& saved) { saved.replaceFileNames = true; });
    state_.changePlan([](AIPlan& plan) { plan.actions.clear(); });
    // Ticks reach three: the second insert of "a" and the removal of "b", which is not in the set,
    // each emit even though the set ends as just "a".
    state_.insertTick("a");
    state_.insertTick("a");
    state_.removeTick("b");
    state_.insertCleaned("a");
    EXPECT_EQ(notified(),
              (std::map<std::string, int>{
                  {"writing", 1}, {"saved", 1}, {"plan", 1}, {"ticks", 3}, {"cleaned", 1}}));
    EXPECT_EQ(state_.ticks(), QSet<QString>{"a"});
    EXPECT_EQ(state_.cleaned(), QSet<QString>{"a"});
}

// With writing and plan both empty, the in-place helpers never call their callback and do not
// create a value.
TEST_F(TessaryStateTest, InPlaceChangeOfAnAbsentValueChangesNothing) {
    bool ran = false;
    state_.changeWriting([&](Writing&) { ran = true; });
    state_.changePlan([&](AIPlan&) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(state_.writing() || state_.plan());
}

// setProperty returns true only for a declared property, so these calls prove both properties are
// reachable by name through Qt's meta-object system.
TEST_F(TessaryStateTest, PropertiesReadAndWriteThroughTheMetaObject) {
    EXPECT_TRUE(state_.setProperty("showingWriting", true));
    EXPECT_EQ(notified(), (std::map<std::string, int>{{"showingWriting", 1}}));
    EXPECT_TRUE(state_.property("showingWriting").toBool());

    // The writing property carries std::optional<Writing> inside the QVariant, and reading it back
    // gives an equal value.
    EXPECT_TRUE(state_.setProperty("writing", QVariant::fromValue(std::optional(writing()))));
    EXPECT_EQ(state_.property("writing").value<std::optional<Writing>>(), writing());
    EXPECT_EQ(notified(), (std::map<std::string, int>{{"writing", 1}}));
}

// flag() hands out the shared cancel flag; a copy compares equal to its original, while a fresh
// PlanTask does not. Cancelling and then destroying the original still leaves both the flag and
// the copy cancelled.
TEST(PlanTask, CancelReachesTheTaskThroughACopyOfTheHandle) {
    std::optional<PlanTask> held = PlanTask();
    const std::shared_ptr<CancelFlag> flag = held->flag();
    const PlanTask copy = *held;
    EXPECT_TRUE(copy == *held);
    EXPECT_FALSE(PlanTask() == *held);
    held->cancel();
    held.reset();
    EXPECT_TRUE(flag->isCancelled());
    EXPECT_TRUE(copy.isCancelled());
}

} // namespace
