/*
 * Runs one HTTP/1.1 request over a fresh TCP or TLS socket and reads the answer as its bytes
 * arrive. start() checks the request, starts the stall and total timers and connects;
 * sendRequest() writes requestBytes() once connected. receive() appends to buffer_ and drives
 * parse(), which walks phase_ from the status line through the header fields to a body framed by a
 * length, by chunks or by the close. read_ marks how much of buffer_ is consumed, and headBytes_
 * caps line-based input. Every ending goes through finish(), which acts only on its first call,
 * stops the timers, cuts the socket's signals and emits finished().
 */
#include "plan/HttpExchange.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

namespace qm {

namespace {

// The status line, the header fields and the trailers together; a server
// sending more is not one this client reads.
constexpr qint64 kHeadBytes = 64 * 1024;

// An HTTP token is non-empty printable ASCII with no space and none of the listed separators; it
// is required of the method, of every field name sent and of every field name received.
bool isToken(QByteArrayView name) {
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || QByteArrayView("\"(),/:;<=>?@[\\]{}").contains(c))
            return false;
    }
    return true;
}

// The comma-separated elements of every field of that name, trimmed, empty
// ones left out.
QList<QByteArray> elements(const HttpExchange::Headers& headers, QByteArrayView name) {
    QList<QByteArray> found;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : value.split(',')) {
            const QByteArray element = part.trimmed();
            if (!element.isEmpty())
                found << element;
        }
    }
    return found;
}

bool hasField(const HttpExchange::Headers& headers, QByteArrayView name) {
    for (const auto& field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Plain digits only, with no sign or spaces. At most 18 digits keeps the result below 10^18,
// inside qint64, so the loop cannot overflow; "007" gives 7.
std::optional<qint64> decimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// At most 15 hex digits, so the largest value is 2^60 - 1 and fits in qint64; "1a" and "1A" both
// give 26.
std::optional<qint64> hexadecimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// A field that could end its line early would let its value write fields or
// a request of its own: such a request is never sent.
bool isSafeField(const QByteArray& name, const QByteArray& value) {
    return isToken(name) && !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

bool isHttps(const QUrl& url) {
    return url.scheme() == u"https";
}

} // namespace

// Either timer ends the exchange as Broken; each is single-shot, and progress() restarts the stall
// one.
HttpExchange::HttpExchange(Request request, Limits limits, QObject* parent)
    : QObject(parent), request_(std::move(request)), limits_(limits) {
    stall_.setSingleShot(true);
    total_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] { finish(Outcome::Broken); });
    connect(&total_, &QTimer::timeout, this, [this] { finish(Outcome::Broken); });
}

// The socket is a child of this object and is deleted with it; cutting its signals first keeps
// anything it emits while being torn down from reaching closed() or failed().
HttpExchange::~HttpExchange() {
    if (socket_)
        socket_->disconnect(this);
}

// Host carries the port only when it is not the scheme's default, and an IPv6 literal is
// bracketed: host ::1 on port 8080 gives "Host: [::1]:8080", while host h on port 80 over http
// gives "Host: h". An empty path becomes "/".
QByteArray HttpExchange::requestBytes(const Request& request) {
    const QUrl& url = request.url;
    const int defaultPort = isHttps(url) ? 443 : 80;
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    QByteArray bytes = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request.headers)
        bytes += name + ": " + value + "\r\n";
    // A POST with an empty body still sends "Content-Length: 0"; other methods send the field only
    // with a body.
    if (request.method == "POST" || !request.body.isEmpty())
        bytes += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    // Asking for the connection to close after this answer is what lets an answer with neither
    // length nor chunks end at the close.
    bytes += "Connection: close\r\n\r\n";
    return bytes + request.body;
}

void HttpExchange::start() {
    const QUrl& url = request_.url;
    const bool https = isHttps(url);
    const bool safeFields =
        isToken(request_.method) &&
        std::all_of(request_.headers.cbegin(), request_.headers.cend(),
                    [](const auto& field) { return isSafeField(field.first, field.second); });
    // Refused before any socket exists: an invalid URL, no host, a scheme other than http or
    // https, a method that is not a token, or a header field that could break its line.
    if (!url.isValid() || url.host().isEmpty() || (!https && url.scheme() != u"http") ||
        !safeFields) {
        // Set directly rather than through finish(), since no timer or socket runs yet.
        outcome_ = Outcome::Broken;
        return;
    }
    // The URL's own port when it has one, else 443 or 80 by scheme.
    const quint16 port = static_cast<quint16>(url.port(https ? 443 : 80));
    // Both timers start before connecting, so a connect or handshake that hangs also ends as
    // Broken.
    total_.start(limits_.total);
    stall_.start(limits_.stall);
    if (https) {
        // The socket's default configuration: the system's authorities,
        // the peer verified and its name checked against the host.
        auto* socket = new QSslSocket(this);
        socket_ = socket;
        connect(socket, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::progress);
        connect(socket, &QSslSocket::readyRead, this, &HttpExchange::receive);
        connect(socket, &QSslSocket::disconnected, this, &HttpExchange::closed);
        connect(socket, &QSslSocket::errorOccurred, this, &HttpExchange::failed);
        // The request is written only on encrypted(), after the handshake, so nothing goes out in
        // clear.
        socket->connectToHostEncrypted(url.host(), port);
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, &HttpExchange::sendRequest);
        connect(socket_, &QTcpSocket::bytesWritten, this, &HttpExchange::progress);
        connect(socket_, &QTcpSocket::readyRead, this, &HttpExchange::receive);
        connect(socket_, &QTcpSocket::disconnected, this, &HttpExchange::closed);
        connect(socket_, &QTcpSocket::errorOccurred, this, &HttpExchange::failed);
        socket_->connectToHost(url.host(), port);
    }
}

void HttpExchange::abort() {
    finish(Outcome::Stopped);
}

// A finished connect or handshake counts as progress and restarts the stall window; the request's
// written bytes restart it again through progress().
void HttpExchange::sendRequest() {
    progress();
    socket_->write(requestBytes(request_));
}

// Any byte written or read restarts the stall timer; once an outcome is set it stays stopped.
void HttpExchange::progress() {
    if (outcome_ == Outcome::Pending)
        stall_.start(limits_.stall);
}

void HttpExchange::receive() {
    if (outcome_ != Outcome::Pending)
        return;
    const QByteArray bytes = socket_->readAll();
    // An empty read is not counted as progress.
    if (bytes.isEmpty())
        return;
    progress();
    buffer_ += bytes;
    // parse() returns true only while the exchange is still pending; on false, finish() has
    // already cleared buffer_ and read_.
    if (parse()) {
        // Only what is not read yet stays.
        buffer_.remove(0, read_);
        // With 100 bytes buffered and read_ at 60, the 40 unread bytes move to the front and read_
        // goes back to 0.
        read_ = 0;
    }
}

void HttpExchange::closed() {
    // What arrived before the close is read first: it may end the answer.
    receive();
    if (outcome_ != Outcome::Pending)
        return;
    // Only a body framed by the close ends well here; a close mid-length, mid-chunk or before the
    // head ends means the answer was cut short.
    if (phase_ == Phase::BodyUntilClose) {
        finish(Outcome::Answered);
        return;
    }
    finish(Outcome::Broken);
}

// A peer's close reported as an error is handled as a plain close, so a close-framed body can
// still end Answered.
void HttpExchange::failed(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError)
        closed();
    else
        finish(Outcome::Broken);
}

std::optional<QByteArray> HttpExchange::takeLine() {
    const qsizetype end = buffer_.indexOf('\n', read_);
    if (end < 0) {
        // No newline yet: the unfinished line counts toward the limit too, so a line that never
        // ends stops at kHeadBytes instead of growing buffer_.
        if (headBytes_ + buffer_.size() - read_ > kHeadBytes)
            finish(Outcome::Unreadable);
        return std::nullopt;
    }
    QByteArray line = buffer_.mid(read_, end - read_);
    headBytes_ += end + 1 - read_;
    read_ = end + 1;
    if (headBytes_ > kHeadBytes) {
        finish(Outcome::Unreadable);
        return std::nullopt;
    }
    // Both CRLF and a bare LF end a line.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool HttpExchange::parse() {
    // Each pass either consumes input and moves phase_ on, or returns to wait for more bytes.
    while (outcome_ == Outcome::Pending) {
        switch (phase_) {
        case Phase::LengthBody:
        case Phase::ChunkData: {
            if (read_ == buffer_.size())
                return true;
            // Takes what is both wanted and available: with remaining_ at 10 and 4 unread bytes, 4
            // are taken and the loop returns with 6 still owed.
            const qsizetype taken =
                static_cast<qsizetype>(std::min<qint64>(remaining_, buffer_.size() - read_));
            if (!append(QByteArrayView(buffer_).sliced(read_, taken)))
                return false;
            read_ += taken;
            remaining_ -= taken;
            if (remaining_ > 0)
                return true;
            if (phase_ == Phase::LengthBody) {
                finish(Outcome::Answered);
                return false;
            }
            // A chunk's data is followed by its own line end, checked as an empty line.
            phase_ = Phase::ChunkEnd;
            break;
        }
        case Phase::BodyUntilClose:
            // Everything buffered is body; only the close or the size limit ends this phase.
            if (!append(QByteArrayView(buffer_).sliced(read_)))
                return false;
            read_ = buffer_.size();
            return true;
        default: {
            const std::optional<QByteArray> line = takeLine();
            if (!line)
                return outcome_ == Outcome::Pending;
            if (!parseLine(*line))
                return false;
            break;
        }
        }
    }
    return false;
}

bool HttpExchange::parseLine(const QByteArray& line) {
    switch (phase_) {
    case Phase::StatusLine: {
        // "HTTP/1.x 200 Reason"
        const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line[7] >= '0' &&
                            line[7] <= '9' && line[8] == ' ' &&
                            (line.size() == 12 || line[12] == ' ');
        const std::optional<qint64> code = shaped ? decimal(line.mid(9, 3)) : std::nullopt;
        if (!code || *code < 100) {
            finish(Outcome::Broken);
            return false;
        }
        status_ = static_cast<int>(*code);
        // Each status line starts a fresh field list, so an interim 1xx answer's fields never mix
        // into the final answer's.
        headers_.clear();
        phase_ = Phase::HeaderLines;
        return true;
    }
    case Phase::HeaderLines:
    case Phase::Trailers: {
        if (line.isEmpty()) {
            if (phase_ == Phase::Trailers) {
                finish(Outcome::Answered);
                return false;
            }
            return startBody();
        }
        // The name must be a token ending right at the colon, so "Name : v" or a line starting
        // with a space fails too.
        const qsizetype colon = line.indexOf(':');
        // A field folded onto the next line, or no field at all.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
            finish(Outcome::Broken);
            return false;
        }
        // Trailer fields are checked for shape but not kept; header values keep no surrounding
        // whitespace.
        if (phase_ == Phase::HeaderLines)
            headers_.append(qMakePair(line.left(colon), line.mid(colon + 1).trimmed()));
        return true;
    }
    case Phase::ChunkSize: {
        // "1a2b" with an optional ";extension"
        QByteArray size = line;
        // "1A;x=y" gives a chunk of 26 bytes.
        const qsizetype extension = size.indexOf(';');
        if (extension >= 0)
            size.truncate(extension);
        const std::optional<qint64> bytes = hexadecimal(size.trimmed());
        if (!bytes) {
            finish(Outcome::Broken);
            return false;
        }
        // The whole chunk is checked against the limit before any of its data arrives.
        if (body_.size() + *bytes > limits_.answerBytes) {
            finish(Outcome::Unreadable);
            return false;
        }
        remaining_ = *bytes;
        // A zero size marks the last chunk; trailer lines follow until an empty one.
        phase_ = *bytes == 0 ? Phase::Trailers : Phase::ChunkData;
        // The limit on lines is for each size line, then for the trailers.
        headBytes_ = 0;
        return true;
    }
    case Phase::ChunkEnd:
        if (!line.isEmpty()) {
            finish(Outcome::Broken);
            return false;
        }
        phase_ = Phase::ChunkSize;
        headBytes_ = 0;
        return true;
    default:
        return true;
    }
}

bool HttpExchange::startBody() {
    // An interim answer: the real one follows. A switch of protocols was
    // never asked for.
    if (status_ >= 100 && status_ <= 199 && status_ != 101) {
        // Back to a status line; headBytes_ is not reset, so interim answers count toward the same
        // head limit.
        phase_ = Phase::StatusLine;
        return true;
    }
    if (status_ == 101) {
        finish(Outcome::Broken);
        return false;
    }
    // Nothing is asked to come compressed.
    for (const QByteArray& coding : elements(headers_, "Content-Encoding")) {
        // Checked before the no-body statuses, so a 304 naming a compressed coding is also
        // Unreadable.
        if (coding.compare("identity", Qt::CaseInsensitive) != 0) {
            finish(Outcome::Unreadable);
            return false;
        }
    }
    if (status_ == 204 || status_ == 304) {
        finish(Outcome::Answered);
        return false;
    }
    if (hasField(headers_, "Transfer-Encoding")) {
        // Chunked alone; a coding on top of it is never asked for. The
        // chunks frame the answer whatever a length field says.
        const QList<QByteArray> codings = elements(headers_, "Transfer-Encoding");
        // "gzip, chunked" gives two elements and is refused.
        if (codings.size() != 1 || codings.front().compare("chunked", Qt::CaseInsensitive) != 0) {
            finish(Outcome::Unreadable);
            return false;
        }
        phase_ = Phase::ChunkSize;
        headBytes_ = 0;
        return true;
    }
    if (hasField(headers_, "Content-Length")) {
        // Every length given must be the same number.
        std::optional<qint64> length;
        // Lists and repeats pass when all equal: "10, 10" gives 10, while "10, 11" or "ten" is
        // Broken.
        for (const QByteArray& given : elements(headers_, "Content-Length")) {
            const std::optional<qint64> value = decimal(given);
            if (!value || (length && *length != *value)) {
                finish(Outcome::Broken);
                return false;
            }
            length = value;
        }
        // A field present but empty gives no elements and so no length.
        if (!length) {
            finish(Outcome::Broken);
            return false;
        }
        if (*length > limits_.answerBytes) {
            finish(Outcome::Unreadable);
            return false;
        }
        // A zero length leaves nothing to read: the answer is whole at once.
        if (*length == 0) {
            finish(Outcome::Answered);
            return false;
        }
        remaining_ = *length;
        phase_ = Phase::LengthBody;
        return true;
    }
    // Neither a length nor chunks: the close ends the answer.
    phase_ = Phase::BodyUntilClose;
    return true;
}

bool HttpExchange::append(QByteArrayView bytes) {
    // Checked before appending, so body_ never grows past answerBytes.
    if (body_.size() + bytes.size() > limits_.answerBytes) {
        finish(Outcome::Unreadable);
        return false;
    }
    body_.append(bytes);
    return true;
}

// The first call wins; timers, abort() and socket events can all reach here, and later calls do
// nothing.
void HttpExchange::finish(Outcome outcome) {
    if (outcome_ != Outcome::Pending)
        return;
    outcome_ = outcome;
    stall_.stop();
    total_.stop();
    buffer_.clear();
    read_ = 0;
    // status_ and headers_ keep whatever was parsed; only the body is dropped on an outcome other
    // than Answered.
    if (outcome != Outcome::Answered)
        body_.clear();
    if (socket_) {
        // Signals are cut before abort(), so the abort's own disconnected() or error cannot reach
        // closed() or failed() again.
        socket_->disconnect(this);
        socket_->abort();
    }
    // Emitted synchronously from whichever call ended the exchange: a socket slot, a timer or
    // abort().
    emit finished();
}

} // namespace qm
