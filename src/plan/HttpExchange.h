#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>

namespace qm {

// One HTTP/1.1 request and its answer, on a connection of its own that is
// closed after it. The answer is read by its own framing: its length, its
// chunks up to the last empty one and the end of the trailers, or the close
// where it has neither. So an answer cut short is never taken for a whole
// one, however much of it parses.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QUrl url; // http or https
        // Sent after Host, in this order.
        Headers headers;
        // Sent with its length when the method is POST or the body not empty.
        QByteArray body;
    };

    struct Limits {
        std::chrono::milliseconds stall{60'000}; // without a byte either way
        std::chrono::milliseconds total{300'000};
        // The longest answer read; a longer one is unreadable.
        qint64 answerBytes = 16 * 1024 * 1024;
    };

    enum class Outcome {
        Pending,
        // A whole answer: status(), headers() and body() hold it.
        Answered,
        // No connection, a refused certificate, a time limit, something that
        // is not HTTP, or an answer cut short.
        Broken,
        // An answer past the limit, or in a form this client never asks for
        // (a transfer or content coding other than chunked).
        Unreadable,
        // abort() was called.
        Stopped,
    };

    HttpExchange(Request request, Limits limits, QObject* parent = nullptr);
    ~HttpExchange() override;

    // Connects and sends. finished() follows once, from the event loop; when
    // the exchange cannot even start, outcome() is already set on return.
    void start();
    // Ends a pending exchange as Stopped.
    void abort();

    Outcome outcome() const { return outcome_; }
    int status() const { return status_; }
    const Headers& headers() const { return headers_; }
    const QByteArray& body() const { return body_; }

    // The request as it goes on the wire.
    static QByteArray requestBytes(const Request& request);

signals:
    void finished();

private:
    enum class Phase {
        StatusLine,
        HeaderLines,
        LengthBody,
        BodyUntilClose,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
    };

    void sendRequest();
    void progress();
    void receive();
    void closed();
    void failed(QAbstractSocket::SocketError error);
    // Reads what the buffer holds; false when the exchange ended.
    bool parse();
    bool parseLine(const QByteArray& line);
    bool startBody();
    bool append(QByteArrayView bytes);
    // The next line of the buffer without its end, or nothing yet.
    std::optional<QByteArray> takeLine();
    void finish(Outcome outcome);

    Request request_;
    Limits limits_;
    QAbstractSocket* socket_ = nullptr;
    QTimer stall_;
    QTimer total_;
    Outcome outcome_ = Outcome::Pending;
    Phase phase_ = Phase::StatusLine;
    QByteArray buffer_;
    qsizetype read_ = 0; // how much of the buffer was read
    qint64 headBytes_ = 0;
    qint64 remaining_ = 0; // of the body by its length, or of the current chunk
    int status_ = 0;
    Headers headers_;
    QByteArray body_;
};

} // namespace qm
