/*
 * Installs a shell script in a temporary folder as the fixture's scanner and steers it through
 * marker files in that folder. The script polls for go; it then copies report.json to its output
 * if that exists, or else exits with the status written in go. release, finishWith and hold only
 * write or remove these files, so they can be called at any point relative to a run.
 */
#include "HeldScanner.h"

#include "FixtureModel.h"
#include "Fixtures.h"
#include "scanning/ScanService.h"
#include "testkit/standins/TestScanner.h"

#include <QFile>

namespace qm::test {

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A file that cannot be opened is skipped silently, and the script then keeps waiting.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

HeldScanner::HeldScanner(FixtureModel& fixture) {
    // The script polls every 0.02 s, so it sees a release within about that long.
    const QString script = testScannerScript(folder_.path(), QStringLiteral(R"sh(
echo '@progress 42 Measuring caches' >&2
while [ ! -e "$dir/go" ]; do sleep 0.02; done
if [ -e "$dir/report.json" ]; then
  cat "$dir/report.json" > "$out"
  exit 0
fi
exit "$(cat "$dir/go")"
)sh"));
    writeFile(folder_.path() + QStringLiteral("/scan.sh"), script.toUtf8());
    ScanService::Settings settings(fixture.home().home(), Platform::forLinux());
    settings.scriptPath = folder_.path() + QStringLiteral("/scan.sh");
    settings.temporaryFolder = folder_.path();
    settings.environment = testScannerEnvironment();
    settings.terminationGrace = std::chrono::seconds(2);
    // This must run before the fixture's model() is made, because the environment is moved into
    // the model then.
    fixture.environment().scanner = std::make_shared<ScanService>(settings);
}

void HeldScanner::release(int status) {
    writeFile(folder_.path() + QStringLiteral("/go"), QByteArray::number(status));
}

void HeldScanner::finishWith(const QString& fixtureName) {
    writeFile(folder_.path() + QStringLiteral("/report.json"), readFixture(fixtureName));
    // The report is written before go, so the script finds it as soon as it wakes.
    release(0);
}

void HeldScanner::hold() {
    // Both files are removed, so leftovers from the last run cannot end the next run at once.
    QFile::remove(folder_.path() + QStringLiteral("/go"));
    QFile::remove(folder_.path() + QStringLiteral("/report.json"));
}

} // namespace qm::test
