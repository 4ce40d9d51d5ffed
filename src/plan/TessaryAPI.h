#pragma once

#include "plan/HttpExchange.h"
#include "plan/JSONValue.h"
#include "support/CancelFlag.h"
#include "support/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <optional>
#include <variant>

namespace qm {

// The client of the plan server: a run is started with the redacted scan
// summary and a key made for it, its status is asked for until the plan is
// written, the plan comes back sealed under that key, and the run is deleted.
// Every operation runs on the main thread.
class TessaryAPI {
public:
    // Every failure of a request, with the sentence the user is shown.
    class Failure : public Error {
    public:
        Failure(QString code, const QString& message, bool retryable)
            : Error(message), code(std::move(code)), retryable(retryable) {}
        QString code;
        bool retryable = false;
        friend bool operator==(const Failure& a, const Failure& b) {
            return a.code == b.code && a.message() == b.message() && a.retryable == b.retryable;
        }

        static Failure offline();
        static Failure unreadable();
        // An answer that points elsewhere (3xx): never followed, since only
        // the named server may see a request.
        static Failure redirected(int status);
        // The program has no plan server to send to.
        static Failure noServer();
    };

    // The caller's stop flag was set while a request was on its way.
    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "cancelled"; }
    };

    struct RunStatus {
        struct Running {
            QString stage;
            std::int64_t actions = 0;
            bool again = false;
            bool operator==(const Running&) const = default;
        };
        struct Done {
            JSONValue suggestions; // always an object
            bool operator==(const Done&) const = default;
        };
        struct Failed {
            Failure failure;
            bool operator==(const Failed&) const = default;
        };
        std::variant<Running, Done, Failed> value;
        bool operator==(const RunStatus&) const = default;
    };

    // An AES-GCM sealed box: 12-byte nonce, ciphertext, 16-byte tag.
    struct SealedBox {
        QByteArray nonce;
        QByteArray ciphertext;
        QByteArray tag;
        // From the combined bytes; fewer than 28 throws qm::Error.
        static SealedBox combined(const QByteArray& bytes);
        // The plaintext, or qm::Error when the key does not open the box.
        QByteArray open(const QByteArray& key) const;
    };

    using Limits = HttpExchange::Limits;

    // Throws qm::Error for an address that is not https (plain http is
    // accepted for a loopback address only).
    explicit TessaryAPI(QUrl baseURL);
    TessaryAPI(QUrl baseURL, Limits limits);

    const QUrl& baseURL() const { return baseURL_; }
    // The build setting; nothing when this copy was built without a server.
    static std::optional<QUrl> configuredBaseURL();
    // The address a build setting names: nothing for an empty or
    // unacceptable one.
    static std::optional<QUrl> baseURLFromSetting(const QString& setting);
    // The running program's server: the address in kServerVariable when it
    // is set, else the build setting. Nothing when neither names an
    // acceptable address (a bad variable is reported on standard error).
    static std::optional<QUrl> baseURLFromEnvironment();
    static constexpr const char* kServerVariable = "QUILLMOOR_PLAN_SERVER";
    static bool isAcceptableBaseURL(const QUrl& url);

    // The base address with the path components appended.
    QUrl url(const QString& path) const;

    // Starts a run; any 2xx answer counts, whatever its body.
    QCoro::Task<> startPlan(QString runID, QString device, QByteArray key, JSONValue scan,
                            CancelFlag* cancel = nullptr) const;
    QCoro::Task<RunStatus> status(QString runID, QString device, QByteArray key,
                                  CancelFlag* cancel = nullptr) const;
    QCoro::Task<> deletePlan(QString runID, QString device, CancelFlag* cancel = nullptr) const;

    // The compact body of the start request.
    static QByteArray startBody(const QString& runID, const QByteArray& key, const JSONValue& scan);
    // Throws the unreadable failure on any problem.
    static RunStatus parseRunStatus(QByteArrayView body, const QByteArray& key);
    // The failure of an answer outside 200 to 299 (a redirect's own for 300
    // to 399).
    static Failure failure(int status, QByteArrayView body);

    static QString keyBase64(const QByteArray& key);
    // 32 random bytes.
    static QByteArray newKey();
    // "Quillmoor/" and the application's version ("0" when it has none).
    static QString userAgent();
    static QString appVersion();

    // The one client of the program, made on first use and kept for its
    // life: every exchange in flight belongs to it, so a request nobody
    // waits for (forgetting a run) is still owned at the end. It keeps
    // nothing between requests: no connection, cookie or cache.
    static QObject& sharedClient();

private:
    enum class Method { Post, Get, Delete };
    // The body of a 2xx answer. With `needsAnswer`, an answer that has no
    // content by its status (204, 205) is the server's fault, not this
    // version's.
    QCoro::Task<QByteArray> send(Method method, QString path, QString device, QByteArray body,
                                 CancelFlag* cancel, bool needsAnswer = false) const;

    QUrl baseURL_;
    Limits limits_;
};

} // namespace qm
