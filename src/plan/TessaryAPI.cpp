/*
 * Talks to the plan server: builds request URLs under a base address that must be https (or plain
 * http to this computer), sends each request through an HttpExchange without following redirects,
 * and turns failed answers into Failure values. A run is started by posting the scan together with
 * a fresh 32-byte key from newKey, polled with status, and removed with deletePlan. The same key
 * must be passed to status, because a finished plan comes back sealed with AES-256-GCM under it
 * and is opened with SealedBox. A CancelFlag is checked before and after each exchange, and it
 * aborts one that is in flight.
 */
#include "plan/TessaryAPI.h"

#include "plan/JSONReaders.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QHostAddress>
#include <QPointer>
#include <QTextStream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>

#ifndef QM_PLAN_SERVER_URL
// With no address built in, the empty setting makes configuredBaseURL give nothing, so personal
// plans stay off.
#define QM_PLAN_SERVER_URL ""
#endif

namespace qm {

namespace {

// The sealed layout is nonce, then ciphertext, then tag. The 12-byte nonce is set as the GCM IV
// length in open.
constexpr qsizetype kNonceBytes = 12;
constexpr qsizetype kTagBytes = 16;

// Frees the context on every way out of open, throws included. ctx can be null if allocation
// failed, and open checks for that.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Strict standard base64: padded, nothing outside the alphabet.
std::optional<QByteArray> fromBase64(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.size() % 4 != 0 || text.size() != bytes.size())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Gives null when the key is absent, and callers test for that before reading.
const JSONValue* member(const JSONValue& object, QStringView key) {
    return object.find(key);
}

} // namespace

// Retryable, since the transfer broke rather than the server refusing. unreadable, redirected and
// noServer are not retryable.
TessaryAPI::Failure TessaryAPI::Failure::offline() {
    return {QStringLiteral("offline"),
            QStringLiteral("Quillmoor couldn't reach its server. Check your internet connection "
                           "and try again."),
            true};
}

TessaryAPI::Failure TessaryAPI::Failure::unreadable() {
    return {QStringLiteral("unreadable"),
            QStringLiteral("Quillmoor's server sent something this version can't read. Update "
                           "Quillmoor and try again."),
            false};
}

TessaryAPI::Failure TessaryAPI::Failure::redirected(int status) {
    return {QStringLiteral("server"),
            QStringLiteral("Quillmoor's server sent it somewhere else (%1). Quillmoor sends plan "
                           "requests only to the server it was set up with.")
                .arg(status),
            false};
}

TessaryAPI::Failure TessaryAPI::Failure::noServer() {
    return {QStringLiteral("no_server"),
            QStringLiteral("Personal plans need a plan server, and this copy of Quillmoor has "
                           "none set."),
            false};
}

// A 40-byte input splits into a 12-byte nonce, 12 bytes of ciphertext and a 16-byte tag. Exactly
// 28 bytes leaves an empty ciphertext, which open accepts.
TessaryAPI::SealedBox TessaryAPI::SealedBox::combined(const QByteArray& bytes) {
    if (bytes.size() < kNonceBytes + kTagBytes)
        throw Error(QStringLiteral("The sealed result is too short."));
    return {bytes.left(kNonceBytes), bytes.mid(kNonceBytes, bytes.size() - kNonceBytes - kTagBytes),
            bytes.right(kTagBytes)};
}

// Every failure throws the same error: wrong key size, a setup step, or a tag that doesn't match.
// The IV length must be set before the key and nonce are given, so the cipher is initialised in
// two steps.
QByteArray TessaryAPI::SealedBox::open(const QByteArray& key) const {
    const Error failed(QStringLiteral("The sealed result doesn't open with the run's key."));
    if (key.size() != 32 || nonce.size() != kNonceBytes || tag.size() != kTagBytes)
        throw failed;
    CipherContext context;
    EVP_CIPHER_CTX* ctx = context.ctx;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* nonceBytes = reinterpret_cast<const unsigned char*>(nonce.constData());
    if (!ctx || EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, keyBytes, nonceBytes) != 1)
        throw failed;
    // GCM output is as long as its input. The extra 16 bytes are only headroom and are cut off at
    // the end.
    QByteArray plaintext(ciphertext.size() + 16, Qt::Uninitialized);
    int written = 0;
    // An empty ciphertext skips the update call, so written stays 0.
    if (!ciphertext.isEmpty() &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                          reinterpret_cast<const unsigned char*>(ciphertext.constData()),
                          static_cast<int>(ciphertext.size())) != 1)
        throw failed;
    // The tag control call takes a non-const pointer, hence the copy. The tag is set after the
    // data and before the final call, and the final call fails when it doesn't match.
    QByteArray tagCopy = tag;
    int last = 0;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tagCopy.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plaintext.data()) + written,
                            &last) != 1)
        throw failed;
    plaintext.truncate(written + last);
    return plaintext;
}

TessaryAPI::TessaryAPI(QUrl baseURL) : TessaryAPI(std::move(baseURL), Limits{}) {}

// Throws for any address isAcceptableBaseURL refuses, so a constructed client never points at
// plain http off this computer.
TessaryAPI::TessaryAPI(QUrl baseURL, Limits limits)
    : baseURL_(std::move(baseURL)), limits_(limits) {
    if (!isAcceptableBaseURL(baseURL_))
        throw Error(QStringLiteral("The plan server's address must start with https://."));
}

std::optional<QUrl> TessaryAPI::configuredBaseURL() {
    return baseURLFromSetting(QStringLiteral(QM_PLAN_SERVER_URL));
}

std::optional<QUrl> TessaryAPI::baseURLFromSetting(const QString& setting) {
    const QUrl url(setting);
    if (url.isEmpty() || !isAcceptableBaseURL(url))
        return std::nullopt;
    return url;
}

// The environment variable overrides the built-in address. When it is unset or empty, the built-in
// one is used. When it is set but unacceptable, plans are switched off instead of falling back.
std::optional<QUrl> TessaryAPI::baseURLFromEnvironment() {
    const QString given = qEnvironmentVariable(kServerVariable);
    if (given.isEmpty())
        return configuredBaseURL();
    const QUrl url(given, QUrl::StrictMode);
    if (!isAcceptableBaseURL(url)) {
        QTextStream(stderr) << "quillmoor: " << kServerVariable
                            << " must be an https address (plain http only on this computer); "
                               "personal plans are off\n";
        return std::nullopt;
    }
    return url;
}

bool TessaryAPI::isAcceptableBaseURL(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    // Plain http only where nothing leaves this computer.
    if (url.host() == u"localhost")
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl TessaryAPI::url(const QString& path) const {
    // Appended, not resolved: resolving drops the base's last segment.
    QUrl result = baseURL_;
    QString basePath = result.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    result.setPath(basePath + u'/' + path);
    return result;
}

// Created once and never deleted. It is the parent of every exchange.
QObject& TessaryAPI::sharedClient() {
    static QObject* const client = new QObject();
    return *client;
}

QString TessaryAPI::appVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QString TessaryAPI::userAgent() {
    return QStringLiteral("Quillmoor/") + appVersion();
}

// Standard padded base64, matching what fromBase64 accepts on the way back.
QString TessaryAPI::keyBase64(const QByteArray& key) {
    return QString::fromLatin1(key.toBase64());
}

// The 32 bytes match the key size SealedBox::open requires. A failing random source throws instead
// of giving a weak key.
QByteArray TessaryAPI::newKey() {
    QByteArray key(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 32) != 1)
        throw Error(QStringLiteral("Quillmoor couldn't make a key for the plan."));
    return key;
}

// result_key is sent so the server can seal the result with the same key that status later opens
// it with.
QByteArray TessaryAPI::startBody(const QString& runID, const QByteArray& key,
                                 const JSONValue& scan) {
    const JSONValue body = JSONValue::Object{{"run_id", runID},
                                             {"result_key", keyBase64(key)},
                                             {"scan", scan},
                                             {"language", "en"},
                                             {"app_version", appVersion()}};
    return body.compactText();
}

// A JSON error object with both code and message is passed through, retryable only for 429 or 5xx.
// Anything else becomes a generic retryable failure. For example, a 404 with a plain-text body
// gives code "server" with retryable true.
TessaryAPI::Failure TessaryAPI::failure(int status, QByteArrayView body) {
    if (status >= 300 && status <= 399)
        return Failure::redirected(status);
    try {
        const JSONValue answer = JSONValue::parse(body);
        const JSONValue* error = answer.find(u"error");
        const std::optional<QString> code = error ? textOf(error->find(u"code")) : std::nullopt;
        const std::optional<QString> message =
            error ? textOf(error->find(u"message")) : std::nullopt;
        if (code && message)
            return {*code, *message, status == 429 || status >= 500};
    } catch (const Error&) {
    }
    return {
        QStringLiteral("server"),
        QStringLiteral("Quillmoor's server had a problem (%1). Try again in a minute.").arg(status),
        true};
}

// Any status other than running, done or failed, or any JSON or decryption Error, ends as
// unreadable. A Failure raised inside is rethrown as it is. For running, the defaults are stage
// "reading", 0 actions and again false.
TessaryAPI::RunStatus TessaryAPI::parseRunStatus(QByteArrayView body, const QByteArray& key) {
    try {
        const JSONValue answer = JSONValue::parse(body);
        const std::optional<QString> status = textOf(member(answer, u"status"));
        if (status == u"running") {
            RunStatus::Running running;
            running.stage = textOf(member(answer, u"stage")).value_or(QStringLiteral("reading"));
            const JSONValue* actions = member(answer, u"actions");
            running.actions = actions ? actions->intValue().value_or(0) : 0;
            const JSONValue* again = member(answer, u"again");
            running.again = again ? again->boolValue().value_or(false) : false;
            return {running};
        }
        if (status == u"done") {
            const JSONValue* result = member(answer, u"result");
            const std::optional<QString> iv = result ? textOf(result->find(u"iv")) : std::nullopt;
            const std::optional<QString> data =
                result ? textOf(result->find(u"data")) : std::nullopt;
            if (!iv || !data)
                throw Failure::unreadable();
            // iv followed by data is split again by SealedBox::combined, so data must hold the
            // ciphertext with the 16-byte tag at its end.
            const std::optional<QByteArray> ivBytes = fromBase64(*iv);
            const std::optional<QByteArray> dataBytes = fromBase64(*data);
            if (!ivBytes || !dataBytes)
                throw Failure::unreadable();
            // A wrong key or a short result throws Error, which the handler below turns into
            // unreadable.
            const QByteArray plaintext = SealedBox::combined(*ivBytes + *dataBytes).open(key);
            JSONValue plan = JSONValue::parse(plaintext);
            if (!plan.objectValue())
                throw Failure::unreadable();
            return {RunStatus::Done{std::move(plan)}};
        }
        if (status == u"failed") {
            // A missing or non-object error falls back to this empty object, so every field takes
            // its default: code "server", not retryable.
            static const JSONValue none = JSONValue::Object{};
            const JSONValue* given = member(answer, u"error");
            const JSONValue& error = given && given->objectValue() ? *given : none;
            const JSONValue* retryable = error.find(u"retryable");
            return {RunStatus::Failed{
                Failure(textOf(error.find(u"code")).value_or(QStringLiteral("server")),
                        textOf(error.find(u"message"))
                            .value_or(QStringLiteral(
                                "Something went wrong while writing your plan. Try again.")),
                        retryable ? retryable->boolValue().value_or(false) : false)}};
        }
    } catch (const Failure&) {
        throw;
    } catch (const Error&) {
    }
    throw Failure::unreadable();
}

// Only POST carries a body and a Content-Type header. The device header goes on every request.
QCoro::Task<QByteArray> TessaryAPI::send(Method method, QString path, QString device,
                                         QByteArray body, CancelFlag* cancel,
                                         bool needsAnswer) const {
    HttpExchange::Request request;
    request.url = url(path);
    request.headers = {{"Accept", "application/json"},
                       {"User-Agent", userAgent().toUtf8()},
                       {"X-Quillmoor-Device", device.toUtf8()}};
    switch (method) {
    case Method::Post:
        request.method = "POST";
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = std::move(body);
        break;
    case Method::Get:
        request.method = "GET";
        break;
    case Method::Delete:
        request.method = "DELETE";
        break;
    }

    // A flag that is already set stops the request before any connection is made.
    if (cancel && cancel->isCancelled())
        throw Cancelled{};

    // A redirect is never followed: nothing goes anywhere but the named
    // server. Nothing is kept between requests (no cookies, no cache).
    const std::unique_ptr<HttpExchange, void (*)(HttpExchange*)> exchange(
        new HttpExchange(std::move(request), limits_, &sharedClient()),
        [](HttpExchange* e) { e->deleteLater(); });
    std::optional<CancelFlag::Handler> stop;
    if (cancel) {
        // The abort is queued, and the QPointer makes it do nothing if the exchange is already
        // gone when it runs.
        QPointer<HttpExchange> target = exchange.get();
        stop.emplace(*cancel, [target] {
            QMetaObject::invokeMethod(
                target,
                [target] {
                    if (target)
                        target->abort();
                },
                Qt::QueuedConnection);
        });
    }
    exchange->start();
    // An exchange that finished inside start is not awaited, because its finished signal has
    // already gone by.
    if (exchange->outcome() == HttpExchange::Outcome::Pending)
        co_await qCoro(exchange.get(), &HttpExchange::finished);
    // Unregisters the cancel handler before the exchange is read and released.
    stop.reset();

    // A cancel that aborted the exchange reports Cancelled instead of the offline failure the
    // abort would otherwise map to.
    if (cancel && cancel->isCancelled())
        throw Cancelled{};
    switch (exchange->outcome()) {
    case HttpExchange::Outcome::Answered:
        break;
    case HttpExchange::Outcome::Unreadable:
        throw Failure::unreadable();
    default:
        // The transfer itself broke: refused, dropped, not HTTP, a time
        // limit passed, or the answer was cut short. What came of the body
        // is never read.
        throw Failure::offline();
    }
    const int code = exchange->status();
    if (code >= 300 && code <= 399)
        throw Failure::redirected(code);
    // With needsAnswer, 204 and 205 carry no body to parse, so they go to failure and come back as
    // a generic server failure.
    if (code >= 200 && code <= 299 && !(needsAnswer && (code == 204 || code == 205)))
        co_return exchange->body();
    throw failure(code, exchange->body());
}

QCoro::Task<> TessaryAPI::startPlan(QString runID, QString device, QByteArray key, JSONValue scan,
                                    CancelFlag* cancel) const {
    // The answer body is ignored: any 2xx means the run started.
    co_await send(Method::Post, QStringLiteral("v1/plan"), device, startBody(runID, key, scan),
                  cancel);
}

QCoro::Task<TessaryAPI::RunStatus> TessaryAPI::status(QString runID, QString device, QByteArray key,
                                                      CancelFlag* cancel) const {
    const QByteArray body =
        co_await send(Method::Get, QStringLiteral("v1/plan/") + runID, device, {}, cancel, true);
    co_return parseRunStatus(body, key);
}

QCoro::Task<> TessaryAPI::deletePlan(QString runID, QString device, CancelFlag* cancel) const {
    co_await send(Method::Delete, QStringLiteral("v1/plan/") + runID, device, {}, cancel);
}

} // namespace qm
