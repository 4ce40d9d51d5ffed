#pragma once

#include "EventLoop.h"
#include "ModelFixture.h"
#include "support/Subprocess.h"
#include "testkit/FakeHome.h"
#include "testkit/standins/TestScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qm::test {

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A model whose home is a generated fake home and whose scanner is either the
// shipped one (seeing the fake system beside the home) or a script the test
// writes. Nothing reaches the real home, Trash or data folder: the child gets
// the fake system root, a home of its own and the data folder of the model's
// profile.
struct ScanModelFixture {
    explicit ScanModelFixture(const Platform& platform = Platform::forLinux())
        : fake(FakeHome::Layout::Linux), base(platform) {
        base.environment.home = fake.home();
    }

    ~ScanModelFixture() {
        // A measurement still in flight resumes and ends once the model is gone.
        base.made.reset();
        drainEvents();
    }

    // The child's environment, with `variables` ("NAME=value") on top.
    QStringList childEnvironment(const QStringList& variables = {}) const {
        QStringList env = testScannerEnvironment();
        env =
            Subprocess::withVariable(env, QStringLiteral("QUILLMOOR_SCAN_SYSROOT"), fake.sysroot());
        for (const QString& variable : variables) {
            const qsizetype equals = variable.indexOf(u'=');
            env = Subprocess::withVariable(env, variable.left(equals), variable.mid(equals + 1));
        }
        return env;
    }

    ScanService::Settings settings(const QStringList& variables = {}) const {
        ScanService::Settings settings(fake.home(), *base.environment.platform);
        settings.scriptPath = scanScriptPath();
        settings.temporaryFolder = fake.outFolder();
        settings.environment = childEnvironment(variables);
        settings.terminationGrace = std::chrono::seconds(2);
        return settings;
    }

    void useRealScanner(const QStringList& variables = {}) {
        base.environment.scanner = std::make_shared<ScanService>(settings(variables));
    }

    // A scanner script that walks the home and then runs `reportBody`, with
    // $out (the report file) and $dir (scriptFolder()) set.
    void useScript(const QString& reportBody) {
        const QString script = testScannerScript(scriptFolder(), reportBody);
        writeBytes(scriptFolder() + QStringLiteral("/scan.sh"), script.toUtf8());
        ScanService::Settings scanner = settings();
        scanner.scriptPath = scriptFolder() + QStringLiteral("/scan.sh");
        base.environment.scanner = std::make_shared<ScanService>(scanner);
    }

    // A script that copies "report.json" of the script folder as its report.
    void useCannedReport(const QByteArray& json) {
        writeBytes(scriptFolder() + QStringLiteral("/report.json"), json);
        useScript(QStringLiteral(R"(cat "$dir/report.json" > "$out")"));
    }
    // The report a later scan of the canned script gives.
    void setCannedReport(const QByteArray& json) {
        writeBytes(scriptFolder() + QStringLiteral("/report.json"), json);
    }

    QString scriptFolder() const { return base.dir.path() + QStringLiteral("/script"); }

    AppModel& model() { return base.model(); }

    // Runs the scan command and waits for the scan task to end.
    [[nodiscard]] bool scan() {
        model().scanNow();
        return runUntil([this] { return !model().isScanRunning(); }, 120000);
    }

    // Waits for the Trash figures to be `expected`.
    [[nodiscard]] bool trashBecomes(const std::optional<TrashService::Contents>& expected) {
        return runUntil([&] { return model().trashContents() == expected; });
    }

    // Report files the scanner left in its temporary folder.
    QStringList leftoverReports() const {
        return QDir(fake.outFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    FakeHome fake;
    ModelFixture base;
};

// A report measured in `home` (no host record when `home` is null), with
// known items given as JSON objects.
inline QByteArray reportJson(const std::optional<QString>& home, const QStringList& known) {
    QString json = QStringLiteral("{");
    if (home)
        json += QStringLiteral(R"("host": {"home": "%1"}, )").arg(*home);
    json += QStringLiteral(R"("scanner": {"started_at": "2026-12-01T09:30:00Z"}, "known": [)") +
            known.join(u',') + QStringLiteral("]}");
    return json.toUtf8();
}

// A known item the planner offers: safe, deleted for good, or, with
// `action` "open", one left to its app (manual).
inline QString knownItem(const QString& path, const QString& action = QStringLiteral("delete")) {
    return QStringLiteral(
               R"({"catalog_id": "test.item", "app": "Tester", "path": "%1", "bytes": 20000000, )"
               R"("risk": "safe", "action": "%2"})")
        .arg(path, action);
}

} // namespace qm::test
