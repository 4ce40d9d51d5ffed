#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace qm {

// The model's own pool for blocking work (a cleanup may block for minutes, so
// never Qt's global pool). `co_await background.run(fn)` runs `fn` on the pool
// and resumes on the awaiting (main) thread with its result; an exception
// thrown by `fn` is caught on the worker and thrown again after the await.
// A job that ended before the await resumes at once, inside the caller.
class Background {
public:
    explicit Background(int maxThreads = 4) { pool_.setMaxThreadCount(maxThreads); }
    ~Background() { pool_.waitForDone(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    template <typename Fn> QCoro::Task<std::invoke_result_t<Fn>> run(Fn fn) {
        using T = std::invoke_result_t<Fn>;
        QFuture<Outcome<T>> future = QtConcurrent::run(&pool_, [fn = std::move(fn)]() mutable {
            Outcome<T> outcome;
            try {
                if constexpr (std::is_void_v<T>)
                    fn();
                else
                    outcome.value.emplace(fn());
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
        Outcome<T> outcome = co_await future;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        if constexpr (!std::is_void_v<T>)
            co_return std::move(*outcome.value);
    }

    // The pool itself, for work whose caller keeps the future (QtConcurrent::run).
    QThreadPool& pool() { return pool_; }

    // Blocks until every piece of work handed over has ended.
    void waitForDone() { pool_.waitForDone(); }

    // `co_await` one to go on from the main thread's next event loop turn.
    struct NextTurn {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const {
            QTimer::singleShot(0, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };

private:
    template <typename T> struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    template <typename T>
    requires std::is_void_v<T>
    struct Outcome<T> {
        std::exception_ptr error;
    };

    QThreadPool pool_;
};

} // namespace qm
