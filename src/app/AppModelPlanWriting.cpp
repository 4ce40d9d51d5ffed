// Writing a personal plan on the plan server and following it until it is shown.
#include "app/AppModel.h"
#include "support/Error.h"
#include "support/Uuid.h"

#include <QPointer>

namespace qm {

namespace {

using Cancelled = TessaryAPI::Cancelled;
using Failure = TessaryAPI::Failure;
using Writing = TessaryState::Writing;

// Pause between status polls while the server reports the run as still running; kRetryWait is used
// instead after a retryable failure.
constexpr std::chrono::seconds kRunningWait{4};
constexpr std::chrono::seconds kRetryWait{10};
// 82800 seconds is 23 hours. It only chooses the message for a run the server no longer knows: one
// found missing after 3600 seconds gets the "couldn't reach its server" text, and one found
// missing after 83000 seconds gets the "waited a day" text.
constexpr qint64 kLostRunAge = 82800; // seconds: a run the server may have dropped
// followPlan checks this before each poll: once a run's start is 86400 or more seconds old, the
// pending file and the server's run are dropped and expired() is thrown.
constexpr qint64 kKeptRunAge = 86400; // seconds: the server keeps a run for a day

// A run followed past the day the server keeps it can't come back any more.
Failure expired() {
    return Failure(QStringLiteral("expired"),
                   QStringLiteral("Quillmoor couldn't get your plan from its server for a day, so "
                                  "it stopped waiting. Ask for a new one when you're ready."),
                   false);
}

// "writing" maps to Writing and "waiting" to Sending; every other text, including "retrying" and
// any text the server adds later, maps to Reading.
Writing::Stage stageOf(const QString& text) {
    if (text == QLatin1String("writing"))
        return Writing::Stage::Writing;
    if (text == QLatin1String("waiting"))
        return Writing::Stage::Sending;
    return Writing::Stage::Reading;
}

// Asks the server to forget a run; nobody waits for it and nothing it meets matters.
QCoro::Task<> deleteRun(std::optional<QUrl> server, QString runID, QString device) {
    if (!server)
        co_return;
    try {
        const TessaryAPI api(*server);
        QCoro::Task<> call = api.deletePlan(runID, device);
        co_await call;
    } catch (...) {
    }
}

} // namespace

// An Error, or anything derived from it, gives its message(); any other exception gives what()
// read as UTF-8. The writing sheet is opened so the message is seen.
void AppModel::planFailed(const std::exception& error) {
    assertMainThread();
    const auto* known = dynamic_cast<const Error*>(&error);
    tessary_->setPlanError(known ? known->message() : QString::fromUtf8(error.what()));
    tessary_->setShowingWriting(true);
}

// Ignored while a run is already being written, with no scan, or with no plan server. A missing
// redaction is built in startPlanRun; the settings and scan URL are copied into the task here, so
// later changes don't reach this run.
void AppModel::writePlan(std::optional<Redaction> redaction) {
    assertMainThread();
    if (tessary_->writing() || !scanURL_ || !hasPlanServer())
        return;
    tessary_->setShowingWhatsSent(false);
    tessary_->setRedaction(std::nullopt);
    tessary_->setPlanError(std::nullopt);
    Writing writing;
    writing.stage = Writing::Stage::Sending;
    writing.started = environment_.clock->now();
    tessary_->setWriting(writing);
    tessary_->setShowingWriting(true);
    const TessaryStore::Saved& saved = tessary_->saved();
    // Stored as the current task so that stopWritingPlan can cancel it and endPlanTask can tell it
    // apart from a newer one.
    const PlanTask task;
    tessary_->planTask = task;
    // Runs on by itself; every way it ends clears the writing state.
    finishPlanTask(task, startPlanRun(task.flag(), std::move(redaction), saved.replaceFileNames,
                                      saved.deviceID, *scanURL_));
}

void AppModel::stopWritingPlan() {
    assertMainThread();
    if (tessary_->planTask) {
        tessary_->planTask->cancel();
        tessary_->planTask.reset();
    }
    // The task may not have saved its file yet; it checks its flag before it does.
    if (const std::optional<TessaryStore::PendingPlan> pending = tessary_->store.loadPending())
        dropPendingPlan(*pending);
    else
        tessary_->store.savePending(std::nullopt);
    // The state is cleared now rather than when the task ends. The cancelled task then only calls
    // endPlanTask, which finds no current task and clears again harmlessly.
    tessary_->setWriting(std::nullopt);
    tessary_->setPlanError(std::nullopt);
    tessary_->setShowingWriting(false);
}

// Example: run A is stopped and run B is started; when A finally ends, planTask holds B, which
// differs from A, so B's writing state is left alone.
void AppModel::endPlanTask(const PlanTask& task) {
    // A run that was stopped ends after a newer one may have started.
    if (tessary_->planTask && !(*tessary_->planTask == task))
        return;
    tessary_->setWriting(std::nullopt);
    tessary_->planTask.reset();
}

// The exception is caught into optionals and reported only after the awaits. By then the model may
// have gone (checked through self) or the task may have been cancelled. Failure is tried before
// Error, so a Failure never reaches the Error branch.
QCoro::Task<> AppModel::finishPlanTask(PlanTask task, QCoro::Task<> work) {
    QPointer<AppModel> self(this);
    std::optional<Failure> failure;
    std::optional<Error> error;
    std::optional<QString> other;
    try {
        co_await work;
    } catch (const Cancelled&) {
        // Stopped on purpose: nothing to tell.
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const Error& caught) {
        error = caught;
    } catch (const std::exception& caught) {
        other = QString::fromUtf8(caught.what());
    } catch (...) {
        other = QStringLiteral("The plan could not be written.");
    }
    if (!self)
        co_return;
    // A stopped run has nothing more to say.
    if (task.flag()->isCancelled()) {
        endPlanTask(task);
        co_return;
    }
    // At most one of the three is set.
    if (failure)
        planFailed(*failure);
    else if (error)
        planFailed(*error);
    else if (other)
        planFailed(Error(*other));
    // Runs after the error is recorded, so the writing state goes while the error and the open
    // sheet stay.
    endPlanTask(task);
}

// The redaction is built if needed, then the pending run is saved before the server is called, so
// a restart can pick it up through resumePendingPlan. The key is stored as base64 and decoded
// again by followPlan.
QCoro::Task<> AppModel::startPlanRun(std::shared_ptr<CancelFlag> flag,
                                     std::optional<Redaction> redaction, bool replaceFileNames,
                                     QString device, QString scanURL) {
    QPointer<AppModel> self(this);
    if (!redaction) {
        QCoro::Task<Redaction> work = background_.run(
            [scanURL, replaceFileNames] { return makeRedaction(scanURL, replaceFileNames); });
        Redaction built = co_await work;
        redaction = std::move(built);
        // The model went during the background build; finishPlanTask will find self empty and stop
        // there.
        if (!self)
            throw Cancelled();
    }
    const QByteArray key = TessaryAPI::newKey();
    TessaryStore::PendingPlan pending;
    pending.runID = newLowercaseUuidText();
    pending.resultKey = TessaryAPI::keyBase64(key);
    pending.placeholders = redaction->placeholders;
    pending.started = environment_.clock->now();
    // This covers a stop that came during the build, before anything was saved.
    if (flag->isCancelled())
        throw Cancelled();
    tessary_->store.savePending(pending);

    const TessaryAPI api(*environment_.planServer);
    QCoro::Task<> call = api.startPlan(pending.runID, device, key, redaction->scan, flag.get());
    // Any failure is rethrown for finishPlanTask to report. Only a failure other than offline
    // removes the pending file.
    try {
        co_await call;
    } catch (const Failure& failure) {
        // Offline, the run may yet have reached the server: kept for the next start.
        if (self && !(failure == Failure::offline()))
            tessary_->store.savePending(std::nullopt);
        throw;
    }
    if (!self)
        throw Cancelled();
    // Set only after the server accepted the run; from then on writePlanTapped asks for
    // confirmation instead of showing what is sent, unless askBeforeEach is set.
    tessary_->changeSaved([](TessaryStore::Saved& saved) { saved.hasSent = true; });
    tessary_->store.saveSettings(tessary_->saved());
    QCoro::Task<> following = followPlan(std::move(pending), flag);
    co_await following;
}

// The stored key must decode as strict base64 to exactly 32 bytes, otherwise the file is dropped
// and the run is unreadable. After that the loop checks the run's age, polls once, acts on the
// answer, and sleeps before the next poll.
QCoro::Task<> AppModel::followPlan(TessaryStore::PendingPlan pending,
                                   std::shared_ptr<CancelFlag> flag) {
    QPointer<AppModel> self(this);
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        pending.resultKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray key = decoded.decoded;
    const bool keyValid = decoded && key.size() == 32;
    if (!keyValid) {
        tessary_->store.savePending(std::nullopt);
        throw Failure::unreadable();
    }
    // The pending file is kept, for a start that has a server.
    if (!environment_.planServer)
        throw Failure::noServer();
    const QUrl server = *environment_.planServer;
    for (;;) {
        if (pending.started.secsTo(environment_.clock->now()) >= kKeptRunAge) {
            dropPendingPlan(pending);
            throw expired();
        }
        std::optional<TessaryAPI::RunStatus> status;
        std::optional<Failure> failure;
        {
            const TessaryAPI api(server);
            QCoro::Task<TessaryAPI::RunStatus> call =
                api.status(pending.runID, tessary_->saved().deviceID, key, flag.get());
            try {
                TessaryAPI::RunStatus answer = co_await call;
                status = std::move(answer);
            } catch (const Failure& caught) {
                failure = caught;
            }
        }
        if (!self)
            throw Cancelled();
        // Every branch below that neither throws nor returns sets a non-zero wait.
        std::chrono::seconds wait{0};
        if (status) {
            if (tessary_->writing())
                tessary_->changeWriting([](Writing& writing) { writing.offline = false; });
            // Each change is made only while a writing state exists. actions is clamped into int
            // range: -3 becomes 0, and a count above INT32_MAX becomes INT32_MAX.
            if (const auto* running = std::get_if<TessaryAPI::RunStatus::Running>(&status->value)) {
                if (tessary_->writing())
                    tessary_->changeWriting([&](Writing& writing) {
                        writing.stage = stageOf(running->stage);
                        writing.retrying = running->stage == QLatin1String("retrying");
                        writing.again = running->again;
                        writing.actions = static_cast<int>(
                            std::clamp<std::int64_t>(running->actions, 0, INT32_MAX));
                    });
                wait = kRunningWait;
            } else if (const auto* done =
                           std::get_if<TessaryAPI::RunStatus::Done>(&status->value)) {
                if (tessary_->writing())
                    tessary_->changeWriting(
                        [](Writing& writing) { writing.stage = Writing::Stage::Checking; });
                QCoro::Task<> receiving = receivePlan(
                    done->suggestions.restoringPlaceholders(pending.placeholders), flag);
                // The failure is held so that the pending file and the server run are dropped
                // whether receiving worked or not; dropping touches the model, so it waits for
                // self.
                std::exception_ptr received;
                try {
                    co_await receiving;
                } catch (...) {
                    received = std::current_exception();
                }
                if (self)
                    dropPendingPlan(pending);
                if (received)
                    std::rethrow_exception(received);
                co_return;
            } else {
                // The server's own failure is passed on unchanged, after the run is dropped.
                const auto& failed = std::get<TessaryAPI::RunStatus::Failed>(status->value);
                dropPendingPlan(pending);
                throw failed.failure;
            }
        } else if (failure->retryable) {
            if (tessary_->writing()) {
                const bool offline = *failure == Failure::offline();
                tessary_->changeWriting([offline](Writing& writing) { writing.offline = offline; });
            }
            wait = kRetryWait;
        } else if (failure->code == QLatin1String("plan_not_found")) {
            tessary_->store.savePending(std::nullopt);
            const qint64 age = pending.started.secsTo(environment_.clock->now());
            throw Failure(
                failure->code,
                age < kLostRunAge
                    ? QStringLiteral("Your plan didn't start because Quillmoor couldn't reach its "
                                     "server. Nothing was counted; try again.")
                    : QStringLiteral("Your plan waited a day on Quillmoor's server without being "
                                     "picked up, so it was deleted. Ask for a new one when you're "
                                     "ready."),
                false);
        } else {
            // Any other failure ends the run and is rethrown with its code and message.
            tessary_->store.savePending(std::nullopt);
            throw Failure(failure->code, failure->message(), false);
        }
        // The sleep watches the same flag, so a stop ends the wait at once instead of after up to
        // 10 seconds.
        QCoro::Task<Sleeper::Result> sleeping = environment_.sleeper->sleep(wait, *flag);
        const Sleeper::Result slept = co_await sleeping;
        if (!self || slept == Sleeper::Result::Cancelled)
            throw Cancelled();
    }
}

QCoro::Task<> AppModel::receivePlan(JSONValue suggestions, std::shared_ptr<CancelFlag> flag) {
    QPointer<AppModel> self(this);
    if (!scanURL_)
        throw Failure(QStringLiteral("no_scan"),
                      QStringLiteral("Scan this %1 again to see your plan.")
                          .arg(environment_.platform->machineName),
                      false);
    QCoro::Task<AIPlan> work = buildInBackground(std::move(suggestions), *scanURL_);
    AIPlan plan = co_await work;
    if (!self || flag->isCancelled())
        throw Cancelled();
    // The view moves only while the writing sheet is open, nothing is selected, or the selection
    // is home. It goes to the first group in allCases order that has actions, or to Safe when
    // every group is empty.
    showPlan(std::move(plan), {}, false);
    const AIPlan& shown = *tessary_->plan();
    if (tessary_->showingWriting() || !selection_ || *selection_ == SidebarItem::home()) {
        PlanGroup first = PlanGroup::Safe;
        for (const PlanGroup group : PlanGroup::allCases()) {
            if (!shown.actionsIn(group).isEmpty()) {
                first = group;
                break;
            }
        }
        setSelection(SidebarItem::planGroup(first));
    }
    // Closes the sheet, and also stops a later plan from counting it as open.
    tessary_->setShowingWriting(false);
}

// The local file is cleared first; the server delete is started unawaited, and with no server only
// the local file goes.
void AppModel::dropPendingPlan(const TessaryStore::PendingPlan& pending) {
    tessary_->store.savePending(std::nullopt);
    deleteRun(environment_.planServer, pending.runID, tessary_->saved().deviceID);
}

} // namespace qm
