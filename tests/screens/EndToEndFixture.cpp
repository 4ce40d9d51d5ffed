/*
 * Builds a world for end-to-end window tests: a fake home planted with cleanable items whose names
 * hold markup, right-to-left text and a line break, a scan script held before its report step, and
 * moves to the Trash that pass through a gate. Tests step the program with releaseScan, holdTrash
 * and releaseTrash, and read scanIsHeld and trashIsHeld to see where it waits. The destructor
 * opens both holds before it tears down the windows, so no script or executor thread is left
 * waiting on them.
 */
#include "EndToEndFixture.h"

#include "platform/TrashMover.h"
#include "screens/window/MainWindow.h"
#include "support/Subprocess.h"

#include <QFile>
#include <QUrl>
#include <condition_variable>
#include <mutex>

namespace qm::test {

namespace {

// Over the planner's smallest item, reserved without writing it.
constexpr std::int64_t kItemBytes = 12'000'000;

// The script gets owner read, write and execute, so the scanner can run it directly.
void writeScript(const QString& path, const QString& text) {
    FakeHome::writeText(path, text.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Shares an object the fixture owns and outlives the user.
template <class T> std::shared_ptr<T> borrowed(T& object) {
    // Aliasing constructor with an empty owner: the pointer never deletes the object, so the
    // fixture must outlive every copy.
    return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

} // namespace

// Holds moves to the Trash on the executor's thread until the test lets go.
struct EndToEndFixture::Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    // Counts threads blocked in pass; trashIsHeld reads it.
    int waiting = 0;

    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        // The predicate guards against spurious wake-ups and returns at once when nothing is held.
        changed.wait(lock, [this] { return !holding; });
        --waiting;
    }
};

QString EndToEndFixture::markupName() {
    // No "/": it is one name of one folder.
    return QStringLiteral("<b>Notes &amp; \"Co\" & <i>x");
}

QString EndToEndFixture::rightToLeftName() {
    return QStringLiteral("\u05e4\u05e8\u05d5\u05d9\u05e7\u05d8 \u05d7\u05d3\u05e9");
}

QString EndToEndFixture::lineBreakName() {
    return QStringLiteral("Line\nBreak & <br>");
}

EndToEndFixture::EndToEndFixture()
    : home_(fixture_.home().home()), trashGate_(std::make_shared<Gate>()) {
    plantItems();
    useHeldScanner();
    // Each move to the Trash is the real one, behind the gate.
    CleanupExecutor::Options& executor = fixture_.environment().executor;
    // The gate is captured by shared pointer, so it stays alive as long as the executor keeps the
    // callback.
    executor.moveToTrash = [gate = trashGate_, home = home(), trash = fixture_.trashFolder(),
                            clock = borrowed(fixture_.clock())](const QString& path) {
        // Waits at the gate before the real move, so a held move has not touched the file yet.
        gate->pass();
        TrashMover(home, trash, *clock).moveToTrash(path);
    };
}

EndToEndFixture::~EndToEndFixture() {
    // Both holds are opened first: a thread blocked at the gate or a script waiting for "go" would
    // otherwise never finish.
    releaseTrash();
    releaseScan();
    // Each window goes before the model it was built on.
    secondWindow_.reset();
    secondModel_.reset();
    window_.reset();
}

QString EndToEndFixture::trashFiles() const {
    return fixture_.trashFolder() + QStringLiteral("/files");
}

QString EndToEndFixture::safeCache() const {
    return home() + QStringLiteral("/.cache/go-build");
}

QString EndToEndFixture::markupData() const {
    return home() + QStringLiteral("/.local/share/") + markupName();
}

QString EndToEndFixture::projectBuild() const {
    return home() + QStringLiteral("/Projects/") + rightToLeftName() + QStringLiteral("/target");
}

void EndToEndFixture::plantItems() {
    const QString h = home();
    FakeHome::writeReserved(safeCache() + QStringLiteral("/00/big"), kItemBytes);
    // An installed app (an AppImage and its desktop entry) named with markup,
    // whose data folder bears that name.
    const QString notes = h + QStringLiteral("/Applications/Notes-1.0-x86_64.AppImage");
    FakeHome::writeAppImage(notes, 64 * 1024);
    QFile::setPermissions(notes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FakeHome::writeText(h + QStringLiteral("/.local/share/applications/appimagekit-notes.desktop"),
                        "[Desktop Entry]\nType=Application\nName=" + markupName().toUtf8() +
                            "\nExec=\"" + QFile::encodeName(notes) + "\" %U\n");
    FakeHome::writeReserved(markupData() + QStringLiteral("/db/store.bin"), kItemBytes);
    FakeHome::writeReserved(h + QStringLiteral("/.local/share/") + lineBreakName() +
                                QStringLiteral("/data.bin"),
                            kItemBytes);
    const QString project = h + QStringLiteral("/Projects/") + rightToLeftName();
    FakeHome::writeText(project + QStringLiteral("/Cargo.toml"), "[package]\n");
    FakeHome::writeReserved(projectBuild() + QStringLiteral("/debug/app"), kItemBytes);
    // The folder is aged last, because creating the target folder inside it earlier changed its
    // time.
    FakeHome::age(project + QStringLiteral("/Cargo.toml"), 40);
    FakeHome::age(project, 40);
}

void EndToEndFixture::useHeldScanner() {
    // The shipped script, behind a wrapper that waits before the report step.
    const QString folder = scripts_.path();
    // Except for the --walk-spec run, the wrapper creates "held", polls every 0.02 s for "go",
    // then replaces itself with the real script, passing the same arguments.
    writeScript(folder + QStringLiteral("/scan.sh"), QStringLiteral(R"sh(#!/bin/bash
dir='%1'
if [ "$1" != --walk-spec ]; then
  : >"$dir/held"
  while [ ! -e "$dir/go" ]; do sleep 0.02; done
fi
exec /bin/bash '%2' "$@"
)sh")
                                                         .arg(folder, scanScriptPath()));
    ScanService::Settings settings(home(), fixture_.platform());
    settings.scriptPath = folder + QStringLiteral("/scan.sh");
    settings.temporaryFolder = fixture_.home().outFolder();
    QStringList env = Subprocess::currentEnvironment();
    env = Subprocess::withVariable(env, QStringLiteral("QUILLMOOR_SCAN_SYSROOT"),
                                   fixture_.home().sysroot());
    // HOME points at a folder that doesn't exist and PATH at the system folders, so the script
    // doesn't take them from the runner's own settings.
    env = Subprocess::withVariable(env, QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env = Subprocess::withVariable(env, QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    settings.environment = env;
    settings.terminationGrace = std::chrono::seconds(2);
    fixture_.environment().scanner = std::make_shared<ScanService>(settings);
}

MainWindow& EndToEndFixture::window() {
    if (!window_) {
        // Created and shown on first use.
        window_ = std::make_unique<MainWindow>(fixture_.model(), fixture_.desktop());
        window_->show();
    }
    return *window_;
}

MainWindow& EndToEndFixture::reopen() {
    // The old windows go before the second model they may be built on.
    window_.reset();
    secondWindow_.reset();
    secondModel_.reset();
    AppModel::Environment environment;
    environment.platform = &fixture_.platform();
    environment.home = home();
    // Uses the fixture's data folder, desktop and clock, so the new model reads what the first one
    // left.
    environment.files = AppFiles(fixture_.dataFolder());
    environment.desktop = borrowed(fixture_.desktop());
    environment.clock = borrowed(fixture_.clock());
    environment.sleeper = borrowed(fixture_.sleeper());
    environment.previewFolder = fixture_.home().root() + QStringLiteral("/runtime/Quillmoor");
    environment.planServer = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    environment.applicationFolders = {home() + QStringLiteral("/.local/share/applications")};
    secondModel_ = std::make_unique<AppModel>(std::move(environment));
    secondWindow_ = std::make_unique<MainWindow>(*secondModel_, fixture_.desktop());
    secondWindow_->show();
    return *secondWindow_;
}

// Stays true after releaseScan, as the "held" file is never removed.
bool EndToEndFixture::scanIsHeld() const {
    return QFile::exists(scripts_.path() + QStringLiteral("/held"));
}

void EndToEndFixture::releaseScan() {
    // "go" is never removed, so later scans also pass without waiting.
    FakeHome::writeText(scripts_.path() + QStringLiteral("/go"), "");
}

void EndToEndFixture::holdTrash() {
    // Moves already past the gate go on; later ones block in pass.
    std::lock_guard lock(trashGate_->mutex);
    trashGate_->holding = true;
}

bool EndToEndFixture::trashIsHeld() const {
    std::lock_guard lock(trashGate_->mutex);
    // True only while at least one move is blocked at the gate, not merely while holding is set.
    return trashGate_->waiting > 0;
}

void EndToEndFixture::releaseTrash() {
    {
        std::lock_guard lock(trashGate_->mutex);
        trashGate_->holding = false;
    }
    // Notified after the lock is dropped, so the woken threads can take it at once.
    trashGate_->changed.notify_all();
}

} // namespace qm::test
