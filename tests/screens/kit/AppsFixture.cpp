/*
 * Builds the app fixture's fake home and report. The constructor lays down the apps' files, an
 * icon and a desktop entry, and fits the model's environment with shared fake running apps and a
 * tool runner that records commands. reportJson fills a report template whose entries point at
 * those paths, and apply or applyKinds decode it and hand it to the model. LookupGate lets a test
 * hold lookups on a mutex and condition variable until it opens.
 */
#include "AppsFixture.h"

#include "app/AppModel.h"

#include <QImage>

namespace qm::test {

namespace {

// Makes a JSON string literal. Backslashes are doubled first, so the ones added for quotes and
// newlines aren't doubled again: a"b becomes "a\"b", and the paint name's line break becomes \n.
QString quoted(const QString& text) {
    QString json = text;
    json.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\n', QStringLiteral("\\n"));
    return u'"' + json + u'"';
}

} // namespace

AppsFixture::AppsFixture(FixtureModel& fixture)
    : fixture_(fixture), running_(std::make_shared<FakeRunningApps>()),
      toolRuns_(std::make_shared<QList<ToolCommand>>()) {
    const QString h = fixture.home().home();
    editor = h + QStringLiteral("/Applications/Editor.AppImage");
    editorConfig = h + QStringLiteral("/.config/org.example.Editor");
    editorCache = h + QStringLiteral("/.cache/org.example.Editor");
    editorEntry = h + QStringLiteral("/.local/share/applications/org.example.Editor.desktop");
    editorIcon = h + QStringLiteral("/.local/share/icons/editor.png");
    paint = h + QStringLiteral("/Applications/Paint.AppImage");
    paintName = QStringLiteral("Paint & <b>Draw</b>\nPro");
    viewer = QStringLiteral("/opt/tools/Viewer.AppImage");
    notes = h + QStringLiteral("/.local/share/flatpak/app/org.example.Notes");
    notesData = h + QStringLiteral("/.var/app/org.example.Notes");
    photos = QStringLiteral("/var/lib/flatpak/app/org.example.Photos");
    chat = QStringLiteral("/snap/chat");
    chatData = h + QStringLiteral("/snap/chat");
    browser = QStringLiteral("/usr/share/applications/firefox-esr.desktop");
    FakeHome::writeFile(notes + QStringLiteral("/x86_64/stable/abc/files/bin/notes"), 64 * 1024);
    FakeHome::writeFile(notesData + QStringLiteral("/data/notes.db"), 2 * 1024 * 1024);
    FakeHome::writeFile(chatData + QStringLiteral("/common/history.db"), 512 * 1024);

    FakeHome::writeAppImage(editor, 256 * 1024);
    FakeHome::writeFile(editorConfig + QStringLiteral("/settings.ini"), 64 * 1024);
    FakeHome::writeFile(editorCache + QStringLiteral("/blob"), 1024 * 1024);
    FakeHome::writeAppImage(paint, 128 * 1024);
    // A 32 by 32 PNG of one colour. An empty file is written through FakeHome first, and the image
    // is then saved over it.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor(30, 140, 90));
    FakeHome::writeText(editorIcon, QByteArray());
    icon.save(editorIcon, "PNG");
    // The entry's Exec and Icon hold the Editor's paths as encoded file names, with %U after the
    // Exec path.
    FakeHome::writeText(editorEntry, "[Desktop Entry]\nType=Application\nName=Editor\nExec=" +
                                         QFile::encodeName(editor) +
                                         " %U\nIcon=" + QFile::encodeName(editorIcon) + "\n");

    // Shared pointers let the fixture read the running apps and the commands that the
    // environment's runner fills in.
    fixture.environment().runningApps = running_;
    // Records each command; an uninstall removes the user Flatpak's deploy, as flatpak does.
    fixture.environment().executor.runTool = [runs = toolRuns_,
                                              deploy = notes](const ToolCommand& command) {
        runs->append(command);
        if (command.tool == QStringLiteral("flatpak") &&
            command.arguments.contains(QStringLiteral("uninstall")))
            QDir(deploy).removeRecursively();
        return CleanupExecutor::ToolOutcome::ran();
    };
    fixture.environment().applicationFolders = {h + QStringLiteral("/.local/share/applications")};
}

// All placeholders are replaced in one multi-arg call, so text put in, such as the kinds block,
// isn't scanned again for % markers. %6 is either empty or the kinds, which begin with their own
// comma, so the array is valid JSON either way. %7 reads paintFromAppStore at this call, so it
// must be set before apply.
QByteArray AppsFixture::reportJson(bool withKinds) const {
    const QString h = fixture_.home().home();
    return QStringLiteral(R"({
  "host": {"home": %1},
  "scanner": {"started_at": "2025-03-01T09:00:00Z"},
  "apps": [
    {"name": "Editor", "path": %2, "bundle_id": "org.example.Editor", "version": "2.1",
     "bytes": 84000000, "last_used_days_ago": 3, "app_store": false},
    {"name": %3, "path": %4, "bundle_id": "org.example.Paint", "bytes": 40000000,
     "last_used_days_ago": 0, "app_store": %7},
    {"path": %5, "last_used_days_ago": 400}%6
  ]
})")
        .arg(quoted(h), quoted(editor), quoted(paintName), quoted(paint), quoted(viewer),
             withKinds ? kinds() : QString(),
             paintFromAppStore ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// Photos and Chat carry no last_used_days_ago, and only Notes is in the user's installation.
QString AppsFixture::kinds() const {
    return QStringLiteral(R"(,
    {"name": "Notes", "path": %1, "bundle_id": "org.example.Notes", "bytes": 310000000,
     "last_used_days_ago": 12, "app_store": false, "kind": "flatpak", "installation": "user",
     "package": "org.example.Notes"},
    {"name": "Photos", "path": %2, "bundle_id": "org.example.Photos", "bytes": 150000000,
     "kind": "flatpak", "installation": "system", "package": "org.example.Photos"},
    {"name": "Chat", "path": %3, "bundle_id": "chat_chat", "version": "4.2", "bytes": 95000000,
     "kind": "snap", "package": "chat"},
    {"name": "Web Browser", "path": %4, "bundle_id": "firefox-esr", "version": "115.6.0esr-1",
     "bytes": 256000000, "last_used_days_ago": 3, "kind": "package", "package": "firefox-esr",
     "package_manager": "apt"})")
        .arg(quoted(notes), quoted(photos), quoted(chat), quoted(browser));
}

void AppsFixture::applyKinds() {
    fixture_.model().applyReport(ScanReport::decode(reportJson(true)));
}

void AppsFixture::apply() {
    fixture_.model().applyReport(ScanReport::decode(reportJson()));
}

// Sets the flag under the lock, then wakes every waiter; any later wait returns at once.
void LookupGate::open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
}

// Counts the arrival before waiting, so arrivals() sees a lookup that is still held. The predicate
// also covers spurious wakeups.
void LookupGate::wait() {
    std::unique_lock lock(mutex_);
    ++arrivals_;
    opened_.wait(lock, [this] { return open_; });
}

int LookupGate::arrivals() const {
    const std::lock_guard lock(mutex_);
    return arrivals_;
}

} // namespace qm::test
