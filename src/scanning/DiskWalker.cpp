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
    state->workersEnded.release();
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
                     const CancelCheck& isCancelled) {
    using Clock = std::chrono::steady_clock;
    auto state = std::make_shared<WalkState>(spec_, recordLimit_);
    {
        const std::unique_ptr<DirectoryLister> lister = makeLister_();
        state->seedRoots(*lister);
    }

    // However the run ends early (cancel, stall, a throwing callback), the
    // workers stop taking work; they let go of the state on their own.
    struct StopWorkers {
        WalkState& state;
        ~StopWorkers() {
            {
                const std::lock_guard lock(state.mutex);
                state.cancelled = true;
            }
            state.condition.notify_all();
        }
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

    auto lastChange = Clock::now();
    std::int64_t lastFolders = -1;
    const auto tick = std::chrono::nanoseconds(static_cast<std::int64_t>(kTickSeconds * 1e9));
    while (running > 0) {
        if (state->workersEnded.try_acquire_for(tick)) {
            --running;
            continue;
        }
        std::int64_t blocks;
        std::int64_t folders;
        {
            const std::lock_guard lock(state->mutex);
            blocks = state->totalBlocks;
            folders = state->folders;
        }
        if (progress)
            progress(blocks * 512);
        if (isCancelled && isCancelled())
            throw WalkError::cancelled();
        const auto now = Clock::now();
        if (folders == lastFolders &&
            std::chrono::duration<double>(now - lastChange).count() > stallLimit_)
            throw WalkError::stalled();
        if (folders != lastFolders) {
            lastChange = now;
            lastFolders = folders;
        }
    }

    if (isCancelled && isCancelled())
        throw WalkError::cancelled();
    std::unique_lock lock(state->mutex);
    // A worker that ran out of memory leaves a walk too big to measure.
    if (state->tooBig || state->workerFailed)
        throw WalkError::tooBig();
    const std::int64_t blocks = state->totalBlocks;
    lock.unlock();
    if (progress)
        progress(blocks * 512);
    lock.lock();
    state->writeResults(walkFolder);
}

} // namespace qm
