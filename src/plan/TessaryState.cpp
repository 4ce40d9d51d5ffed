/*
 * Implements the setters of the personal plan's observable state. Each value setter goes through
 * assignIfDifferent, which stays silent on an equal value. setPlan, setRedaction and the in-place
 * changes assign or mutate and then always emit their one signal. Every signal is emitted after
 * the field is stored, so a slot that reads the getter sees the new value.
 */
#include "plan/TessaryState.h"

namespace qm {

namespace {

// Stores `value` and emits `changed` only when it differs.
template <typename T, typename Signal>
void assignIfDifferent(TessaryState* state, T& field, const T& value, Signal changed) {
    // Relies on T's operator==. For Writing that includes an exact date compare, so a start time
    // that differs by one millisecond counts as a change.
    if (field == value)
        return;
    field = value;
    // The signal comes in as a pointer to member, so one helper serves every field;
    // `state->*changed` binds it to this object before the call.
    emit(state->*changed)();
}

} // namespace

TessaryState::TessaryState(TessaryStore store, QObject* parent)
    : QObject(parent), store(std::move(store)) {}

void TessaryState::setSaved(const TessaryStore::Saved& saved) {
    assignIfDifferent(this, saved_, saved, &TessaryState::savedChanged);
}

void TessaryState::setTicks(const QSet<QString>& ticks) {
    assignIfDifferent(this, ticks_, ticks, &TessaryState::ticksChanged);
}

void TessaryState::setCleaned(const QSet<QString>& cleaned) {
    assignIfDifferent(this, cleaned_, cleaned, &TessaryState::cleanedChanged);
}

void TessaryState::setWriting(const std::optional<Writing>& writing) {
    assignIfDifferent(this, writing_, writing, &TessaryState::writingChanged);
}

void TessaryState::setPlanError(const std::optional<QString>& planError) {
    assignIfDifferent(this, planError_, planError, &TessaryState::planErrorChanged);
}

void TessaryState::setShowingWhatsSent(bool showing) {
    assignIfDifferent(this, showingWhatsSent_, showing, &TessaryState::showingWhatsSentChanged);
}

void TessaryState::setShowingWriting(bool showing) {
    assignIfDifferent(this, showingWriting_, showing, &TessaryState::showingWritingChanged);
}

void TessaryState::setConfirmingPlan(bool confirming) {
    assignIfDifferent(this, confirmingPlan_, confirming, &TessaryState::confirmingPlanChanged);
}

void TessaryState::setQuitting(const QStringList& quitting) {
    assignIfDifferent(this, quitting_, quitting, &TessaryState::quittingChanged);
}

void TessaryState::setPlan(const std::optional<AIPlan>& plan) {
    plan_ = plan;
    emit planChanged();
}

void TessaryState::setRedaction(const std::optional<Redaction>& redaction) {
    redaction_ = redaction;
    emit redactionChanged();
}

void TessaryState::changeSaved(const std::function<void(TessaryStore::Saved&)>& change) {
    change(saved_);
    emit savedChanged();
}

void TessaryState::changeWriting(const std::function<void(Writing&)>& change) {
    // With no writing in progress the change is skipped, yet writingChanged is still emitted.
    if (writing_)
        change(*writing_);
    emit writingChanged();
}

void TessaryState::changePlan(const std::function<void(AIPlan&)>& change) {
    if (plan_)
        change(*plan_);
    emit planChanged();
}

void TessaryState::insertTick(const QString& id) {
    // Emits even when `id` was already ticked; removeTick likewise emits for an id that wasn't
    // there.
    ticks_.insert(id);
    emit ticksChanged();
}

void TessaryState::removeTick(const QString& id) {
    ticks_.remove(id);
    emit ticksChanged();
}

void TessaryState::insertCleaned(const QString& id) {
    cleaned_.insert(id);
    emit cleanedChanged();
}

} // namespace qm
