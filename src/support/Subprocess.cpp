/*
 * Starts a program with posix_spawn and lets the caller read its output and wait for it to end,
 * with optional deadlines. The constructor sets up output and error pipes as requested, an eventfd
 * that interrupt() uses to wake read(), and, where the kernel offers one, a process descriptor
 * that becomes readable when the child exits. pollExit records the exit without reaping the child,
 * so its process and group ids stay valid for terminate and kill until the destructor reaps it or
 * hands it to a detached thread. read and readLines pump the pipes into callbacks. run combines
 * them into one call with a time limit, then a terminate and a kill.
 */
#include "support/Subprocess.h"

#include "support/ErrnoText.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qm {

namespace {

// Without process descriptors the exit is polled at this pace.
constexpr int kExitPollMs = 20;
// The size of the buffer that readOnce puts on the stack, and so the most that one callback
// receives at a time.
constexpr std::size_t kReadBytes = 65536;

QString systemText(int error) {
    return QString::fromLocal8Bit(errnoText(error).c_str());
}

// Setting fd to -1 makes a second call, or the destructor, skip a descriptor that is already
// closed.
void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Gives -1 when the system call is unknown at build time or fails; callers then poll for the exit
// instead.
int pidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

// Milliseconds until the deadline for poll(): -1 without one, at least 1
// while it has not passed, so the loop never spins on a zero time-out.
int pollTimeout(const Subprocess::Deadline& deadline) {
    // The ceiling turns any positive remainder into at least 1 ms: 0.3 ms left gives 1. The
    // 60-second cap keeps the count within an int, and the loops recompute the wait each time
    // round.
    if (!deadline)
        return -1;
    const auto left = *deadline - Subprocess::Clock::now();
    if (left <= Subprocess::Clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 60'000));
}

bool passed(const Subprocess::Deadline& deadline) {
    return deadline && Subprocess::Clock::now() >= *deadline;
}

// Attributes and file actions, destroyed on every path out of the constructor.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// The thread blocks in waitpid until the child ends, so it does not stay a zombie; it retries when
// a signal interrupts it. The pid is captured by value because the Subprocess may be gone by then.
void reapInBackground(pid_t pid) {
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

QStringList Subprocess::currentEnvironment() {
    QStringList entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.append(QFile::decodeName(*entry));
    return entries;
}

// The prefix includes "=", so "AB=1" never matches the name "A". The first match is replaced and
// any later ones are removed: ["A=1","B=2","A=3"] with A and 9 gives ["A=9","B=2"]. A name not
// present is appended.
QStringList Subprocess::withVariable(QStringList environment, const QString& name,
                                     const QString& value) {
    const QString prefix = name + QLatin1Char('=');
    const QString entry = prefix + value;
    bool replaced = false;
    for (auto it = environment.begin(); it != environment.end();) {
        if (it->startsWith(prefix)) {
            if (replaced) {
                it = environment.erase(it);
                continue;
            }
            *it = entry;
            replaced = true;
        }
        ++it;
    }
    if (!replaced)
        environment.append(entry);
    return environment;
}

Subprocess::Subprocess(const Options& options) : executable_(options.executable) {
    // A pipe for standard input is a caller's error, not a failure to start, so it throws
    // invalid_argument and not StartError.
    if (options.input.kind() == Target::Kind::Pipe)
        throw std::invalid_argument("Subprocess: standard input cannot be a pipe");
    // A relative folder would be found from this program's own working folder.
    if (!options.workingFolder.startsWith(u'/') || options.workingFolder.contains(QChar(0)))
        throw StartError(QStringLiteral("Couldn't start \u201c%1\u201d: its working folder "
                                        "\u201c%2\u201d isn't an absolute path.")
                             .arg(options.executable, options.workingFolder),
                         EINVAL);

    // Every descriptor starts at -1, so closeAll can run at any stage of the constructor.
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    int copies[3] = {-1, -1, -1}; // of callers' descriptors below 3
    auto closeCopies = [&] {
        for (int& fd : copies)
            closeQuietly(fd);
    };
    // wakeFd_ is closed here because a constructor that throws never reaches the destructor.
    auto closeAll = [&] {
        for (int* fd : {&outputPipe[0], &outputPipe[1], &errorPipe[0], &errorPipe[1], &wakeFd_})
            closeQuietly(*fd);
        closeCopies();
    };
    auto fail = [&](int error) {
        closeAll();
        throw StartError(QStringLiteral("Couldn't start \u201c%1\u201d: %2")
                             .arg(options.executable, systemText(error)),
                         error);
    };

    // Non-blocking, so neither the write in interrupt() nor the draining read in read() can block.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        fail(errno);
    // Both ends are close-on-exec, so only the copies that the file actions place on descriptors 1
    // and 2 reach the child.
    if (options.output.kind() == Target::Kind::Pipe && ::pipe2(outputPipe, O_CLOEXEC) != 0)
        fail(errno);
    if (options.error.kind() == Target::Kind::Pipe && ::pipe2(errorPipe, O_CLOEXEC) != 0)
        fail(errno);

    // A caller's descriptor numbered 0 to 2 (as when this program was
    // started without a standard stream) would be replaced in the child by
    // another stream's action before it is copied: hand over a copy above 2.
    auto lifted = [&](const Target& target, int slot) {
        // For example, when the caller's output descriptor is 0, the input action would first
        // replace descriptor 0 in the child, and output's copy onto 1 would then copy the wrong
        // file. The lifted copy is numbered 3 or higher and is closed once the spawn has run.
        if (target.kind() != Target::Kind::Descriptor || target.fd() < 0 || target.fd() > 2)
            return target;
        copies[slot] = ::fcntl(target.fd(), F_DUPFD_CLOEXEC, 3);
        if (copies[slot] < 0)
            fail(errno);
        return Target::descriptor(copies[slot]);
    };
    const Target input = lifted(options.input, 0);
    const Target output = lifted(options.output, 1);
    const Target error = lifted(options.error, 2);

    SpawnSetup setup;
    // Input never uses pipeWriteEnd, because a pipe for input was refused at the top. A kind not
    // listed gives EINVAL.
    auto route = [&](const Target& target, int childFd, int pipeWriteEnd, int nullFlags) {
        switch (target.kind()) {
        case Target::Kind::Null:
            return posix_spawn_file_actions_addopen(&setup.actions, childFd, "/dev/null", nullFlags,
                                                    0);
        case Target::Kind::Pipe:
            return posix_spawn_file_actions_adddup2(&setup.actions, pipeWriteEnd, childFd);
        case Target::Kind::Descriptor:
            return posix_spawn_file_actions_adddup2(&setup.actions, target.fd(), childFd);
        }
        return EINVAL;
    };
    // rc keeps the first error, and each later step runs only while rc is still 0.
    int rc = route(input, 0, -1, O_RDONLY);
    if (rc == 0)
        rc = route(output, 1, outputPipe[1], O_WRONLY);
    if (rc == 0)
        rc = route(error, 2, errorPipe[1], O_WRONLY);
    // Descriptors someone opened without close-on-exec must not leak into the child.
    if (rc == 0)
        rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    const QByteArray workingFolder = QFile::encodeName(options.workingFolder);
    if (rc == 0)
        rc = posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.constData());

    // Its own group, so the whole tree it starts can be asked to end; default
    // signal handling, since an ignored SIGPIPE or SIGTERM of ours would
    // otherwise be inherited.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (rc == 0)
        rc = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP |
                                                             POSIX_SPAWN_SETSIGMASK |
                                                             POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child's group id equal to its pid, which terminate and kill address as
    // -pid_.
    if (rc == 0)
        rc = posix_spawnattr_setpgroup(&setup.attributes, 0);
    // An empty mask means the child starts with no signal blocked, whatever this thread blocks.
    if (rc == 0)
        rc = posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (rc == 0)
        rc = posix_spawnattr_setsigdefault(&setup.attributes, &all);
    if (rc != 0)
        fail(rc);

    const QByteArray executable = QFile::encodeName(options.executable);
    // The reservation covers every string pushed below: the executable, each argument and each
    // environment entry. The vector therefore never grows while argv and envp point into its
    // elements.
    std::vector<QByteArray> storage;
    storage.reserve(options.arguments.size() + options.environment.size() + 1);
    std::vector<char*> argv;
    storage.push_back(executable);
    argv.push_back(storage.back().data());
    for (const QString& argument : options.arguments) {
        storage.push_back(QFile::encodeName(argument));
        argv.push_back(storage.back().data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QString& entry : options.environment) {
        storage.push_back(QFile::encodeName(entry));
        envp.push_back(storage.back().data());
    }
    envp.push_back(nullptr);

    rc = ::posix_spawn(&pid_, executable.constData(), &setup.actions, &setup.attributes,
                       argv.data(), envp.data());
    // The parent's copies of the write ends must close, or reading would never see the end of the
    // streams once the child closes its own.
    closeQuietly(outputPipe[1]);
    closeQuietly(errorPipe[1]);
    closeCopies();
    if (rc != 0) {
        pid_ = -1;
        fail(rc);
    }

    output_.fd = outputPipe[0];
    error_.fd = errorPipe[0];
    // Non-blocking read ends let readOnce return on EAGAIN after a readiness report with nothing
    // to read. They also keep drainAfterExit from waiting on a process that is still writing.
    for (int fd : {output_.fd, error_.fd}) {
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    pidFd_ = pidFdOpen(pid_);
}

// The read ends close first. A child that has not ended is sent SIGTERM without any wait. ended_
// is set under the lock so that no terminate or kill from elsewhere signals a pid that is about to
// be reaped. An exit already seen through WNOWAIT is reaped at once; otherwise a detached thread
// waits for it.
Subprocess::~Subprocess() {
    closeQuietly(output_.fd);
    closeQuietly(error_.fd);
    if (pid_ > 0) {
        if (!pollExit())
            terminate();
        std::lock_guard lock(signalLock_);
        ended_ = true;
        if (exit_) {
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        } else {
            reapInBackground(pid_);
        }
    }
    closeQuietly(pidFd_);
    closeQuietly(wakeFd_);
}

// Once exit_ is set, it is returned without asking the system again.
bool Subprocess::pollExit() {
    if (exit_)
        return true;
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped: its id, and so its group's, cannot
    // be given to another process while terminate() may still use it.
    int rc;
    do {
        rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        // Someone else reaped it (SIGCHLD ignored): it has ended, how is unknown.
        exit_ = Exit{false, -1};
        return true;
    }
    // With WNOHANG and no change, waitid leaves the zeroed si_pid at 0.
    if (info.si_pid == 0)
        return false;
    // si_status holds the exit code for CLD_EXITED and the signal number for a killed child, which
    // the first field of Exit tells apart.
    if (info.si_code == CLD_EXITED)
        exit_ = Exit{false, info.si_status};
    else if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
        exit_ = Exit{true, info.si_status};
    else
        return false; // stopped or continued: still alive
    return true;
}

std::optional<Subprocess::Exit> Subprocess::exitIfEnded() {
    pollExit();
    return exit_;
}

// Gives nothing only when the deadline passes first; with no deadline it waits until the end. The
// poll result is ignored because each round asks pollExit again. Without a process descriptor it
// sleeps at most 20 ms, or less when the deadline is nearer.
std::optional<Subprocess::Exit> Subprocess::waitUntil(Deadline deadline) {
    while (!pollExit()) {
        if (passed(deadline))
            return std::nullopt;
        if (pidFd_ >= 0) {
            pollfd fd{pidFd_, POLLIN, 0};
            ::poll(&fd, 1, pollTimeout(deadline));
        } else {
            const int timeout = pollTimeout(deadline);
            ::usleep(1000 * static_cast<useconds_t>(timeout < 0 ? kExitPollMs
                                                                : std::min(timeout, kExitPollMs)));
        }
    }
    return exit_;
}

// SIGCONT follows SIGTERM so that a stopped group acts on the request. The lock and ended_ keep
// signals from going out after the destructor has begun to reap.
void Subprocess::terminate() {
    std::lock_guard lock(signalLock_);
    if (pid_ <= 0 || ended_)
        return;
    // A stopped process acts on the request only once it is continued.
    if (::kill(-pid_, SIGTERM) == 0) {
        ::kill(-pid_, SIGCONT);
    } else if (errno == ESRCH) {
        ::kill(pid_, SIGTERM); // it made a group of its own
        ::kill(pid_, SIGCONT);
    }
}

void Subprocess::kill() {
    std::lock_guard lock(signalLock_);
    if (pid_ <= 0 || ended_)
        return;
    // The child is not reaped yet, so its group's id still names its group.
    if (::kill(-pid_, SIGKILL) != 0 && errno == ESRCH)
        ::kill(pid_, SIGKILL); // it made a group of its own
}

// The write adds 1 to the eventfd's counter. read() consumes the whole counter, so several
// interrupts before a read produce a single Interrupted.
void Subprocess::interrupt() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void Subprocess::closePipe(Pipe& pipe) {
    closeQuietly(pipe.fd);
}

// Returns the number of bytes delivered, at most 64 KiB in one read. A return of 0 means either
// the end of the stream, where the pipe is now closed, or nothing available yet, where it stays
// open; callers check fd to tell them apart. Any other error closes the pipe and throws.
std::size_t Subprocess::readOnce(Pipe& pipe, Channel channel,
                                 const std::function<void(Channel, QByteArrayView)>& onData) {
    char buffer[kReadBytes];
    for (;;) {
        const ssize_t count = ::read(pipe.fd, buffer, sizeof buffer);
        if (count > 0) {
            onData(channel, QByteArrayView(buffer, count));
            return static_cast<std::size_t>(count);
        }
        if (count == 0) {
            closePipe(pipe);
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return 0;
        const int error = errno;
        closePipe(pipe);
        throw Error(QStringLiteral("Couldn't read the output of \u201c%1\u201d: %2")
                        .arg(executable_, systemText(error)));
    }
}

void Subprocess::drainAfterExit(const std::function<void(Channel, QByteArrayView)>& onData) {
    // Only what the pipe holds now (and its end, if that is all): a process
    // still writing can't keep us here.
    for (auto [pipe, channel] :
         {std::pair{&output_, Channel::Output}, std::pair{&error_, Channel::Error}}) {
        if (pipe->fd < 0)
            continue;
        int waiting = 0;
        if (::ioctl(pipe->fd, FIONREAD, &waiting) != 0 || waiting < 0)
            waiting = 0;
        // The extra byte allows one more read after the bytes counted now. For example, with 100
        // waiting, reading 100 leaves a budget of 1, and the next read either finds the end and
        // closes the pipe, or returns EAGAIN or up to 64 KiB of new data and stops.
        std::size_t budget = static_cast<std::size_t>(waiting) + 1;
        while (pipe->fd >= 0 && budget > 0) {
            const std::size_t got = readOnce(*pipe, channel, onData);
            if (got == 0)
                break;
            budget -= std::min(budget, got);
        }
    }
}

// Each round checks the ending conditions in order. When every pipe is closed, it returns
// EndOfStreams even if the child is alive. When the exit is known, it drains and returns
// ChildExited only if a pipe is still open, as when the child's own children hold a write end.
// Otherwise it checks the deadline, then polls.
Subprocess::ReadEnd Subprocess::read(const std::function<void(Channel, QByteArrayView)>& onData,
                                     Deadline deadline) {
    for (;;) {
        if (!anyPipeOpen())
            return ReadEnd::EndOfStreams;
        if (exit_) {
            drainAfterExit(onData);
            return anyPipeOpen() ? ReadEnd::ChildExited : ReadEnd::EndOfStreams;
        }
        if (passed(deadline))
            return ReadEnd::DeadlinePassed;

        // At most four entries: the eventfd, the two pipes and the process descriptor.
        pollfd fds[4];
        nfds_t count = 0;
        const int wakeIndex = static_cast<int>(count);
        fds[count++] = {wakeFd_, POLLIN, 0};
        int outputIndex = -1;
        int errorIndex = -1;
        int exitIndex = -1;
        if (output_.fd >= 0) {
            outputIndex = static_cast<int>(count);
            fds[count++] = {output_.fd, POLLIN, 0};
        }
        if (error_.fd >= 0) {
            errorIndex = static_cast<int>(count);
            fds[count++] = {error_.fd, POLLIN, 0};
        }
        int timeout = pollTimeout(deadline);
        if (pidFd_ >= 0) {
            exitIndex = static_cast<int>(count);
            fds[count++] = {pidFd_, POLLIN, 0};
        } else {
            // Without a process descriptor, the wait is capped at 20 ms so that pollExit runs at
            // that pace.
            timeout = timeout < 0 ? kExitPollMs : std::min(timeout, kExitPollMs);
        }

        const int ready = ::poll(fds, count, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw Error(QStringLiteral("Couldn't wait for \u201c%1\u201d: %2")
                            .arg(executable_, systemText(errno)));
        }
        // Hang-up and error count as readable so that readOnce sees the end or the error and
        // closes the pipe.
        const short readable = POLLIN | POLLHUP | POLLERR;
        if (outputIndex >= 0 && (fds[outputIndex].revents & readable))
            readOnce(output_, Channel::Output, onData);
        if (errorIndex >= 0 && (fds[errorIndex].revents & readable))
            readOnce(error_, Channel::Error, onData);
        if (exitIndex < 0 || (fds[exitIndex].revents & readable))
            pollExit();
        // The interrupt is checked after the pipes, so data that was ready in the same round is
        // delivered first.
        if (fds[wakeIndex].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] const auto got = ::read(wakeFd_, &value, sizeof value);
            return ReadEnd::Interrupted;
        }
    }
}

// Splits each channel into lines without their "\n". A line longer than kMaxLineBytes is cut to
// its first kMaxLineBytes bytes, and the rest is dropped until the next newline. On EndOfStreams
// or ChildExited, a final line without a newline is delivered; on a deadline or an interrupt it
// stays pending for the next call.
Subprocess::ReadEnd
Subprocess::readLines(const std::function<void(Channel, QByteArrayView)>& onLine,
                      Deadline deadline) {
    auto split = [&](Channel channel, QByteArrayView data) {
        Pipe& pipe = channel == Channel::Output ? output_ : error_;
        while (!data.isEmpty()) {
            const qsizetype end = data.indexOf('\n');
            const QByteArrayView piece = end < 0 ? data : data.first(end);
            if (!pipe.droppingLongLine) {
                // room never goes below 0, because pendingLine grows only up to kMaxLineBytes.
                const qsizetype room = kMaxLineBytes - pipe.pendingLine.size();
                if (piece.size() > room) {
                    pipe.pendingLine.append(piece.first(room));
                    pipe.droppingLongLine = true;
                } else {
                    pipe.pendingLine.append(piece);
                }
            }
            if (end < 0)
                break;
            onLine(channel, pipe.pendingLine);
            pipe.pendingLine.clear();
            pipe.droppingLongLine = false;
            data = data.sliced(end + 1);
        }
    };
    const ReadEnd end = read(split, deadline);
    if (end == ReadEnd::EndOfStreams || end == ReadEnd::ChildExited) {
        for (auto [pipe, channel] :
             {std::pair{&output_, Channel::Output}, std::pair{&error_, Channel::Error}}) {
            if (!pipe->pendingLine.isEmpty())
                onLine(channel, pipe->pendingLine);
            pipe->pendingLine.clear();
            pipe->droppingLongLine = false;
        }
    }
    return end;
}

// The limit covers both reading and waiting. If the child has not ended by then, it gets SIGTERM
// and a grace period, then always SIGKILL and, if it still has not ended, a second grace period.
// exit can stay empty after all of this.
Subprocess::Result Subprocess::run(const Options& options, std::chrono::milliseconds limit,
                                   std::chrono::milliseconds grace) {
    Subprocess child(options);
    Result result;
    auto keep = [&](Channel channel, QByteArrayView data) {
        (channel == Channel::Output ? result.output : result.error).append(data);
    };
    const auto deadline = Clock::now() + limit;
    // When reading already ran out of time, the wait is skipped and the child is treated as timed
    // out.
    if (child.read(keep, deadline) != ReadEnd::DeadlinePassed)
        result.exit = child.waitUntil(deadline);
    if (!result.exit) {
        result.timedOut = true;
        child.terminate();
        // The grace period is measured from the moment of the terminate, not from the original
        // deadline.
        const auto graceEnd = Clock::now() + grace;
        child.read(keep, graceEnd);
        result.exit = child.waitUntil(graceEnd);
        // Also when the child itself ended: a process it started that ignored
        // the request would otherwise go on after the run has returned.
        child.kill();
        if (!result.exit) {
            const auto killEnd = Clock::now() + grace;
            child.read(keep, killEnd);
            result.exit = child.waitUntil(killEnd);
        }
    }
    return result;
}

} // namespace qm
