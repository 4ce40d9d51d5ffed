#include "FixtureModel.h"

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace qm::test {

// The explicit Z makes this a UTC moment, whatever the machine's zone.
QDateTime FixtureModel::fixedNow() {
    return QDateTime::fromString(QStringLiteral("2025-03-02T10:00:00Z"), Qt::ISODate);
}

// Members initialise in declaration order, so home_ exists before dataFolder_ reads its root, and
// clock_ exists before sleeper_ takes it by reference.
FixtureModel::FixtureModel(const Platform& platform)
    : platform_(&platform), home_(platform.kind == Platform::Kind::MacOS ? FakeHome::Layout::MacOS
                                                                         : FakeHome::Layout::Linux),
      dataFolder_(home_.root() + QStringLiteral("/data")),
      desktop_(std::make_shared<RecordingDesktop>()),
      clock_(std::make_shared<SettableClock>(fixedNow())),
      sleeper_(std::make_shared<RecordingSleeper>(*clock_)) {
    environment_.platform = platform_;
    environment_.home = home_.home();
    environment_.files = AppFiles(dataFolder_);
    environment_.desktop = desktop_;
    environment_.clock = clock_;
    environment_.sleeper = sleeper_;
    // Nothing reaches the user's runtime folder or the real plan server: a
    // test that writes a plan gives its own loopback server.
    environment_.previewFolder = home_.root() + QStringLiteral("/runtime/Quillmoor");
    // Tests that need a working plan server replace this through environment() before model() is
    // called.
    environment_.planServer = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    // Desktop entries only from the fake home, never the machine's own.
    environment_.applicationFolders = {home_.home() + QStringLiteral("/.local/share/applications")};
}

FixtureModel::~FixtureModel() = default;

AppModel& FixtureModel::model() {
    // The environment is moved into the model, so later edits through environment() no longer
    // reach it; every later call returns this same model.
    if (!model_)
        model_ = std::make_unique<AppModel>(std::move(environment_));
    return *model_;
}

AppModel& FixtureModel::started() {
    // start() runs again on every call, not just the first.
    model().start();
    return *model_;
}

void FixtureModel::markWelcomeDone() {
    AppFiles(dataFolder_).markWelcomeDone();
}

void FixtureModel::storeLastScan(const QString& fixtureName) {
    const AppFiles files(dataFolder_);
    QDir().mkpath(dataFolder_);
    QFile::remove(files.lastScanFile());
    FakeHome::writeText(files.lastScanFile(), readFixture(fixtureName));
}

void FixtureModel::storeHistory(const QList<CleanupRecord>& newestFirst) {
    const AppFiles files(dataFolder_);
    QDir().mkpath(dataFolder_);
    files.saveHistory(newestFirst, files.historyFile());
}

QString FixtureModel::trashFolder() const {
    return platform_->trashFolder(home_.home());
}

// On macOS the file sits directly in the Trash folder. Elsewhere it goes under files/ with a
// matching info/<name>.trashinfo record, in the freedesktop Trash layout.
void FixtureModel::putInTrash(const QString& name, std::int64_t bytes) {
    if (platform_->kind == Platform::Kind::MacOS) {
        FakeHome::writeFile(trashFolder() + QLatin1Char('/') + name, bytes);
        return;
    }
    FakeHome::writeFile(trashFolder() + QStringLiteral("/files/") + name, bytes);
    // Path is percent-encoded with '/' left as it is, so "a b/c" becomes "a%20b/c". The deletion
    // date is fixed, the day before fixedNow().
    FakeHome::writeText(trashFolder() + QStringLiteral("/info/") + name +
                            QStringLiteral(".trashinfo"),
                        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(name, "/") +
                            "\nDeletionDate=2025-03-01T08:00:00\n");
}

} // namespace qm::test
