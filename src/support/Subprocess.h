#pragma once

#include "support/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace qm {

// One child process: the only way the program starts another program.
//
// The child is started with posix_spawn from an executable path and an
// argument list (never a shell line), with exactly the environment it is
// given, in the working folder its caller names, in a process group of its own, with default signal
// handling and no inherited descriptors but its three standard streams. It is asked to end with
// SIGTERM first (and SIGCONT, so a stopped one hears it), sent to its whole group, so it can finish
// a write and remove its own temporary files; terminate() and the object's end never do more. Only
// kill() and run() past its grace period send SIGKILL, to what is left of the group, so nothing a
// timed-out run started goes on after the call. Every child is reaped: by the object when it has
// ended, else by a background thread after the object is gone, so no zombie is left.
//
// One thread owns the object; terminate() and interrupt() may be called from
// any thread while it exists.
class Subprocess {
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = std::optional<Clock::time_point>;

    // Where one standard stream of the child goes.
    class Target {
    public:
        // The null device.
        static Target null() { return Target(Kind::Null, -1); }
        // A pipe read by the parent (read(), readLines(), run()). Not for
        // standard input.
        static Target pipe() { return Target(Kind::Pipe, -1); }
        // An open descriptor of the caller's (a file, typically); the child
        // gets a copy, the caller keeps and closes its own.
        static Target descriptor(int fd) { return Target(Kind::Descriptor, fd); }

        enum class Kind { Null, Pipe, Descriptor };
        Kind kind() const { return kind_; }
        int fd() const { return fd_; }

    private:
        Target(Kind kind, int fd) : kind_(kind), fd_(fd) {}
        Kind kind_;
        int fd_;
    };

    struct Options {
        // Every caller names the folder the child starts in: one inherited
        // from this program (wherever it was started) could hand the child
        // files it would read as its own, a module or a settings file.
        explicit Options(QString workingFolder) : workingFolder(std::move(workingFolder)) {}

        QString workingFolder;   // absolute path; a relative one is refused
        QString executable;      // absolute path, started as it is (no search)
        QStringList arguments;   // after the program name
        QStringList environment; // "NAME=value" entries: all the child gets
        Target input = Target::null();
        Target output = Target::null();
        Target error = Target::null();
    };

    // How the child ended.
    struct Exit {
        bool signalled = false; // ended by a signal rather than by exiting
        int value = 0; // the exit code, or the signal's number; -1 when unknown (reaped elsewhere)
        // The code a caller reports: the exit code, or the signal number.
        int status() const { return value; }
        bool succeeded() const { return !signalled && value == 0; }
        bool operator==(const Exit&) const = default;
    };

    // The child's piped streams.
    enum class Channel { Output, Error };

    // Why read() or readLines() returned.
    enum class ReadEnd {
        EndOfStreams,   // every piped stream reached its end
        ChildExited,    // the child ended while something (a process it
                        // started) still holds a pipe open; what was already
                        // in the pipes has been read
        DeadlinePassed, // the deadline came first
        Interrupted,    // interrupt() was called
    };

    // The child could not be started; code() is the error number.
    class StartError : public Error {
    public:
        StartError(const QString& message, int code) : Error(message), code_(code) {}
        int code() const noexcept { return code_; }

    private:
        int code_;
    };

    // The longest line readLines() hands over; the rest of a longer line is
    // dropped.
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

    // This process's environment as "NAME=value" entries.
    static QStringList currentEnvironment();
    // `environment` with the variable `name` set to `value` (replaced where
    // present, else added at the end).
    static QStringList withVariable(QStringList environment, const QString& name,
                                    const QString& value);

    // Starts the child. Throws StartError when it cannot be started (missing
    // or not executable file, a working folder that is missing or not an
    // absolute path, no memory, no processes left).
    explicit Subprocess(const Options& options);
    // A child still running is sent SIGTERM (its whole group) and reaped in
    // the background whenever it ends; one that has ended is reaped at once.
    ~Subprocess();

    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads the piped streams as data arrives, handing each piece to `onData`,
    // until one of the ReadEnd reasons. When the child ends while a pipe is
    // still held open by another process, what is already in the pipes is
    // read and the call returns ChildExited without waiting for the rest.
    // Throws Error with the system's text when a read fails. May be called
    // again after any end but EndOfStreams.
    ReadEnd read(const std::function<void(Channel, QByteArrayView)>& onData,
                 Deadline deadline = {});

    // As read(), handing over whole lines without their line feed. A last line
    // without a line feed is handed over when its stream ends or the child
    // has exited; on a deadline or an interruption it is kept for the next
    // call.
    ReadEnd readLines(const std::function<void(Channel, QByteArrayView)>& onLine,
                      Deadline deadline = {});

    // Waits until the child has ended or the deadline passed (nothing then).
    // The child stays unreaped until the object goes, so terminate() can still
    // reach the rest of its group safely.
    std::optional<Exit> waitUntil(Deadline deadline = {});
    // The exit if the child has ended, without waiting.
    std::optional<Exit> exitIfEnded();

    // Sends SIGTERM, then SIGCONT, to the child's process group (to the
    // child alone if it left the group). Harmless when they have ended;
    // thread-safe.
    void terminate();
    // Sends SIGKILL to the child's process group (to the child alone if it
    // left the group), whatever is left of it: processes of the group that
    // outlived the child too. Harmless when they have ended; thread-safe.
    void kill();
    // Makes a running or the next read() return Interrupted; thread-safe.
    void interrupt();

    // Starts a child, reads its piped streams into memory and waits for it.
    // When `limit` runs out, the group is sent SIGTERM and the call waits up
    // to `grace` longer for the child to end; then whatever is left of the
    // group is killed (SIGKILL), the child's own end awaited up to `grace`
    // again. So a run that timed out returns once its group has been ended.
    // Throws StartError.
    struct Result {
        std::optional<Exit> exit; // absent when the child had not ended
        bool timedOut = false;
        QByteArray output; // standard output, when piped
        QByteArray error;  // standard error, when piped
    };
    static Result run(const Options& options, std::chrono::milliseconds limit,
                      std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    struct Pipe {
        int fd = -1;
        QByteArray pendingLine;
        bool droppingLongLine = false;
    };

    bool pollExit();
    void drainAfterExit(const std::function<void(Channel, QByteArrayView)>& onData);
    std::size_t readOnce(Pipe& pipe, Channel channel,
                         const std::function<void(Channel, QByteArrayView)>& onData);
    void closePipe(Pipe& pipe);
    bool anyPipeOpen() const { return output_.fd >= 0 || error_.fd >= 0; }

    QString executable_; // for messages
    pid_t pid_ = -1;
    int pidFd_ = -1;  // -1 where the kernel has no process descriptors
    int wakeFd_ = -1; // eventfd for interrupt()
    Pipe output_;
    Pipe error_;
    std::optional<Exit> exit_;
    std::mutex signalLock_; // orders terminate() with the object's end
    std::atomic<bool> ended_{false};
};

} // namespace qm
