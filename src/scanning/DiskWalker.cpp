#include "scanning/DiskWalker.h"

#include "platform/LinuxDirectoryLister.h"
#include "scanning/WalkError.h"
#include "scanning/WalkState.h"

#include <chrono>
#include <pthread.h>

namespace qm {

namespace {

constexpr std::size_t kWorkerStackBytes = 1024 * 1024;
// Linux keeps thread names to 15 characters.
constexpr const char* kWorkerName = "Quillmoor disk";

struct WorkerStart {
    std::shared_ptr<WalkState> state;
    std::unique_ptr<DirectoryLister> lister;
};

void* workerMain(void* argument) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
    pthread_setname_np(pthread_self(), kWorkerName);
    start->state->workerLoop(*start->lister);
    // Release the lister and the state before the run may learn that this
    // worker ended.
    std::shared_ptr<WalkState> state = std::move(start->state);
    start.reset();
    state->workerEnded();
    return nullptr;
}

// Starts one detached worker with a 1 MiB stack; false when the system refuses.
bool startWorker(const std::shared_ptr<WalkState>& state, std::unique_ptr<DirectoryLister> lister) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* start = new WorkerStart{state, std::move(lister)};
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, workerMain, start) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        delete start;
    return started;
}

} // namespace

DiskWalker::DiskWalker(WalkSpec spec, double stallLimit, DirectoryLister::Factory makeLister)
    : spec_(std::move(spec)), stallLimit_(stallLimit),
      makeLister_(makeLister ? std::move(makeLister) : LinuxDirectoryLister::factory()) {}

void DiskWalker::run(const QString& walkFolder, int threads, const Progress& progress,
                     const CancelFlag* cancel) {
    using Clock = std::chrono::steady_clock;
    if (!spec_.problems.empty())
        throw WalkError::badSpec(QString::fromStdString(spec_.problems.front()));
    auto state = std::make_shared<WalkState>(spec_, recordLimit_, descriptorBudget_);
    {
        const std::unique_ptr<DirectoryLister> lister = makeLister_();
        state->seedRoots(*lister);
    }

    // However the run ends early (cancel, stall, a throwing callback), the
    // workers stop taking work; they let go of the state on their own.
    struct StopWorkers {
        WalkState& state;
        ~StopWorkers() { state.stop(); }
    } stopWorkers{*state};

    int running = 0;
    for (int i = 0; i < std::max(threads, 1); ++i) {
        if (startWorker(state, makeLister_()))
            ++running;
    }
    if (running == 0) {
        // No thread could be made: walk on this one, without ticks.
        const std::unique_ptr<DirectoryLister> lister = makeLister_();
        state->workerLoop(*lister);
    }

    const auto isCancelled = [cancel] { return cancel && cancel->isCancelled(); };
    auto lastChange = Clock::now();
    std::int64_t lastFolders = -1;
    const auto tick = std::chrono::nanoseconds(static_cast<std::int64_t>(kTickSeconds * 1e9));
    while (running > 0) {
        if (state->waitForWorkerEnd(tick)) {
            --running;
            continue;
        }
        const WalkState::Tally tally = state->tally();
        if (progress)
            progress(tally.blocks * 512);
        if (isCancelled())
            throw WalkError::cancelled();
        const auto now = Clock::now();
        if (tally.folders == lastFolders &&
            std::chrono::duration<double>(now - lastChange).count() > stallLimit_)
            throw WalkError::stalled();
        if (tally.folders != lastFolders) {
            lastChange = now;
            lastFolders = tally.folders;
        }
    }

    if (isCancelled())
        throw WalkError::cancelled();
    // A worker that ran out of memory leaves a walk too big to measure.
    if (state->tooBig() || state->workerFailed())
        throw WalkError::tooBig();
    if (progress)
        progress(state->tally().blocks * 512);
    state->takeResults().write(walkFolder);
}

} // namespace qm
