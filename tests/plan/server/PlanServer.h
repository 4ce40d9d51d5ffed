#pragma once

#include "plan/JSONValue.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <deque>
#include <memory>

class QSslConfiguration;
class QTcpSocket;

namespace qm::test {

// A plan server on 127.0.0.1 speaking the plan protocol over HTTP/1.1 (plain,
// or TLS when asked), one request per connection. In fixture mode each status request takes the
// next scripted step and every request is recorded; in demo mode a run moves
// through its stages and ends with a plan built from the summary it received.
class PlanServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Fixture, Demo };

    struct Step {
        enum class Kind {
            Answer,
            Sealed,
            Drop,
            Hang,
            Garbage,
            Redirect,
            Trickle,
            Stall,
            Cut,
            Chunked,
            Unframed,
            Raw
        };
        Kind kind = Kind::Answer;
        int status = 200;
        QByteArray body; // the answer's body, or the plaintext to seal
        bool badTag = false;
        QByteArray location;   // a redirect's target
        int byteEveryMs = 0;   // a trickle's pace
        int sentBytes = -1;    // how much of a cut answer is sent; -1: all of it
        int chunkBytes = 0;    // a chunked answer's chunk size
        QByteArray trailers{}; // a chunked answer's trailer lines, each ending in CRLF

        static Step answer(int status, QByteArray body);
        static Step running(const QString& stage, int actions, bool again);
        // The plan sealed with the run's key.
        static Step done(const JSONValue& plan);
        static Step sealed(QByteArray plaintext, bool badTag = false);
        static Step drop() { return {Kind::Drop, 0, {}, false, {}, 0}; }
        static Step hang() { return {Kind::Hang, 0, {}, false, {}, 0}; }
        static Step garbage() { return {Kind::Garbage, 0, {}, false, {}, 0}; }
        // A 3xx answer pointing at `location`.
        static Step redirect(int status, QByteArray location);
        // The headers of a 200 answer with `body`, then its bytes one at a time.
        static Step trickle(QByteArray body, int byteEveryMs);
        // The headers of a 200 answer with `body`, its first half, then nothing.
        static Step stall(QByteArray body);
        // The headers of a 200 answer with the length of `body`, its first
        // `sentBytes` bytes, then the connection closes.
        static Step cut(QByteArray body, int sentBytes);
        // A 200 answer with `body` in chunks of `chunkBytes`, the last empty
        // chunk and `trailers`.
        static Step chunked(QByteArray body, int chunkBytes, QByteArray trailers = {});
        // The same answer with only the first `sentBytes` bytes of its
        // chunked body sent before the connection closes.
        static Step chunkedCut(QByteArray body, int chunkBytes, int sentBytes);
        // A 200 answer with neither a length nor chunks: the close ends it.
        static Step unframed(QByteArray body);
        // Exactly these bytes, then the connection closes.
        static Step raw(QByteArray bytes) { return {Kind::Raw, 0, std::move(bytes), false, {}, 0}; }
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        // The value of the first header of that name (any case), or nothing.
        QByteArray header(const QByteArray& name) const;
    };

    explicit PlanServer(Mode mode = Mode::Fixture, QObject* parent = nullptr);
    ~PlanServer() override;

    // From the next listen() on, connections are TLS with the
    // configuration's certificate and key, and the addresses https.
    void useTls(const QSslConfiguration& configuration);

    // On 127.0.0.1 unless another address is given; port 0 picks a free one.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return server_->serverPort(); }
    // The connections accepted so far, whether or not a request came.
    int connections() const { return connections_; }
    void close() { server_->close(); }
    QUrl baseURL(const QString& path = QStringLiteral("/")) const;

    void addStep(Step step) { steps_.push_back(std::move(step)); }
    // The answers to the start and delete requests.
    Step startAnswer = Step::answer(202, R"({"status":"running"})");
    Step deleteAnswer = Step::answer(204, {});

    const QList<Request>& requests() const { return requests_; }

    // `body` as the chunks of a chunked answer, the last empty one and
    // `trailers` included.
    static QByteArray chunkedBody(const QByteArray& body, int chunkBytes,
                                  const QByteArray& trailers = {});

    // The demo's plan for a summary: one pre-selected deletion of each safe
    // known item to delete, one command action for each allow-listed command,
    // totals and a headline from them. Passes the plan checks without error.
    static JSONValue demoPlan(const JSONValue& scan);

private:
    struct Run {
        QByteArray key;
        JSONValue scan;
        int polls = 0;
    };

    void accept();
    void read(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const Request& request);
    void answerWith(QTcpSocket* socket, const Step& step, const QByteArray& runID);
    Step demoStep(const QByteArray& runID);

    Mode mode_;
    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::deque<Step> steps_;
    QList<Request> requests_;
    QHash<QByteArray, Run> runs_;
    int connections_ = 0;
};

} // namespace qm::test
