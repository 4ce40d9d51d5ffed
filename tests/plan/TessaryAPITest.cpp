/*
 * Tests the plan-server client TessaryAPI against a local PlanServer, which answers each request
 * from scripted steps and records every request it receives. The await helper runs each coroutine
 * request inside a nested Qt event loop and records either its value or the exception it threw in
 * an Outcome. failureOf then turns that exception into a Failure so it can be compared. Each
 * Fixture test gets a fresh loopback server and a fresh key, and builds clients aimed at the
 * server's /api path, with optional short Limits. Steps are queued on the server before the
 * request that should meet them, while start requests are answered from startAnswer.
 */
#include "plan/TessaryAPI.h"

#include "PlanServer.h"
#include "QtPrinters.h"
#include "plan/Redaction.h"
#include "plan/SuggestionsValidator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

using namespace qm;
using namespace qm::test;
using Failure = TessaryAPI::Failure;
using RunStatus = TessaryAPI::RunStatus;
using Step = PlanServer::Step;

namespace qm {
// Readable failures in test messages.
void PrintTo(const TessaryAPI::Failure& failure, std::ostream* os) {
    *os << failure.code.toStdString() << ": " << failure.message().toStdString()
        << (failure.retryable ? " (retryable)" : "");
}
} // namespace qm

namespace {

// Builds the process's only QCoreApplication on the first call and returns it on every later call.
// Qt needs it before any event loop or socket runs, so every test and every await call this first.
QCoreApplication& application() {
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_plan";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// What a request ended in: its value, or the exception it threw.
template <typename T> struct Outcome {
    // When capture finishes, value is set if the request returned normally and error is set if it
    // threw.
    std::optional<T> value;
    std::exception_ptr error;
};
// Recorded as the value of a task with no result, so Outcome<Nothing>::value still shows that it
// ended without throwing.
struct Nothing {};

// The catch-all stops any exception from leaving the coroutine, so done is set on every path and
// the polling loop in await always ends.
template <typename T> QCoro::Task<> capture(QCoro::Task<T> task, Outcome<T>& out, bool& done) {
    try {
        out.value = co_await std::move(task);
    } catch (...) {
        out.error = std::current_exception();
    }
    done = true;
}

// Overload for tasks with no result: success is recorded as Nothing{}.
QCoro::Task<> capture(QCoro::Task<> task, Outcome<Nothing>& out, bool& done) {
    try {
        co_await std::move(task);
        out.value = Nothing{};
    } catch (...) {
        out.error = std::current_exception();
    }
    done = true;
}

// R maps a void task to Nothing. Waiting has no time limit of its own, so a request that never
// ends keeps this loop running; requests are bounded only by TessaryAPI's Limits.
template <typename T, typename R = std::conditional_t<std::is_void_v<T>, Nothing, T>>
Outcome<R> await(QCoro::Task<T> task) {
    application();
    Outcome<R> out;
    bool done = false;
    QCoro::Task<> waiting = capture(std::move(task), out, done);
    QEventLoop loop;
    QTimer poll;
    // done is checked every 5 ms, so the loop quits within about one tick after capture sets it.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(5);
    // A task that already finished before the loop would start skips exec entirely, instead of
    // waiting for the first timer tick.
    if (!done)
        loop.exec();
    return out;
}

// Returns the Failure a request threw. It returns nothing when the request succeeded or threw any
// other type, such as Cancelled, so comparing with std::nullopt means "no Failure" rather than "no
// error".
template <typename T> std::optional<Failure> failureOf(const Outcome<T>& out) {
    if (!out.error)
        return std::nullopt;
    try {
        std::rethrow_exception(out.error);
    } catch (const Failure& failure) {
        return failure;
    } catch (...) {
        return std::nullopt;
    }
}

// Sent on every request. The tests look for them, unchanged, in the request path and in the device
// header.
const QString runID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const QString device = "6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b";

// Every test gets its own PlanServer listening on a loopback port chosen by listen()'s defaults,
// and a new random key.
struct Fixture : testing::Test {
    Fixture() {
        application();
        server.listen();
    }
    // A new client on each call, aimed at the server's /api path. Tests pass short Limits where a
    // hang must end quickly.
    TessaryAPI api(TessaryAPI::Limits limits = {}) const {
        return TessaryAPI(server.baseURL(QStringLiteral("/api")), limits);
    }
    // Status request for the shared run and device. A caller passes a different key to show that
    // only the run's own key opens the plan.
    Outcome<RunStatus> poll(const QByteArray& useKey) {
        return await(api().status(runID, device, useKey));
    }
    Outcome<RunStatus> poll() { return poll(key); }

    PlanServer server;
    QByteArray key = TessaryAPI::newKey();
};

// Parsed again on each call, so the plan the server seals and the one a test expects compare equal
// by value.
JSONValue smallPlan() {
    return JSONValue::parse(QByteArray(R"({"schema": "macos-storage-suggestions/1",
                                          "headline": "a/b", "actions": []})"));
}

// ---- requests ----

TEST_F(Fixture, StartSendsTheExactBodyAndHeaders) {
    const JSONValue scan = JSONValue::parse(QByteArray(
        R"({"host": {"home": "/Users/\u2039you\u203a"}, "disk": {"free_bytes": 5}, "b": 1.5})"));
    const auto started = await(api().startPlan(runID, device, key, scan));
    ASSERT_FALSE(started.error);
    ASSERT_EQ(server.requests().size(), 1);
    const PlanServer::Request& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/plan");
    EXPECT_EQ(request.body,
              "{\"app_version\":\"0\",\"language\":\"en\",\"result_key\":\"" + key.toBase64() +
                  "\",\"run_id\":\"" + runID.toUtf8() +
                  "\",\"scan\":{\"b\":1.5,\"disk\":{\"free_bytes\":5},\"host\":{\"home\":"
                  "\"/Users/\xe2\x80\xb9you\xe2\x80\xba\"}}}");
    // Headers are checked one by one: JSON in both directions, a fixed User-Agent with version 0,
    // the device header, no Cookie, and a Host made of the IPv4 loopback and the server's port.
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "Quillmoor/0");
    EXPECT_EQ(request.header("X-Quillmoor-Device"), device.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Cookie"), QByteArray());
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
}

// The status request (GET) and the delete request (DELETE) both use /v1/plan/<runID>. Both carry
// the device header and send neither a body nor a Content-Type.
TEST_F(Fixture, StatusAndDeleteUseTheRunsPath) {
    server.addStep(Step::running("writing", 2, false));
    ASSERT_FALSE(poll().error);
    ASSERT_FALSE(await(api().deletePlan(runID, device)).error);
    ASSERT_EQ(server.requests().size(), 2);
    for (const PlanServer::Request& request : server.requests()) {
        EXPECT_EQ(request.path, "/api/v1/plan/" + runID.toUtf8());
        EXPECT_EQ(request.header("X-Quillmoor-Device"), device.toUtf8());
        EXPECT_EQ(request.header("User-Agent"), "Quillmoor/0");
        EXPECT_EQ(request.header("Content-Type"), QByteArray());
        EXPECT_TRUE(request.body.isEmpty());
    }
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[1].method, "DELETE");
}

// For each loopback family, the Host header must be the address the client connected to, followed
// by the server's port.
TEST(TessaryHost, IsTheServersAddressWithItsPort) {
    application();
    for (const QHostAddress& address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        SCOPED_TRACE(address.toString().toStdString());
        PlanServer server;
        // A machine may have no IPv6 loopback; every one has the IPv4 one.
        if (!server.listen(0, address)) {
            // Only the IPv6 loopback may be missing; failing to listen on IPv4 fails the test.
            EXPECT_EQ(address.protocol(), QAbstractSocket::IPv6Protocol);
            continue;
        }
        server.addStep(Step::running("writing", 2, false));
        const QByteArray key = TessaryAPI::newKey();
        ASSERT_FALSE(await(TessaryAPI(server.baseURL()).status(runID, device, key)).error);
        ASSERT_EQ(server.requests().size(), 1);
        // An IPv6 literal must be bracketed in Host, as in "[::1]:port", or its colons would run
        // into the port.
        const QByteArray host = address.protocol() == QAbstractSocket::IPv6Protocol
                                    ? QByteArray("[::1]")
                                    : QByteArray("127.0.0.1");
        EXPECT_EQ(server.requests().front().header("Host"),
                  host + ':' + QByteArray::number(server.port()));
    }
}

// A start request with a 200 answer counts as accepted whatever the body is: both an empty body
// and an HTML page pass.
TEST_F(Fixture, AnyAnswerInTwoHundredsStarts) {
    for (const QByteArray& body : {QByteArray(), QByteArray("<html>ok</html>")}) {
        server.startAnswer = Step::answer(200, body);
        EXPECT_FALSE(await(api().startPlan(runID, device, key, {})).error) << body.data();
    }
}

// url() joins the path to the base with exactly one slash. This holds whether the base path ends
// in a slash or not, and when the base has no path at all.
TEST(TessaryURL, AppendsPathComponents) {
    EXPECT_EQ(TessaryAPI(QUrl("http://127.0.0.1:8/api")).url("v1/plan"),
              QUrl("http://127.0.0.1:8/api/v1/plan"));
    EXPECT_EQ(TessaryAPI(QUrl("http://127.0.0.1:8/api/")).url("v1/plan/x"),
              QUrl("http://127.0.0.1:8/api/v1/plan/x"));
    EXPECT_EQ(TessaryAPI(QUrl("https://plans.example")).url("v1/plan"),
              QUrl("https://plans.example/v1/plan"));
}

TEST(TessaryURL, PlainHttpOnlyOnThisComputer) {
    for (const char* url : {"https://plans.example", "http://127.0.0.1:9", "http://127.1.2.3",
                            "http://localhost:8080/x", "http://[::1]:80"})
        EXPECT_TRUE(TessaryAPI::isAcceptableBaseURL(QUrl(url))) << url;
    for (const char* url : {"http://plans.example", "http://10.0.0.1", "ftp://127.0.0.1",
                            "https://", "plans.example", "http://127.0.0.1.example"})
        EXPECT_FALSE(TessaryAPI::isAcceptableBaseURL(QUrl(url))) << url;
    EXPECT_THROW(TessaryAPI(QUrl("http://plans.example")), Error);
}

// An empty setting means no server. An acceptable setting gives exactly that URL, trailing slash
// included. An unacceptable setting gives no server rather than an error.
TEST(TessaryURL, TheBuildSettingNamesTheServerOrNone) {
    struct Row {
        const char* setting;
        std::optional<QUrl> expected;
    };
    const Row rows[] = {
        {"", std::nullopt},
        {"https://plans.example/api", QUrl("https://plans.example/api")},
        {"http://127.0.0.1:8787/", QUrl("http://127.0.0.1:8787/")},
        {"http://localhost:8080", QUrl("http://localhost:8080")},
        {"http://plans.example", std::nullopt},
        {"http://10.0.0.1", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"plans.example", std::nullopt},
        {"https://", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TessaryAPI::baseURLFromSetting(row.setting), row.expected) << row.setting;
    // This build's own setting (the build refuses an unacceptable one): no
    // server when it is empty, else exactly its address.
    const QString built = QStringLiteral(QM_PLAN_SERVER_URL);
    // QM_PLAN_SERVER_URL is a compile-time definition, so this checks configuredBaseURL against
    // whatever this build was given.
    EXPECT_EQ(TessaryAPI::configuredBaseURL(),
              built.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(built)));
}

// An acceptable value of the variable names the server, and an unacceptable one turns plans off
// (no URL). An empty value, like an unset variable, falls back to the build's configured URL.
TEST(TessaryURL, TheRunTimeVariableNamesTheServerOrTurnsPlansOff) {
    struct Row {
        const char* value;
        std::optional<QUrl> expected;
    };
    const Row rows[] = {
        {"http://127.0.0.1:8787/", QUrl("http://127.0.0.1:8787/")},
        {"https://plans.example/api", QUrl("https://plans.example/api")},
        {"http://plans.example", std::nullopt},
        {"plans.example", std::nullopt},
        {"https://", std::nullopt},
        {"", TessaryAPI::configuredBaseURL()},
    };
    // Saved so the process's own setting is put back at the end. It is restored only when it was
    // set, because a null result means the variable was absent.
    const QByteArray saved = qgetenv(TessaryAPI::kServerVariable);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        qputenv(TessaryAPI::kServerVariable, row.value);
        EXPECT_EQ(TessaryAPI::baseURLFromEnvironment(), row.expected);
    }
    // Unset is checked on its own, apart from the empty row, because the two are different states
    // of the environment.
    qunsetenv(TessaryAPI::kServerVariable);
    EXPECT_EQ(TessaryAPI::baseURLFromEnvironment(), TessaryAPI::configuredBaseURL());
    if (!saved.isNull())
        qputenv(TessaryAPI::kServerVariable, saved);
}

// 32 bytes encode to 44 base64 characters: 32 = 10×3 + 2, giving 11 groups of 4 characters. The
// last group carries one '=' of padding, and decoding returns the same bytes.
TEST(TessaryKey, Base64OfThirtyTwoRandomBytes) {
    const QByteArray key = TessaryAPI::newKey();
    EXPECT_EQ(key.size(), 32);
    EXPECT_NE(key, TessaryAPI::newKey());
    const QString text = TessaryAPI::keyBase64(key);
    EXPECT_EQ(text.size(), 44);
    EXPECT_TRUE(text.endsWith(u'='));
    EXPECT_EQ(QByteArray::fromBase64(text.toLatin1()), key);
}

// ---- every failure ----

struct FailureCase {
    // One scripted server step and the Failure it must map to, compared by code, message and
    // retryable.
    const char* name;
    Step step;
    Failure expected;
};

// Lets gtest print a case by its name instead of dumping the bytes of its Step and Failure.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class TessaryFailure : public Fixture, public testing::WithParamInterface<FailureCase> {};

// The plan is started first, then the same bad step is queued eight times. Each resent request
// takes a step of its own, so it meets the same answer. Per the tests, the first Limits field is
// the stall limit and the second is the whole-transfer limit.
TEST_P(TessaryFailure, IsMappedExactly) {
    ASSERT_FALSE(await(api().startPlan(runID, device, key, {})).error);
    // The network layer sends a request again when the connection drops early.
    for (int attempt = 0; attempt < 8; ++attempt)
        server.addStep(GetParam().step);
    // Short limits: a hanging server is given up within the stall limit.
    const auto outcome =
        await(api({std::chrono::milliseconds(300), std::chrono::milliseconds(20'000)})
                  .status(runID, device, key));
    const std::optional<Failure> failure = failureOf(outcome);
    ASSERT_TRUE(failure.has_value());
    // Each part is compared separately, so a mismatch says which part differs.
    EXPECT_EQ(failure->code, GetParam().expected.code) << failure->code.toStdString();
    EXPECT_EQ(failure->message(), GetParam().expected.message());
    EXPECT_EQ(failure->retryable, GetParam().expected.retryable);
}

// The generic, retryable failure used when an error body can't be read. The HTTP status goes into
// the message; for example, 503 gives "...had a problem (503)...".
Failure serverProblem(int status) {
    return Failure(
        "server",
        QStringLiteral("Quillmoor's server had a problem (%1). Try again in a minute.").arg(status),
        true);
}

// Joins code and message into the error document without escaping, so the arguments must contain
// no quote or backslash.
QByteArray errorBody(const char* code, const char* message) {
    return QByteArray(R"({"error":{"code":")") + code + R"(","message":")" + message + "\"}}";
}

// Base64-encodes the first ivLength bytes as iv and the rest as data. For 27 bytes that means 12
// and 15, which is one byte short of a 12-byte nonce plus a 16-byte tag.
QByteArray doneBody(const QByteArray& combined, qsizetype ivLength = 12) {
    return R"({"status":"done","result":{"iv":")" + combined.left(ivLength).toBase64() +
           R"(","data":")" + combined.mid(ivLength).toBase64() + "\"}}";
}

// 50 bytes long. The framing tests cut and split it at offsets counted from this length.
QByteArray runningBody() {
    return R"({"status":"running","stage":"writing","actions":2})";
}

// With size lines of hex plus a line end, 50 bytes in 16-byte chunks become three chunks of 4+16+2
// bytes, one of 3+2+2, then "0\r\n\r\n": 78 in all. So minus 5 cuts just before the last chunk,
// and minus 2 leaves out the final line end.
int chunkedBytes(const QByteArray& body) {
    return static_cast<int>(PlanServer::chunkedBody(body, 16).size());
}

// Rules of the mapping. A readable error body gives its own code and message, retryable for 429
// and 500 but not for 400 or 404. An unreadable error body, and a 204, give serverProblem(status).
// Redirects give redirected. Drops, non-HTTP bytes, hangs and bad framing give offline, while
// encodings, wrong shapes, bad base64, boxes, tags and plaintext give unreadable. In
// LengthCutAtAWholeDocument, 20 bytes are exactly {"status":"running"}, yet the declared length
// isn't reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, TessaryFailure,
    testing::Values(
        FailureCase{"PlanNotFound",
                    Step::answer(404, errorBody("plan_not_found", "That plan is gone.")),
                    Failure("plan_not_found", "That plan is gone.", false)},
        FailureCase{"BadRequestWithBody", Step::answer(400, errorBody("bad_request", "No key.")),
                    Failure("bad_request", "No key.", false)},
        FailureCase{"BusyWithBody", Step::answer(429, errorBody("busy", "Try later.")),
                    Failure("busy", "Try later.", true)},
        FailureCase{"ServerErrorWithBody", Step::answer(500, errorBody("oops", "Broken.")),
                    Failure("oops", "Broken.", true)},
        FailureCase{"HtmlPage", Step::answer(503, "<html>Unavailable</html>"), serverProblem(503)},
        FailureCase{"ErrorWithoutMessage", Step::answer(502, R"({"error":{"code":"x"}})"),
                    serverProblem(502)},
        FailureCase{"ErrorCodeNotText", Step::answer(404, R"({"error":{"code":5,"message":"m"}})"),
                    serverProblem(404)},
        FailureCase{"RedirectWithoutTarget", Step::answer(302, {}), Failure::redirected(302)},
        FailureCase{"DroppedConnection", Step::drop(), Failure::offline()},
        FailureCase{"NotHttp", Step::garbage(), Failure::offline()},
        FailureCase{"Hang", Step::hang(), Failure::offline()},
        FailureCase{"NoContent", Step::answer(204, {}), serverProblem(204)},
        // An answer is whole only when its length says so, however much of it parses.
        FailureCase{"LengthCutShort", Step::cut(R"({"status":"running"})", 10), Failure::offline()},
        FailureCase{"LengthCutAtAWholeDocument", Step::cut(R"({"status":"running"}   )", 20),
                    Failure::offline()},
        // A chunked answer is whole only once its last, empty chunk and the
        // end of its trailers came: 16-byte chunks of a whole document, cut
        // in a size line, in a chunk's data, before the last chunk and in
        // the trailers.
        FailureCase{"ChunkedCutInASizeLine", Step::chunkedCut(runningBody(), 16, 4 + 16 + 2 + 1),
                    Failure::offline()},
        FailureCase{"ChunkedCutInAChunk", Step::chunkedCut(runningBody(), 16, 4 + 16 + 2 + 4 + 5),
                    Failure::offline()},
        FailureCase{"ChunkedCutBeforeTheLastChunk",
                    Step::chunkedCut(runningBody(), 16, chunkedBytes(runningBody()) - 5),
                    Failure::offline()},
        FailureCase{"ChunkedCutInTheTrailers",
                    Step::chunkedCut(runningBody(), 16, chunkedBytes(runningBody()) - 2),
                    Failure::offline()},
        FailureCase{
            "TwoDifferentLengths",
            Step::raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{} "),
            Failure::offline()},
        FailureCase{"AChunkNotEndedByALineEnd",
                    Step::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "2\r\n{}X\r\n0\r\n\r\n"),
                    Failure::offline()},
        FailureCase{"AChunkSizeThatIsNoNumber",
                    Step::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "2x\r\n{}\r\n0\r\n\r\n"),
                    Failure::offline()},
        FailureCase{"AFieldFoldedOntoTheNextLine",
                    Step::raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n more\r\n\r\n{}"),
                    Failure::offline()},
        // Nothing is asked to come compressed, so nothing compressed is read.
        FailureCase{"ACompressedTransfer",
                    Step::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
                              "2\r\n{}\r\n0\r\n\r\n"),
                    Failure::unreadable()},
        FailureCase{"CompressedContent",
                    Step::raw("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                              "2\r\n\r\n{}"),
                    Failure::unreadable()},
        FailureCase{"NotJson", Step::answer(200, "<html>"), Failure::unreadable()},
        FailureCase{"StatusQueued", Step::answer(200, R"({"status":"queued"})"),
                    Failure::unreadable()},
        FailureCase{"NoStatus", Step::answer(200, R"({"stage":"writing"})"), Failure::unreadable()},
        FailureCase{"NotAnObject", Step::answer(200, R"(["running"])"), Failure::unreadable()},
        FailureCase{"DoneWithoutResult", Step::answer(200, R"({"status":"done"})"),
                    Failure::unreadable()},
        FailureCase{"BadBase64",
                    Step::answer(200, R"({"status":"done","result":{"iv":"@@@@","data":"AAAA"}})"),
                    Failure::unreadable()},
        FailureCase{"UnpaddedBase64",
                    Step::answer(200, R"({"status":"done","result":{"iv":"AAA","data":"AAAA"}})"),
                    Failure::unreadable()},
        FailureCase{"BoxOfTwentySevenBytes", Step::answer(200, doneBody(QByteArray(27, 'x'))),
                    Failure::unreadable()},
        FailureCase{"BadTag", Step::sealed(R"({"schema":"x"})", true), Failure::unreadable()},
        FailureCase{"PlaintextAList", Step::sealed("[1, 2]"), Failure::unreadable()},
        FailureCase{"PlaintextNotJson", Step::sealed("plan"), Failure::unreadable()}),
    [](const auto& info) { return std::string(info.param.name); });

// failure() is called directly: status 0 with an empty body, and a JSON null body, both fall back
// to serverProblem. A readable body with an unusual status such as 418 keeps its code and message
// and is not retryable.
TEST(TessaryFailure, StatusZeroAndOddBodies) {
    EXPECT_EQ(TessaryAPI::failure(0, {}), serverProblem(0));
    EXPECT_EQ(TessaryAPI::failure(500, "null"), serverProblem(500));
    EXPECT_EQ(TessaryAPI::failure(418, errorBody("tea", "No coffee.")),
              Failure("tea", "No coffee.", false));
}

// A 60 s stall limit but a 300 ms total limit, so here the hang is ended by the total limit, and
// that still counts as offline.
TEST_F(Fixture, WholeTransferLimitCountsAsOffline) {
    server.addStep(Step::hang());
    const auto outcome =
        await(api({std::chrono::milliseconds(60'000), std::chrono::milliseconds(300)})
                  .status(runID, device, key));
    EXPECT_EQ(failureOf(outcome), Failure::offline());
}

// An answer over answerBytes fails as unreadable, whether it is framed by its length or sent in
// chunks. The rows expect a 17 MiB body to exceed the default limit.
TEST_F(Fixture, AnAnswerPastTheLimitIsUnreadableAndNotHeldWhole) {
    struct Row {
        const char* name;
        qint64 limit;
        qsizetype bodyBytes;
        bool read;
        bool chunked = false;
    };
    const Row rows[] = {
        {"under a small limit", 4096, 3000, true},
        {"over a small limit", 4096, 5000, false},
        {"over the program's limit", TessaryAPI::Limits{}.answerBytes, 17 * 1024 * 1024, false},
        {"in chunks under a small limit", 4096, 3000, true, true},
        {"in chunks over a small limit", 4096, 5000, false, true},
        {"in chunks over the program's limit", TessaryAPI::Limits{}.answerBytes, 17 * 1024 * 1024,
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A running answer padded with spaces to the size the row asks for.
        QByteArray body = R"({"status":"running","stage":"writing"})";
        body.append(QByteArray(row.bodyBytes - body.size(), ' '));
        // In 1000-byte chunks, a 5000-byte body passes 4096 partway through its fifth chunk, so
        // the limit also applies while chunks are still arriving.
        server.addStep(row.chunked ? Step::chunked(body, 1000) : Step::answer(200, body));
        TessaryAPI::Limits limits;
        limits.answerBytes = row.limit;
        const auto outcome = await(api(limits).status(runID, device, key));
        if (row.read)
            EXPECT_FALSE(outcome.error);
        else
            EXPECT_EQ(failureOf(outcome), Failure::unreadable());
    }
}

// However a whole answer is framed, it is read.
TEST_F(Fixture, AWholeAnswerIsReadByItsFraming) {
    const QByteArray body = runningBody();
    const QByteArray length = QByteArray::number(body.size());
    // 50 − 26 = 24, written as uppercase hex "18". The hand-made answer below sends 0x1A (26)
    // bytes and then those 24.
    const QByteArray rest = QByteArray::number(body.size() - 26, 16).toUpper();
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n";
    // Each row frames the same document differently. Trailers, chunk extensions and capital hex
    // are accepted. Chunks win over a Content-Length. A 100 Continue before the answer is skipped.
    // Bare line feeds are accepted as line ends. Equal repeated lengths, including a comma list,
    // are accepted. With no framing at all, the body runs to the close. Padding 100,000 spaces in
    // 2-byte chunks gives 50,025 size lines.
    const struct Row {
        const char* name;
        Step step;
    } rows[] = {
        {"ByItsLength", Step::answer(200, body)},
        {"InChunksWithTrailers", Step::chunked(body, 16, "X-Checksum: 5\r\nX-Note: a, b\r\n")},
        {"InOneByteChunks", Step::chunked(body, 1)},
        {"InOneChunk", Step::chunked(body, 4096)},
        // Far more size lines than a head may hold: the limit is each line's.
        {"InManySmallChunks", Step::chunked(body + QByteArray(100'000, ' '), 2)},
        {"EndedByTheCloseWithNeitherLengthNorChunks", Step::unframed(body)},
        {"ChunksWithExtensionsAndCapitalHex",
         Step::raw(chunkedHead + "\r\n1A;part=1\r\n" + body.left(26) + "\r\n" + rest +
                   " ; part=2\r\n" + body.mid(26) + "\r\n0;last\r\n\r\n")},
        // The chunks frame the answer whatever a length says.
        {"ChunksOverALength",
         Step::raw(chunkedHead + "Content-Length: 5\r\n\r\n" + PlanServer::chunkedBody(body, 16))},
        {"AfterAnInterimAnswer",
         Step::raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: " + length +
                   "\r\n\r\n" + body)},
        {"LinesEndedByLineFeedsAlone",
         Step::raw("HTTP/1.1 200 OK\nContent-Length: " + length + "\n\n" + body)},
        {"TheSameLengthTwice",
         Step::raw("HTTP/1.1 200 OK\r\nContent-Length: " + length + ", " + length +
                   "\r\nContent-Length: " + length + "\r\n\r\n" + body)},
    };
    // One step and one poll per row. Every framing must decode to the same Running status, with
    // stage "writing" and 2 actions taken from the body.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.addStep(row.step);
        const auto outcome = poll();
        EXPECT_EQ(failureOf(outcome), std::nullopt);
        ASSERT_TRUE(outcome.value.has_value());
        EXPECT_EQ(*outcome.value, (RunStatus{RunStatus::Running{"writing", 2, false}}));
    }
}

// ---- answers that point elsewhere, and slow answers ----

// The first address of this machine that is not a loopback one (IPv4 first),
// or nothing.
std::optional<QHostAddress> addressBeyondLoopback() {
    std::optional<QHostAddress> found;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal() || address.isNull())
            continue;
        // An IPv4 address is returned at once. The first other address is kept, to be used only if
        // no IPv4 address turns up.
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
        if (!found)
            found = address;
    }
    return found;
}

struct RedirectCase {
    const char* name;
    int status;
    bool beyondLoopback; // the target listens on a non-loopback address of this machine
    bool start;          // the start request is redirected, else the status request
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
    *os << c.name;
}

class TessaryRedirect : public Fixture, public testing::WithParamInterface<RedirectCase> {};

// A redirect is a failure of its own; the address it names hears nothing,
// on this machine or beyond its loopback, plain http or not.
TEST_P(TessaryRedirect, IsAFailureAndNothingGoesElsewhere) {
    // The redirect target is a second server, on loopback or on another address of this machine.
    // The case is skipped when no such address exists.
    const RedirectCase& c = GetParam();
    PlanServer elsewhere;
    if (c.beyondLoopback) {
        const std::optional<QHostAddress> address = addressBeyondLoopback();
        if (!address)
            GTEST_SKIP() << "this machine has no address beyond its loopback to listen on";
        ASSERT_TRUE(elsewhere.listen(0, *address));
    } else {
        ASSERT_TRUE(elsewhere.listen());
    }
    const QByteArray target = elsewhere.baseURL("/api/v1/plan").toEncoded();
    // A start redirect is answered through startAnswer. A status redirect is queued as a step
    // whose target ends in the run's id, as a real status path would.
    if (c.start)
        server.startAnswer = Step::redirect(c.status, target);
    else
        server.addStep(Step::redirect(c.status, target + "/" + runID.toUtf8()));

    const std::optional<Failure> failure =
        c.start ? failureOf(await(api().startPlan(runID, device, key, JSONValue::Object{})))
                : failureOf(await(api().status(runID, device, key)));
    // The client must report the redirect with its status code and send nothing more. The first
    // server records exactly one request.
    EXPECT_EQ(failure, Failure::redirected(c.status));
    EXPECT_EQ(server.requests().size(), 1);
    // Give a request on its way there the time to arrive.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    // Zero connections, not just zero requests: the client must not even open a socket to the
    // target.
    EXPECT_EQ(elsewhere.connections(), 0);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// All four redirect codes are covered for start requests, both on loopback and beyond it. Status
// requests are covered with one case of each kind.
INSTANTIATE_TEST_SUITE_P(Cases, TessaryRedirect,
                         testing::Values(RedirectCase{"Start301ToLoopback", 301, false, true},
                                         RedirectCase{"Start302ToLoopback", 302, false, true},
                                         RedirectCase{"Start307ToLoopback", 307, false, true},
                                         RedirectCase{"Start308ToLoopback", 308, false, true},
                                         RedirectCase{"Start301BeyondLoopback", 301, true, true},
                                         RedirectCase{"Start302BeyondLoopback", 302, true, true},
                                         RedirectCase{"Start307BeyondLoopback", 307, true, true},
                                         RedirectCase{"Start308BeyondLoopback", 308, true, true},
                                         RedirectCase{"Status307ToLoopback", 307, false, false},
                                         RedirectCase{"Status302BeyondLoopback", 302, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Messages Qt prints while a test runs.
class QtMessages {
public:
    // Clears the shared list and installs a handler that appends every message's text. The lambda
    // captures nothing, so it can serve as a plain function pointer, and it reaches the list only
    // through static seen(). The destructor puts back the handler that was there before, so
    // instances must not overlap.
    QtMessages() {
        seen().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { seen() << text; });
    }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    static QStringList& seen() {
        static QStringList messages;
        return messages;
    }

private:
    QtMessageHandler previous_;
};

// An answer cut short by a time limit is the server taking too long, as when
// it never answers: what came of its body is never read.
TEST_F(Fixture, ASlowAnswerIsCutLikeNoAnswer) {
    const QByteArray running = R"({"status":"running","stage":"writing","actions":2})";
    using std::chrono::milliseconds;
    struct Row {
        const char* name;
        Step step;
        TessaryAPI::Limits limits;
        std::optional<Failure> expected; // nothing: read as it came
    } rows[] = {
        {"HeadersThenAStalledBody",
         Step::stall(running),
         {milliseconds(300), milliseconds(20'000)},
         Failure::offline()},
        {"HeadersThenASlowBodyPastTheTotal",
         Step::trickle(running, 40),
         {milliseconds(20'000), milliseconds(600)},
         Failure::offline()},
        {"HeadersThenASlowBodyWithinTheLimits",
         Step::trickle(running, 5),
         {milliseconds(20'000), milliseconds(20'000)},
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.addStep(row.step);
        QtMessages messages;
        const auto outcome = await(api(row.limits).status(runID, device, key));
        EXPECT_EQ(failureOf(outcome), row.expected);
        if (!row.expected) {
            ASSERT_TRUE(outcome.value.has_value());
            EXPECT_EQ(*outcome.value, (RunStatus{RunStatus::Running{"writing", 2, false}}));
        }
        EXPECT_EQ(QtMessages::seen().filter("QIODevice").join(u'\n').toStdString(), "");
    }
}

// ---- TLS ----

struct Certificate {
    // The certificate and its private key, both as Qt objects built from PEM.
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate for `altName` ("IP:127.0.0.1", "DNS:name").
Certificate makeCertificate(const char* altName) {
    // A P-256 key. It signs the certificate and is also the key inside it, which makes the
    // certificate self-signed.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that carries extensions
    // such as the subject alternative name.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Valid from an hour ago to an hour ahead, so small clock differences don't make the
    // certificate not yet valid or already expired.
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, key);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("test plan server"), -1, -1,
                               0);
    // The subject is also the issuer, which is what makes the certificate self-signed.
    X509_set_issuer_name(x509, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names the certificate as both issuer and subject, which the subject alternative
    // name extension is built from.
    X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, altName);
    X509_add_ext(x509, extension, -1);
    X509_EXTENSION_free(extension);
    X509_sign(x509, key, EVP_sha256());

    // Writes an object into a memory BIO and copies its bytes into a QByteArray before the BIO is
    // freed. The pointer from BIO_get_mem_data points into the BIO's own buffer.
    const auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray bytes(data, size);
        BIO_free(bio);
        return bytes;
    };
    // The private key is written without a cipher or password, so QSslKey can read it directly as
    // an EC key.
    Certificate made{QSslCertificate(pem([&](BIO* bio) { PEM_write_bio_X509(bio, x509); })),
                     QSslKey(pem([&](BIO* bio) {
                                 PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr,
                                                          nullptr);
                             }),
                             QSsl::Ec)};
    // Freed only after Qt has built its own objects from the PEM bytes.
    X509_free(x509);
    EVP_PKEY_free(key);
    return made;
}

// Only the server's certificate changes from row to row: the client's own
// checks (the system's authorities, the name) stay as they are. A test
// authority is added to what the process trusts for a row that needs it.
TEST_F(Fixture, OverTlsOnlyAServerWithAGoodCertificateIsAsked) {
    const QByteArray body = runningBody();
    const std::optional<RunStatus> running = RunStatus{RunStatus::Running{"writing", 2, false}};
    const struct Row {
        const char* name;
        const char* altName;
        bool trusted;
        Step step;
        std::optional<Failure> expected; // nothing: the running status
    } rows[] = {
        {"TrustedForThisAddress", "IP:127.0.0.1", true, Step::answer(200, body), std::nullopt},
        {"TrustedInChunks", "IP:127.0.0.1", true, Step::chunked(body, 16), std::nullopt},
        {"TrustedCutBeforeTheLastChunk", "IP:127.0.0.1", true,
         Step::chunkedCut(body, 16, chunkedBytes(body) - 5), Failure::offline()},
        {"TrustedForAnotherName", "DNS:plans.example", true, Step::answer(200, body),
         Failure::offline()},
        {"ForThisAddressTrustedByNoOne", "IP:127.0.0.1", false, Step::answer(200, body),
         Failure::offline()},
    };
    // The process default is saved so it can be restored after each row. A row that adds the test
    // certificate then can't leak trust into later rows or tests.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Certificate made = makeCertificate(row.altName);
        ASSERT_FALSE(made.certificate.isNull());
        ASSERT_FALSE(made.key.isNull());
        PlanServer tls;
        QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
        serverSide.setLocalCertificate(made.certificate);
        serverSide.setPrivateKey(made.key);
        // The server asks for no client certificate; only the client's checks of the server vary.
        serverSide.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.useTls(serverSide);
        ASSERT_TRUE(tls.listen());
        tls.addStep(row.step);

        QSslConfiguration clientSide = system;
        if (row.trusted)
            clientSide.addCaCertificate(made.certificate);
        // The client builds its TLS setup from the process default. The test certificate is
        // trusted by swapping that default for just this one request.
        QSslConfiguration::setDefaultConfiguration(clientSide);
        const auto outcome =
            await(TessaryAPI(tls.baseURL(QStringLiteral("/api"))).status(runID, device, key));
        QSslConfiguration::setDefaultConfiguration(system);

        EXPECT_EQ(failureOf(outcome), row.expected);
        if (!row.expected) {
            EXPECT_EQ(outcome.value, running);
        }
        // A request reaches the server only when the certificate is trusted and also names
        // 127.0.0.1. A trusted certificate for another DNS name fails the name check and counts as
        // offline.
        const bool shouldReach = row.trusted && QByteArrayView(row.altName).startsWith("IP:");
        // A refused certificate ends the handshake: no request is sent.
        EXPECT_EQ(tls.requests().size(), shouldReach ? 1 : 0);
    }
}

TEST_F(Fixture, NoServerCountsAsOffline) {
    // The address is taken while the server still listens, so the client then connects to a port
    // that refuses.
    const QUrl address = server.baseURL();
    server.close();
    const auto outcome = await(TessaryAPI(address).status(runID, device, key));
    EXPECT_EQ(failureOf(outcome), Failure::offline());
}

// A value that would end its field's line early is never sent: it could
// otherwise add fields, or a second request, of its own.
TEST_F(Fixture, AFieldThatWouldBreakItsLineIsNeverSent) {
    // Each value contains CR LF, a bare LF, or a NUL. The request must fail before the server
    // records anything, though a step is queued for it each time.
    for (const QString& badDevice :
         {device + "\r\nX-Added: 1", device + "\nGET / HTTP/1.1", device + QChar(u'\0')}) {
        server.addStep(Step::running("reading", 0, false));
        const auto outcome = await(api().status(runID, badDevice, key));
        EXPECT_TRUE(outcome.error);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST_F(Fixture, AStopIsACancellationNotAFailure) {
    // The hang keeps the request open until the stop flag is raised.
    server.addStep(Step::hang());
    CancelFlag stop;
    // Stopped once the server holds the request, however slow the machine.
    QTimer watch;
    // Checks every 10 ms and cancels only once the server has recorded the request, so the test
    // exercises cancelling a request that is already in flight.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!server.requests().isEmpty())
            stop.cancel();
    });
    watch.start(10);
    const auto outcome = await(api().status(runID, device, key, &stop));
    watch.stop();
    ASSERT_TRUE(outcome.error);
    // A stop ends in Cancelled, not in a Failure, so failureOf would give nothing here.
    EXPECT_THROW(std::rethrow_exception(outcome.error), TessaryAPI::Cancelled);
    // Already stopped: nothing is sent.
    const auto again = await(api().deletePlan(runID, device, &stop));
    EXPECT_THROW(std::rethrow_exception(again.error), TessaryAPI::Cancelled);
    // Still one request: the second call saw the flag already set and sent nothing.
    EXPECT_EQ(server.requests().size(), 1);
}

// ---- status answers ----

TEST_F(Fixture, RunningFieldsAndTheirDefaults) {
    // Four answers are queued, then polled in order. Missing fields, and fields of the wrong type,
    // fall back to stage "reading", 0 actions and false: stage 5, actions 3.5 or "3", and again
    // given as 1 are all ignored.
    server.addStep(Step::answer(200, R"({"status":"running"})"));
    server.addStep(Step::running("retrying", 7, true));
    server.addStep(Step::answer(200, R"({"status":"running","stage":5,"actions":3.5,"again":1})"));
    server.addStep(Step::answer(200, R"({"status":"running","actions":"3"})"));
    const RunStatus::Running expected[] = {
        {"reading", 0, false}, {"retrying", 7, true}, {"reading", 0, false}, {"reading", 0, false}};
    for (const RunStatus::Running& running : expected) {
        const auto outcome = poll();
        ASSERT_TRUE(outcome.value.has_value());
        EXPECT_EQ(*outcome.value, RunStatus{running});
    }
}

// A failed run comes back as a RunStatus value, not as an exception. An empty or missing error
// object gives the default, non-retryable server failure, and a full error object is used as
// given.
TEST_F(Fixture, FailedRunsAreGivenBackNotThrown) {
    server.addStep(Step::answer(200, R"({"status":"failed","error":{}})"));
    server.addStep(Step::answer(
        200, R"({"status":"failed","error":{"code":"busy","message":"Later.","retryable":true}})"));
    server.addStep(Step::answer(200, R"({"status":"failed"})"));
    // The default Failure that failed runs without their own error are expected to carry.
    const Failure defaults("server", "Something went wrong while writing your plan. Try again.",
                           false);
    const Failure expected[] = {defaults, Failure("busy", "Later.", true), defaults};
    for (const Failure& failure : expected) {
        const auto outcome = poll();
        ASSERT_TRUE(outcome.value.has_value());
        EXPECT_EQ(*outcome.value, RunStatus{RunStatus::Failed{failure}});
    }
}

// The server seals the plan for the key sent at start, and a poll with that same key opens it back
// into the plan.
TEST_F(Fixture, DonePlanIsOpenedWithTheRunsKey) {
    ASSERT_FALSE(await(api().startPlan(runID, device, key, {})).error);
    server.addStep(Step::done(smallPlan()));
    const auto outcome = poll();
    ASSERT_TRUE(outcome.value.has_value());
    EXPECT_EQ(*outcome.value, RunStatus{RunStatus::Done{smallPlan()}});
}

TEST_F(Fixture, AnotherKeyCannotOpenThePlan) {
    ASSERT_FALSE(await(api().startPlan(runID, device, key, {})).error);
    server.addStep(Step::done(smallPlan()));
    // A box opened with any other key gives unreadable, not a different plan.
    EXPECT_EQ(failureOf(poll(TessaryAPI::newKey())), Failure::unreadable());
}

// combined() splits bytes into a 12-byte nonce at the front, a 16-byte tag at the end, and the
// ciphertext between them, so 27 bytes are too few and it throws. open() throws with a 32-byte key
// that did not seal the box, and with a 16-byte key.
TEST(TessarySealedBox, SplitsTheCombinedBytes) {
    EXPECT_THROW(TessaryAPI::SealedBox::combined(QByteArray(27, 'x')), Error);
    const auto box =
        TessaryAPI::SealedBox::combined(QByteArray(12, 'n') + "cipher" + QByteArray(16, 't'));
    EXPECT_EQ(box.nonce, QByteArray(12, 'n'));
    EXPECT_EQ(box.ciphertext, "cipher");
    EXPECT_EQ(box.tag, QByteArray(16, 't'));
    EXPECT_THROW(box.open(QByteArray(32, 'k')), Error);
    EXPECT_THROW(box.open(QByteArray(16, 'k')), Error);
}

// ---- the demo server ----

JSONValue fixture(const char* name) {
    // A file that can't be opened gives an empty JSONValue rather than stopping the test, so the
    // problem shows up in the checks that follow.
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return JSONValue::parse(file.readAll());
}

// The plan built from a redacted scan must raise no Error-level issues in the validator, which is
// run with the Linux platform; warnings are allowed. The plan has exactly two actions, and its
// selected total is 6,200,000,000 bytes.
TEST(DemoPlan, FromARedactedSummaryPassesThePlanChecks) {
    const Redaction redaction(fixture("scan-mac.json"), true);
    const JSONValue plan = PlanServer::demoPlan(redaction.scan);
    QStringList errors;
    for (const auto& issue :
         SuggestionsValidator::validate(plan, &redaction.scan, Platform::forLinux())) {
        if (issue.level == SuggestionsValidator::Issue::Level::Error)
            errors << issue.text();
    }
    EXPECT_EQ(errors, QStringList());
    const JSONValue::Array& actions = *plan.find(u"actions")->arrayValue();
    ASSERT_EQ(actions.size(), 2u); // the Xcode build data and the npm cache
    EXPECT_EQ(*actions[0].find(u"operation")->find(u"op"), JSONValue("delete"));
    EXPECT_EQ(*actions[1].find(u"operation")->find(u"command_id"), JSONValue("npm.cache_clean"));
    EXPECT_EQ(*plan.find(u"totals")->find(u"selected_bytes"), JSONValue(6200000000));
}

// What lies outside the home is listed but neither pre-selected nor counted
// in the headline: the program never removes it in one click.
TEST(DemoPlan, CountsOnlyWhatTheProgramMayRemove) {
    // One item inside the home (50,000,000 bytes) and one outside it (900,000,000 bytes).
    const JSONValue scan = JSONValue::parse(R"({
        "host": {"home": "/home/a"},
        "scanner": {"started_at": "2026-12-01T09:30:00Z"},
        "known": [
          {"catalog_id": "go.build_cache", "path": "/home/a/.cache/go-build", "bytes": 50000000,
           "risk": "safe", "action": "delete", "group": "developer"},
          {"catalog_id": "tool.cache", "path": "/opt/tool/cache", "bytes": 900000000,
           "risk": "safe", "action": "delete", "group": "developer"}]})");
    const JSONValue plan = PlanServer::demoPlan(scan);
    const JSONValue::Array& actions = *plan.find(u"actions")->arrayValue();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(*actions[0].find(u"default_selected"), JSONValue(true));
    EXPECT_EQ(*actions[1].find(u"default_selected"), JSONValue(false));
    EXPECT_EQ(*plan.find(u"totals")->find(u"selected_bytes"), JSONValue(50000000));
    // The headline counts only the selected 50,000,000 bytes, shown as "About 50 MB".
    EXPECT_EQ(*plan.find(u"headline"), JSONValue("About 50 MB can go safely today."));
}

// In demo mode the server moves through waiting, reading and writing before its plan is done.
// After a delete, the same run's status is plan_not_found.
TEST(DemoPlan, RunsThroughItsStagesToAPlan) {
    application();
    PlanServer server(PlanServer::Mode::Demo);
    ASSERT_TRUE(server.listen());
    const TessaryAPI api(server.baseURL());
    const QByteArray key = TessaryAPI::newKey();
    const Redaction redaction(fixture("scan-mac.json"), true);
    ASSERT_FALSE(await(api.startPlan(runID, device, key, redaction.scan)).error);
    QStringList stages;
    std::optional<JSONValue> plan;
    // At most six polls, stopping at the first Done, so the three stages and the plan must all
    // appear within them.
    for (int poll = 0; poll < 6 && !plan; ++poll) {
        const auto outcome = await(api.status(runID, device, key));
        ASSERT_TRUE(outcome.value.has_value());
        if (const auto* running = std::get_if<RunStatus::Running>(&outcome.value->value))
            stages << running->stage;
        else if (const auto* done = std::get_if<RunStatus::Done>(&outcome.value->value))
            plan = done->suggestions;
    }
    EXPECT_EQ(stages, (QStringList{"waiting", "reading", "writing"}));
    ASSERT_TRUE(plan.has_value());
    // Written now, so the window calls it new; otherwise the plan made from
    // the summary.
    const JSONValue* written = plan->find(u"generated_at");
    ASSERT_TRUE(written && written->stringValue());
    const QDateTime at = QDateTime::fromString(*written->stringValue(), Qt::ISODate);
    // generated_at must be within 60 s of now in either direction, which allows for a slow
    // machine.
    EXPECT_LE(std::abs(at.secsTo(QDateTime::currentDateTimeUtc())), 60)
        << written->stringValue()->toStdString();
    // Copies the object without generated_at, so the rest of the served plan can be compared with
    // a freshly built one.
    const auto withoutDate = [](const JSONValue& value) {
        JSONValue::Object object = *value.objectValue();
        object.erase(QStringLiteral("generated_at"));
        return JSONValue(object);
    };
    EXPECT_EQ(withoutDate(*plan), withoutDate(PlanServer::demoPlan(redaction.scan)));
    ASSERT_FALSE(await(api.deletePlan(runID, device)).error);
    EXPECT_EQ(failureOf(await(api.status(runID, device, key)))->code, "plan_not_found");
}

} // namespace
