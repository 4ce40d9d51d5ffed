/*
 * Runs a local HTTP server, or HTTPS after useTls(), that answers plan requests with scripted
 * replies so client code can be tested against them. accept() gives each socket a buffer; read()
 * waits until the headers and the Content-Length body are complete, logs the Request and passes it
 * to handle(), which routes by method and path. A POST records a run under its run_id with its
 * decoded result key and scan, and a DELETE forgets it. Any other request for /v1/plan/<id> is
 * answered in Demo mode by demoStep(), which steps the run through three stages before returning a
 * plan from demoPlan(); otherwise it pops the next queued Step. answerWith() turns a Step into
 * wire bytes, including broken replies, and seals results with AES-256-GCM under the run's key.
 */
#include "PlanServer.h"

#include "cleanup/HomePaths.h"
#include "cleanup/ToolCommand.h"
#include "plan/SuggestionsValidator.h"
#include "support/ByteCount.h"
#include "support/Error.h"
#include "support/PathText.h"

#include <QDateTime>
#include <QHostAddress>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qm::test {

namespace {

// Encrypts with AES-256-GCM under a fresh random 12-byte IV and no additional data, appends the
// 16-byte tag to the ciphertext, and wraps base64 of the IV and of ciphertext plus tag in a "done"
// answer. With badTag set, the lowest bit of the last tag byte is flipped, so decryption must fail
// authentication.
QByteArray sealedResult(const QByteArray& plaintext, const QByteArray& key, bool badTag) {
    QByteArray iv(12, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 12);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // GCM output is as long as its input, so plaintext size plus 16 leaves room; the array is then
    // cut to the bytes actually produced.
    QByteArray data(plaintext.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(data.data()), &written,
                      reinterpret_cast<const unsigned char*>(plaintext.data()),
                      static_cast<int>(plaintext.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(data.data()) + written, &last);
    data.truncate(written + last);
    QByteArray tag(16, Qt::Uninitialized);
    // The tag is read only after EncryptFinal, which is the order GCM requires.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    EVP_CIPHER_CTX_free(ctx);
    if (badTag)
        tag[15] = static_cast<char>(tag[15] ^ 1);
    const JSONValue answer = JSONValue::Object{
        {"status", "done"},
        {"result", JSONValue::Object{{"iv", QString::fromLatin1(iv.toBase64())},
                                     {"data", QString::fromLatin1((data + tag).toBase64())}}}};
    return answer.compactText();
}

// The one error body used for every 404 reply: an unknown run, an unknown path or an empty step
// queue.
QByteArray notFound() {
    return R"({"error":{"code":"plan_not_found","message":"This plan isn't on the server any more."}})";
}

const JSONValue* at(const JSONValue& value, QStringView key) {
    return value.find(key);
}

} // namespace

// The plain kind: answerWith writes the status and body as given, with Content-Length and a closed
// connection.
PlanServer::Step PlanServer::Step::answer(int status, QByteArray body) {
    return {Kind::Answer, status, std::move(body), false, {}, 0};
}

// A progress reply, always status 200, carrying the stage name, the action count so far and the
// again flag.
PlanServer::Step PlanServer::Step::running(const QString& stage, int actions, bool again) {
    const JSONValue body = JSONValue::Object{
        {"status", "running"}, {"stage", stage}, {"actions", actions}, {"again", again}};
    return answer(200, body.compactText());
}

// Only the plan's compact text is stored here; the sealing happens in answerWith, because the key
// belongs to the run named in the request being answered.
PlanServer::Step PlanServer::Step::done(const JSONValue& plan) {
    return sealed(plan.compactText());
}

PlanServer::Step PlanServer::Step::sealed(QByteArray plaintext, bool badTag) {
    return {Kind::Sealed, 200, std::move(plaintext), badTag, {}, 0};
}

// answerWith sends this status with the Location header and an empty body, then closes.
PlanServer::Step PlanServer::Step::redirect(int status, QByteArray location) {
    Step step{Kind::Redirect, status, {}, false, {}, 0};
    step.location = std::move(location);
    return step;
}

// The body is sent one byte per timer tick, byteEveryMs milliseconds apart, after a header that
// declares its full length.
PlanServer::Step PlanServer::Step::trickle(QByteArray body, int byteEveryMs) {
    Step step{Kind::Trickle, 200, std::move(body), false, {}, 0};
    step.byteEveryMs = byteEveryMs;
    return step;
}

// The full length is declared, half the body is sent, and then the connection is left open with
// nothing more.
PlanServer::Step PlanServer::Step::stall(QByteArray body) {
    return {Kind::Stall, 200, std::move(body), false, {}, 0};
}

// The full length is declared but only the first sentBytes bytes are sent before the connection
// closes.
PlanServer::Step PlanServer::Step::cut(QByteArray body, int sentBytes) {
    Step step{Kind::Cut, 200, std::move(body), false, {}, 0};
    step.sentBytes = sentBytes;
    return step;
}

PlanServer::Step PlanServer::Step::chunked(QByteArray body, int chunkBytes, QByteArray trailers) {
    Step step{Kind::Chunked, 200, std::move(body), false, {}, 0};
    step.chunkBytes = chunkBytes;
    step.trailers = std::move(trailers);
    return step;
}

// sentBytes here cuts the encoded chunked stream, so the cut can fall inside chunk framing as well
// as inside data.
PlanServer::Step PlanServer::Step::chunkedCut(QByteArray body, int chunkBytes, int sentBytes) {
    Step step = chunked(std::move(body), chunkBytes);
    step.sentBytes = sentBytes;
    return step;
}

// No Content-Length and no chunking are sent, so only the closed connection marks the end of the
// body.
PlanServer::Step PlanServer::Step::unframed(QByteArray body) {
    return {Kind::Unframed, 200, std::move(body), false, {}, 0};
}

// Each chunk is its size in hex, CRLF, the data and CRLF, followed by a zero-size chunk, the
// trailers and a closing CRLF. For example, "hello" with chunkBytes 2 and no trailers gives
// "2\r\nhe\r\n2\r\nll\r\n1\r\no\r\n0\r\n\r\n". chunkBytes must be positive, or the loop never
// advances.
QByteArray PlanServer::chunkedBody(const QByteArray& body, int chunkBytes,
                                   const QByteArray& trailers) {
    QByteArray wire;
    for (qsizetype at = 0; at < body.size(); at += chunkBytes) {
        const QByteArray chunk = body.mid(at, chunkBytes);
        wire += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return wire + "0\r\n" + trailers + "\r\n";
}

// Returns the first header whose name matches regardless of case, or an empty array when none
// does.
QByteArray PlanServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Starts as plain HTTP on a QTcpServer; useTls() swaps in a TLS server.
PlanServer::PlanServer(Mode mode, QObject* parent)
    : QObject(parent), mode_(mode), server_(std::make_unique<QTcpServer>()) {
    connect(server_.get(), &QTcpServer::newConnection, this, &PlanServer::accept);
}

PlanServer::~PlanServer() = default;

// Call before listen(): replacing server_ destroys the plain server together with anything it was
// listening on.
void PlanServer::useTls(const QSslConfiguration& configuration) {
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    // A connection is taken once its handshake is done; one that fails it
    // never reaches the server.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, &PlanServer::accept);
    server_ = std::move(server);
    tls_ = true;
}

// With port 0 the system picks a free port; baseURL() uses port() afterwards to build addresses
// for the client.
bool PlanServer::listen(quint16 port, const QHostAddress& address) {
    return server_->listen(address, port);
}

// The scheme follows tls_, and the host is the address the server is actually bound to.
QUrl PlanServer::baseURL(const QString& path) const {
    QUrl url;
    url.setScheme(tls_ ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(server_->serverAddress().toString());
    url.setPort(port());
    url.setPath(path);
    return url;
}

// Takes every connection that is waiting. Each socket becomes a child of this server, so it is
// deleted with it; its empty buffer entry marks it as still reading a request.
void PlanServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ++connections_;
        socket->setParent(this);
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // On disconnect the buffer goes and the socket is deleted later, after this signal has
        // been handled.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

// Without a buffer, this socket's request has already been taken, so later bytes on the same
// connection are ignored; each connection carries one request.
void PlanServer::read(QTcpSocket* socket) {
    auto buffer = buffers_.find(socket);
    if (buffer == buffers_.end())
        return;
    buffer->append(socket->readAll());
    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting on LF and then trimming also removes the CR that ends each header line.
    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
    Request request;
    // The request line is "METHOD PATH VERSION"; only the first two parts are kept.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with the colon first, has no header name and is skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // Waits until the whole body has arrived: with headers ending at offset 100 and a length of
    // 20, the buffer must hold at least 124 bytes.
    if (buffer->size() < headerEnd + 4 + length)
        return;
    request.body = buffer->mid(headerEnd + 4, length);
    // The buffer is dropped before the reply, so any bytes that arrive afterwards are ignored by
    // the check at the top.
    buffers_.remove(socket);
    // Every complete request is logged in arrival order, so tests can inspect what the client
    // sent.
    requests_.append(request);
    handle(socket, request);
}

void PlanServer::handle(QTcpSocket* socket, const Request& request) {
    // rest is whatever follows "/v1/plan", which is 8 characters long: "/api/v1/plan/abc" gives
    // "/abc" and so run ID "abc", while "/v1/plan" alone gives an empty rest.
    const qsizetype at = request.path.indexOf("/v1/plan");
    const QByteArray rest = at < 0 ? QByteArray() : request.path.mid(at + 8);
    if (request.method == "POST" && rest.isEmpty()) {
        // A body that does not parse, or lacks a string run_id or result_key, records no run but
        // still gets the start reply below.
        try {
            const JSONValue body = JSONValue::parse(request.body);
            const JSONValue* runID = body.find(u"run_id");
            const JSONValue* key = body.find(u"result_key");
            if (runID && runID->stringValue() && key && key->stringValue()) {
                Run run;
                run.key = QByteArray::fromBase64(key->stringValue()->toLatin1());
                if (const JSONValue* scan = body.find(u"scan"))
                    run.scan = *scan;
                // Posting the same run_id again replaces the earlier run in runs_.
                runs_.insert(runID->stringValue()->toUtf8(), run);
            }
        } catch (const Error&) {
        }
        // Demo mode always answers 202 "running"; other modes answer with whatever startAnswer is
        // set to.
        answerWith(socket,
                   mode_ == Mode::Demo ? Step::answer(202, R"({"status":"running"})") : startAnswer,
                   {});
        return;
    }
    if (!rest.startsWith('/')) {
        answerWith(socket, Step::answer(404, notFound()), {});
        return;
    }
    const QByteArray runID = rest.mid(1);
    // DELETE removes the run even if it was unknown, and in Demo mode answers 204 with an empty
    // body.
    if (request.method == "DELETE") {
        runs_.remove(runID);
        answerWith(socket, mode_ == Mode::Demo ? Step::answer(204, {}) : deleteAnswer, runID);
        return;
    }
    if (mode_ == Mode::Demo) {
        answerWith(socket, demoStep(runID), runID);
        return;
    }
    if (steps_.empty()) {
        answerWith(socket, Step::answer(404, notFound()), runID);
        return;
    }
    // Steps are used in the order they were queued, one per poll, shared by all runs.
    const Step step = steps_.front();
    steps_.pop_front();
    answerWith(socket, step, runID);
}

void PlanServer::answerWith(QTcpSocket* socket, const Step& step, const QByteArray& runID) {
    switch (step.kind) {
    // Sends nothing and leaves the socket open, so the client sees a request that never completes.
    case Step::Kind::Hang:
        return;
    case Step::Kind::Drop:
        socket->disconnectFromHost();
        return;
    case Step::Kind::Garbage:
        // The reply does not start with a status line, so the client cannot parse it as HTTP.
        socket->write("this is not HTTP at all\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case Step::Kind::Sealed: {
        // A sealed reply needs the run's key, so a poll for a run that was never posted (or was
        // deleted) gets the 404 reply instead.
        const auto run = runs_.constFind(runID);
        if (run == runs_.cend()) {
            answerWith(socket, Step::answer(404, notFound()), runID);
            return;
        }
        answerWith(socket, Step::answer(200, sealedResult(step.body, run->key, step.badTag)),
                   runID);
        return;
    }
    case Step::Kind::Redirect:
        // The status code comes from the step, while the reason phrase is always the same.
        socket->write("HTTP/1.1 " + QByteArray::number(step.status) + " Elsewhere\r\nLocation: " +
                      step.location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case Step::Kind::Trickle:
    case Step::Kind::Stall: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(step.body.size()) + "\r\nConnection: close\r\n\r\n");
        if (step.kind == Step::Kind::Stall) {
            // For example, a 10-byte body sends 5 bytes; the socket stays open and the rest never
            // comes.
            socket->write(step.body.left(step.body.size() / 2));
            return;
        }
        // The timer is a child of the socket, so it is deleted with it, and the socket as the
        // connection's context means no tick runs once the socket is gone.
        auto* pace = new QTimer(socket);
        connect(pace, &QTimer::timeout, socket,
                [socket, pace, body = step.body, sent = 0]() mutable {
                    if (sent < body.size()) {
                        socket->write(body.mid(sent++, 1));
                        return;
                    }
                    pace->stop();
                    socket->disconnectFromHost();
                });
        pace->start(step.byteEveryMs);
        return;
    }
    case Step::Kind::Cut:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(step.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      step.body.left(step.sentBytes));
        socket->disconnectFromHost();
        return;
    case Step::Kind::Chunked: {
        const QByteArray wire = chunkedBody(step.body, step.chunkBytes, step.trailers);
        // With a negative sentBytes the whole chunked stream is sent; otherwise only its first
        // sentBytes bytes go out before the connection closes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                      (step.sentBytes < 0 ? wire : wire.left(step.sentBytes)));
        socket->disconnectFromHost();
        return;
    }
    case Step::Kind::Raw:
        socket->write(step.body);
        socket->disconnectFromHost();
        return;
    case Step::Kind::Unframed:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\n\r\n" +
                      step.body);
        socket->disconnectFromHost();
        return;
    case Step::Kind::Answer:
        break;
    }
    // The reason phrase is " OK" below 300 and " Problem" otherwise, so a 404 goes out as
    // "HTTP/1.1 404 Problem"; a body starting with '<' is labelled text/html, anything else
    // application/json.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(step.status) +
                      (step.status < 300 ? " OK" : " Problem") + "\r\n";
    head += "Content-Type: " +
            QByteArray(step.body.startsWith('<') ? "text/html" : "application/json") + "\r\n";
    head += "Content-Length: " + QByteArray::number(step.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + step.body);
    socket->disconnectFromHost();
}

// Each poll advances the run's counter: poll 0 reports "waiting", poll 1 "reading", poll 2
// "writing" with half the action count rounded down (5 actions report 2), and every later poll
// returns the sealed plan. An unknown run gets 404.
PlanServer::Step PlanServer::demoStep(const QByteArray& runID) {
    const auto run = runs_.find(runID);
    if (run == runs_.end())
        return Step::answer(404, notFound());
    const int poll = run->polls++;
    if (poll == 0)
        return Step::running(QStringLiteral("waiting"), 0, false);
    if (poll == 1)
        return Step::running(QStringLiteral("reading"), 0, false);
    const JSONValue plan = demoPlan(run->scan);
    // The plan is rebuilt on every poll from the third on, and build() always includes an actions
    // array, so this lookup finds one.
    const int actions = static_cast<int>(plan.find(u"actions")->arrayValue()->size());
    if (poll == 2)
        return Step::running(QStringLiteral("writing"), actions / 2, false);
    return Step::done(plan);
}

// Turns each scan.known item with a string path into one candidate action. A "delete" item marked
// "safe" becomes a safe delete of the folder's contents, and "command:<id>" becomes a command
// action if the id is on the allow-list and not yet used. Every other item is skipped. The
// candidates are then built into a plan, validated, and built again without any action the
// validator refuses.
JSONValue PlanServer::demoPlan(const JSONValue& scan) {
    namespace SV = SuggestionsValidator;
    JSONValue::Array candidates;
    QStringList commandsTaken;
    const JSONValue* known = at(scan, u"known");
    const JSONValue* host = scan.find(u"host");
    const JSONValue* homeValue = host ? host->find(u"home") : nullptr;
    const QString home =
        homeValue && homeValue->stringValue() ? *homeValue->stringValue() : QString();
    const JSONValue::Array none;
    // A missing or non-array known list iterates an empty array, which gives a plan with no
    // actions and the "Nothing needs to go today." headline.
    for (const JSONValue& item : known && known->arrayValue() ? *known->arrayValue() : none) {
        const JSONValue* path = item.find(u"path");
        if (!path || !path->stringValue())
            continue;
        const auto text = [&](QStringView key) {
            const JSONValue* value = item.find(key);
            return value && value->stringValue() ? *value->stringValue() : QString();
        };
        const QString action = text(u"action");
        const QString risk = text(u"risk");
        // A group not among the content groups becomes "other".
        const QString group =
            SV::contentGroups().contains(text(u"group")) ? text(u"group") : QStringLiteral("other");
        const JSONValue* bytesValue = item.find(u"bytes");
        // A missing or non-integer size counts as 0, and sizes are clamped to the range 0 to 2^50
        // bytes.
        const std::int64_t bytes =
            bytesValue ? std::clamp<std::int64_t>(bytesValue->intValue().value_or(0), 0,
                                                  std::int64_t{1} << 50)
                       : 0;
        const QString name = lastComponent(*path->stringValue()).toString();
        // The source ID is the catalog_id when it is non-empty, otherwise the item's path.
        const QString source =
            text(u"catalog_id").isEmpty() ? *path->stringValue() : text(u"catalog_id");
        JSONValue::Object entry{
            {"title", QString()},
            {"explanation", "The scan found this and it comes back by itself when needed."},
            {"risk_explanation", "Nothing of yours is in it."},
            {"side_effects", "Things that used it may be slower once."},
            {"evidence", "Found by the scan: " + formatByteCount(bytes) + "."},
            {"group", group},
            {"bytes", bytes},
            {"requires", JSONValue::Object{{"quit_apps", JSONValue::Array{}},
                                           {"running_apps", JSONValue::Array{}},
                                           {"admin", false}}},
            {"source_ids", JSONValue::Array{source}},
            {"reversible", false}};
        if (action == u"delete" && risk == u"safe") {
            entry["title"] = "Clear " + name;
            entry["risk"] = "safe";
            // Only what the program itself may remove goes in the one-click
            // clean and the headline: nothing outside the home.
            entry["default_selected"] = home.isEmpty() || insideHome(*path->stringValue(), home);
            entry["operation"] = JSONValue::Object{
                {"op", "delete"}, {"paths", JSONValue::Array{*path}}, {"contents_only", true}};
        } else if (action.startsWith(u"command:")) {
            // "command:" is 8 characters, so "command:flush" gives the id "flush".
            const QString id = action.mid(8);
            // Each command id is offered only once; later items naming the same id are dropped.
            if (!ToolCommand::allowList().contains(id) || commandsTaken.contains(id))
                continue;
            commandsTaken << id;
            entry["title"] = "Run " + id;
            // A risk level that is not recognised becomes "low".
            entry["risk"] = SV::riskLevels().contains(risk) ? risk : QStringLiteral("low");
            entry["default_selected"] = false;
            entry["operation"] = JSONValue::Object{{"op", "command"}, {"command_id", id}};
        } else {
            continue;
        }
        candidates.push_back(std::move(entry));
    }

    // IDs are "demo-1", "demo-2" and so on by position in chosen, so they are renumbered when the
    // plan is rebuilt without refused actions. sums is indexed by position in riskLevels(), and
    // the totals read sums[0] to sums[3] as safe, low, medium and high, so that list must hold
    // those four levels in that order.
    const auto build = [&](const JSONValue::Array& chosen) {
        JSONValue::Array actions;
        std::int64_t sums[4] = {0, 0, 0, 0};
        std::int64_t selected = 0;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            JSONValue::Object action = *chosen[i].objectValue();
            action["id"] = QStringLiteral("demo-%1").arg(i + 1);
            const std::int64_t bytes = *action["bytes"].intValue();
            sums[SV::riskLevels().indexOf(*action["risk"].stringValue())] += bytes;
            if (action["default_selected"].boolValue() == true)
                selected += bytes;
            actions.push_back(std::move(action));
        }
        // The headline counts only the bytes of default-selected actions, so safe deletes outside
        // the home do not add to it.
        const QString headline =
            selected > 0 ? "About " + formatByteCount(selected) + " can go safely today."
                         : QStringLiteral("Nothing needs to go today.");
        // scan_started_at is copied from scan.scanner.started_at, or is empty when that is missing
        // or not a string.
        const JSONValue* started = scan.find(u"scanner");
        const JSONValue* startedAt = started ? started->find(u"started_at") : nullptr;
        return JSONValue(JSONValue::Object{
            {"schema", SV::kSchema},
            {"scan_started_at",
             startedAt && startedAt->stringValue() ? *startedAt->stringValue() : QString()},
            // Written now, as a real server would: the window says how old it is.
            {"generated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {"language", "en"},
            {"disk", JSONValue::Object{}},
            {"headline", headline},
            {"breakdown", JSONValue::Array{}},
            {"actions", actions},
            {"keep", JSONValue::Array{}},
            {"warnings", JSONValue::Array{}},
            {"totals", JSONValue::Object{{"selected_bytes", selected},
                                         {"safe_bytes", sums[0]},
                                         {"low_bytes", sums[1]},
                                         {"medium_bytes", sums[2]},
                                         {"high_bytes", sums[3]}}}});
    };

    // Leave out what the plan checks would drop, then add up again.
    const JSONValue first = build(candidates);
    // Only errors tied to one action are collected; warnings, and errors about the plan as a
    // whole, are ignored.
    QSet<int> refused;
    for (const SV::Issue& issue : SV::validate(first, &scan, Platform::current())) {
        if (issue.level == SV::Issue::Level::Error && issue.actionIndex)
            refused.insert(*issue.actionIndex);
    }
    // When nothing is refused, the first build is returned unchanged.
    if (refused.isEmpty())
        return first;
    // first was built from candidates in the same order, so the issue indices refer straight to
    // candidates; the rebuild recomputes IDs, totals and headline from what is kept, and is not
    // validated again.
    JSONValue::Array kept;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!refused.contains(static_cast<int>(i)))
            kept.push_back(candidates[i]);
    }
    return build(kept);
}

} // namespace qm::test
