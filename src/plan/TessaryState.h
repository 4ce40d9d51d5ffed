#pragma once

#include "plan/AIPlan.h"
#include "plan/Redaction.h"
#include "plan/TessaryStore.h"
#include "support/CancelFlag.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// The running task that writes or follows a plan. A coroutine can't be
// stopped from outside, so the task polls this handle's flag and whoever
// holds the handle stops it through cancel().
class PlanTask {
public:
    PlanTask() : flag_(std::make_shared<CancelFlag>()) {}

    void cancel() const { flag_->cancel(); }
    bool isCancelled() const { return flag_->isCancelled(); }
    // For the task to poll or wait on; shared, so it outlives a cleared handle.
    const std::shared_ptr<CancelFlag>& flag() const { return flag_; }

    // The same running task.
    bool operator==(const PlanTask& other) const { return flag_ == other.flag_; }

private:
    std::shared_ptr<CancelFlag> flag_;
};

// The observable state of the personal plan. One lives for the whole run;
// the plan flows change it and the plan screens read it. Every observed field
// has its own change signal. Assigning a value equal to the current one is
// silent, except for `plan` and `redaction`, which notify on every
// assignment; the in-place changes notify on every call.
class TessaryState : public QObject {
    Q_OBJECT
    Q_PROPERTY(qm::TessaryStore::Saved saved READ saved WRITE setSaved NOTIFY savedChanged)
    Q_PROPERTY(std::optional<qm::AIPlan> plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QSet<QString> ticks READ ticks WRITE setTicks NOTIFY ticksChanged)
    Q_PROPERTY(QSet<QString> cleaned READ cleaned WRITE setCleaned NOTIFY cleanedChanged)
    Q_PROPERTY(std::optional<qm::TessaryState::Writing> writing READ writing WRITE setWriting NOTIFY
                   writingChanged)
    Q_PROPERTY(
        std::optional<QString> planError READ planError WRITE setPlanError NOTIFY planErrorChanged)
    Q_PROPERTY(bool showingWhatsSent READ showingWhatsSent WRITE setShowingWhatsSent NOTIFY
                   showingWhatsSentChanged)
    Q_PROPERTY(bool showingWriting READ showingWriting WRITE setShowingWriting NOTIFY
                   showingWritingChanged)
    Q_PROPERTY(bool confirmingPlan READ confirmingPlan WRITE setConfirmingPlan NOTIFY
                   confirmingPlanChanged)
    Q_PROPERTY(std::optional<qm::Redaction> redaction READ redaction WRITE setRedaction NOTIFY
                   redactionChanged)
    Q_PROPERTY(QStringList quitting READ quitting WRITE setQuitting NOTIFY quittingChanged)

public:
    // The progress of a plan being written.
    struct Writing {
        // In the order the writing sheet shows them.
        enum class Stage { Sending, Reading, Writing, Checking };

        Stage stage = Stage::Sending;
        int actions = 0; // suggestions written so far, as the server reports
        QDateTime started;
        bool retrying = false; // the AI service is busy; the server tries again
        bool again = false;    // the first try failed; the plan is written a second time
        bool offline = false;  // the last status request failed; waiting to ask again

        // Dates compare exactly.
        bool operator==(const Writing&) const = default;
    };

    // Fresh settings with a new device id; `store` is where the plan files live.
    explicit TessaryState(TessaryStore store, QObject* parent = nullptr);

    const TessaryStore::Saved& saved() const { return saved_; }
    const std::optional<AIPlan>& plan() const { return plan_; }
    const QSet<QString>& ticks() const { return ticks_; }
    const QSet<QString>& cleaned() const { return cleaned_; }
    const std::optional<Writing>& writing() const { return writing_; }
    const std::optional<QString>& planError() const { return planError_; }
    bool showingWhatsSent() const { return showingWhatsSent_; }
    bool showingWriting() const { return showingWriting_; }
    bool confirmingPlan() const { return confirmingPlan_; }
    const std::optional<Redaction>& redaction() const { return redaction_; }
    const QStringList& quitting() const { return quitting_; }

    // Silent when equal.
    void setSaved(const TessaryStore::Saved& saved);
    void setTicks(const QSet<QString>& ticks);
    void setCleaned(const QSet<QString>& cleaned);
    void setWriting(const std::optional<Writing>& writing);
    void setPlanError(const std::optional<QString>& planError);
    void setShowingWhatsSent(bool showing);
    void setShowingWriting(bool showing);
    void setConfirmingPlan(bool confirming);
    void setQuitting(const QStringList& quitting);
    // Always notify.
    void setPlan(const std::optional<AIPlan>& plan);
    void setRedaction(const std::optional<Redaction>& redaction);

    // In-place changes: each call notifies once, whether or not the value
    // changed. `change` runs only when there is a value to change.
    void changeSaved(const std::function<void(TessaryStore::Saved&)>& change);
    void changeWriting(const std::function<void(Writing&)>& change);
    void changePlan(const std::function<void(AIPlan&)>& change);
    void insertTick(const QString& id);
    void removeTick(const QString& id);
    void insertCleaned(const QString& id);

    // The task that writes or follows a plan, so that it can be stopped.
    std::optional<PlanTask> planTask;
    // Where the plan files live.
    TessaryStore store;

signals:
    void savedChanged();
    void planChanged();
    void ticksChanged();
    void cleanedChanged();
    void writingChanged();
    void planErrorChanged();
    void showingWhatsSentChanged();
    void showingWritingChanged();
    void confirmingPlanChanged();
    void redactionChanged();
    void quittingChanged();

private:
    TessaryStore::Saved saved_;
    std::optional<AIPlan> plan_;
    QSet<QString> ticks_;
    QSet<QString> cleaned_;
    std::optional<Writing> writing_;
    std::optional<QString> planError_;
    bool showingWhatsSent_ = false;
    bool showingWriting_ = false;
    bool confirmingPlan_ = false;
    std::optional<Redaction> redaction_;
    QStringList quitting_;
};

} // namespace qm
