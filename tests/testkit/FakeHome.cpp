/*
 * Builds a throwaway home folder and system tree on disk for scanner tests, then measures results
 * and starts the scanner script against it. The constructor makes a fresh root holding home/alice,
 * sys and out, fills what both layouts share, adds the Linux or macOS extras, and finally opens
 * the root and out to other users; the destructor removes the whole root. The static writers
 * create parent folders as they go, and most throw std::runtime_error when a step fails, so a
 * half-built tree ends the test. allocatedBytes, scanScriptPath, copyScannerInto and runScanScript
 * are free helpers used beside the tree.
 */
#include "FakeHome.h"

#include "TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace qm::test {

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * 1024;

// mkpath creates every missing parent and also succeeds when the folder already exists, so each
// writer can call this for its file's folder without checking first.
void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create " + path.toStdString());
}

} // namespace

// Writes through a raw descriptor in chunks taken from one shared 256 KiB buffer of the byte 'q';
// a 1200 KiB file takes five writes, four of 256 KiB and a last one of 176 KiB. A size of zero
// leaves an empty file, which writeSparse relies on.
void FakeHome::writeFile(const QString& path, std::int64_t bytes) {
    makeFolder(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // O_TRUNC cuts an existing file to zero first, so writing a smaller size never leaves old
    // bytes behind; O_CLOEXEC keeps the descriptor out of any child started meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    // Written zeros take real blocks, unlike a hole.
    static const std::vector<char> chunk(256 * KiB, 'q');
    while (bytes > 0) {
        // The smaller of what is left and the buffer size, so only the last write can be partial.
        const auto n = static_cast<size_t>(std::min<std::int64_t>(bytes, chunk.size()));
        // A short write is treated as failure; the descriptor is closed before throwing so it does
        // not stay open.
        if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path.toStdString());
        }
        bytes -= static_cast<std::int64_t>(n);
    }
    ::close(fd);
}

// Writes the body first with at least 64 bytes, then reopens without truncating and overwrites
// only the first 11 bytes with the header, so the file keeps the size writeFile gave it.
void FakeHome::writeAppImage(const QString& path, std::int64_t bytes, int type) {
    writeFile(path, std::max<std::int64_t>(bytes, 64));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot write " + path.toStdString());
    // ELF, 64-bit, little-endian, version 1, then "AI" and the AppImage type.
    const char header[] = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 'A', 'I', static_cast<char>(type)};
    // Offsets: magic at 0 to 3, class at 4, byte order at 5, version at 6, ABI byte 7 left at 0,
    // then 'A' and 'I' at 8 and 9 and the type byte at 10.
    file.write(header, sizeof header);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

// posix_fallocate gives the file real blocks and its full length in one call, so a large file is
// quick to make yet counts fully in st_blocks and reads back as zeros. It returns an error number
// instead of setting errno, hence the check against 0; a file system that cannot reserve space
// makes this throw.
void FakeHome::writeReserved(const QString& path, std::int64_t bytes) {
    makeFolder(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) != 0) {
        // The descriptor is closed only when open succeeded; the same branch handles both
        // failures.
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot reserve space for " + path.toStdString());
    }
    ::close(fd);
}

// Creates an empty file through writeFile, which also makes its parents, then truncate sets the
// length without writing, so lstat reports the full size while st_blocks stays near zero.
void FakeHome::writeSparse(const QString& path, std::int64_t bytes) {
    writeFile(path, 0);
    if (::truncate(QFile::encodeName(path).constData(), static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot extend " + path.toStdString());
}

// A partial write counts as failure because the count written is compared with the text's size;
// empty text gives an empty file, as used for the .venv python entry.
void FakeHome::writeText(const QString& path, const QByteArray& text) {
    makeFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Builds exactly one 4096-byte page: the 16-byte "SQLite format 3" string with its NUL, 84 zero
// bytes completing a 100-byte header, the CREATE TABLE statement, then zeros to the end. For table
// "notes" that is 100 + 13 + 5 + 36 = 154 bytes of content and 3942 zero bytes.
void FakeHome::writeDatabase(const QString& path, const char* table) {
    QByteArray page("SQLite format 3");
    page.append('\0');
    page.append(QByteArray(84, '\0'));
    page += QByteArray("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY, body TEXT)";
    page.append(QByteArray(4096 - page.size(), '\0'));
    writeText(path, page);
}

// Sets access and modification time to the same moment; lutimes changes a symbolic link's own
// times rather than its target's, and its result is ignored, so a missing path is silently left
// alone.
void FakeHome::age(const QString& path, int days) {
    timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    // One extra hour makes the path strictly older than `days` whole days; for 40 days the clock
    // goes back 40 × 86400 + 3600 = 3,459,600 seconds.
    times[0].tv_sec -= static_cast<time_t>(days) * 86400 + 3600;
    times[1] = times[0];
    ::lutimes(QFile::encodeName(path).constData(), times);
}

// Order matters: the three folders must exist before makeShared and the layout method write into
// them, and the permission changes come last.
FakeHome::FakeHome(const QString& parent, Layout layout) : layout_(layout) {
    makeFolder(parent);
    // The XXXXXX part becomes random characters, so every object gets its own root even when
    // several tests share the same parent.
    QTemporaryDir dir(parent + QStringLiteral("/fake-home-XXXXXX"));
    // Auto-removal is off so the folder outlives this local QTemporaryDir; the destructor removes
    // it instead.
    dir.setAutoRemove(false);
    if (!dir.isValid())
        throw std::runtime_error("cannot create a fake home under " + parent.toStdString());
    root_ = dir.path();
    // The home sits at root/home/alice; makeLinux embeds this path into a desktop entry, so the
    // two must stay consistent.
    home_ = root_ + QStringLiteral("/home/alice");
    sysroot_ = root_ + QStringLiteral("/sys");
    out_ = root_ + QStringLiteral("/out");
    makeFolder(home_);
    makeFolder(sysroot_);
    makeFolder(out_);
    makeShared();
    if (layout == Layout::Linux)
        makeLinux();
    else
        makeMacOS();
    // Reachable for nobody (mkdtemp made the root 0700); out is writable too.
    (void)::chmod(QFile::encodeName(root_).constData(), 0755);
    (void)::chmod(QFile::encodeName(out_).constData(), 01777);
}

// Delegates with the test root as parent, so both constructors build the same tree.
FakeHome::FakeHome(Layout layout) : FakeHome(testRoot(), layout) {}

// Removes everything under the root, including whatever the test wrote into out.
FakeHome::~FakeHome() {
    removeTree(root_);
}

// What both layouts hold: a user's own files, developer caches, a project with
// build output, things never to be offered, and a small system tree.
void FakeHome::makeShared() {
    const QString h = home_;
    const QString s = sysroot_;
    writeFile(h + "/Documents/notes.txt", 3 * KiB);
    writeFile(h + "/Pictures/photo.jpg", 120 * KiB);
    // A large file: 150 MB reserved on the disk without writing them.
    {
        const QString big = h + "/Movies/holiday.mkv";
        // Reserved rather than written, so 150,000,000 bytes (about 143 MiB) are allocated without
        // the time of writing them; aged 10 days afterwards.
        writeReserved(big, 150'000'000);
        age(big, 10);
    }
    writeFile(h + "/.ssh/id_ed25519", 1 * KiB);
    writeFile(h + "/.npm/_cacache/index-v5/aa/bb", 300 * KiB);
    writeFile(h + "/.npm/_npx/1234/node_modules/x/index.js", 40 * KiB);
    writeFile(h + "/.gradle/caches/modules-2/files/x.jar", 200 * KiB);
    writeFile(h + "/.gradle/wrapper/dists/gradle-8.5-bin/gradle.zip", 150 * KiB);
    writeFile(h + "/.gradle/daemon/8.5/daemon-1.out.log", 20 * KiB);
    // Two node versions side by side under the same manager folder.
    writeFile(h + "/.nvm/versions/node/v20.11.0/bin/node", 500 * KiB);
    writeFile(h + "/.nvm/versions/node/v18.19.0/bin/node", 450 * KiB);
    writeFile(h + "/miniconda3/envs/ml/lib/libx.so", 260 * KiB);
    writeFile(h + "/.docker/buildx/refs/x", 30 * KiB);
    writeFile(h + "/.ollama/models/blobs/sha256-abc", 700 * KiB);
    writeFile(h + "/.cache/huggingface/hub/models--org--tiny/blobs/x", 1200 * KiB);
    writeFile(h + "/.cache/pip/http-v2/a/b", 210 * KiB);
    writeFile(h + "/.android/avd/Pixel_7.avd/userdata.img", 330 * KiB);
    writeFile(h + "/.android/avd/Pixel_7.ini", 1 * KiB);
    // Projects with what their tools rebuild.
    writeText(h + "/Projects/web/package.json", "{}\n");
    writeFile(h + "/Projects/web/node_modules/left-pad/index.js", 64 * KiB);
    // A node_modules nested inside another node_modules.
    writeFile(h + "/Projects/web/node_modules/left-pad/node_modules/inner/i.js", 8 * KiB);
    writeText(h + "/Projects/py/main.py", "print(1)\n");
    writeText(h + "/Projects/py/.venv/pyvenv.cfg", "home = /usr/bin\n");
    // Empty file: only its presence matters.
    writeText(h + "/Projects/py/.venv/bin/python", "");
    writeText(h + "/Projects/py/pyproject.toml", "[project]\n");
    writeFile(h + "/Projects/py/.venv/lib/python3.11/site-packages/x.py", 96 * KiB);
    writeText(h + "/Projects/rs/Cargo.toml", "[package]\n");
    writeFile(h + "/Projects/rs/target/debug/rs", 256 * KiB);
    writeText(h + "/Projects/app/build.gradle", "\n");
    writeFile(h + "/Projects/app/.gradle/8.5/fileHashes/fileHashes.bin", 48 * KiB);
    writeFile(h + "/Projects/app/build/outputs/app.apk", 128 * KiB);
    // Every marker name is aged in every project; only the names that exist there are touched, and
    // the rest fail silently in lutimes. So web gets package.json aged, py gets main.py and
    // pyproject.toml, and the build outputs keep their fresh times.
    for (const char* p : {"/Projects/web", "/Projects/py", "/Projects/rs", "/Projects/app"}) {
        age(h + p + "/package.json", 40);
        age(h + p + "/main.py", 40);
        age(h + p + "/pyproject.toml", 40);
        age(h + p + "/Cargo.toml", 40);
        age(h + p + "/build.gradle", 40);
        // The project folder itself is aged after all its contents were written, so no later write
        // inside it resets its time.
        age(h + p, 40);
    }
    // Another account and the system.
    writeFile(s + "/home/bob/Documents/b.txt", 20 * KiB);
    writeFile(s + "/usr/bin/tool", 400 * KiB);
    writeFile(s + "/usr/lib/libz.so", 100 * KiB);
    writeFile(s + "/usr/local/bin/extra", 60 * KiB);
    writeFile(s + "/opt/vendor/app.bin", 80 * KiB);
    writeFile(s + "/tmp/session.tmp", 12 * KiB);
    writeFile(s + "/var/tmp/cache.tmp", 16 * KiB);
    writeFile(s + "/var/log/syslog", 90 * KiB);
    writeFile(s + "/var/cache/apt/pkgcache.bin", 70 * KiB);
    writeFile(s + "/var/lib/dpkg/status", 30 * KiB);
    // A 64 KiB file that the fake /proc/swaps below lists as an active swap file.
    writeFile(s + "/swapfile", 64 * KiB);
    // Tab-separated like the kernel's table; its "/swapfile" path resolves against the fake system
    // root, and the /dev/vda2 partition row has no matching file here.
    writeText(s + "/proc/swaps",
              "Filename\tType\tSize\tUsed\tPriority\n"
              "/swapfile                               file\t\t64\t0\t-2\n"
              "/dev/vda2                               partition\t1000\t0\t-3\n");
}

// Adds Linux-only places on top of makeShared: XDG caches and data, flatpak per-app folders,
// language caches, an AppImage with its desktop entry, and a system tree with crash reports,
// flatpak apps and runtimes, snaps and linuxbrew.
void FakeHome::makeLinux() {
    const QString h = home_;
    const QString s = sysroot_;
    writeFile(h + "/.cache/google-chrome/Default/Cache/Cache_Data/data_1", 220 * KiB);
    // The folder name contains a space, so paths must be quoted wherever they are passed on.
    writeFile(h + "/.config/google-chrome/Default/Service Worker/CacheStorage/abc/x", 1100 * KiB);
    writeFile(h + "/.cache/thumbnails/normal/abc.png", 24 * KiB);
    writeFile(h + "/.cache/yarn/v6/npm-x/package.json", 36 * KiB);
    writeFile(h + "/.cache/go-build/ab/abcdef-d", 44 * KiB);
    writeFile(h + "/.cache/uv/archive-v0/x", 52 * KiB);
    writeFile(h + "/.cache/spotify/Storage/aa/bb.file", 160 * KiB);
    writeFile(h + "/.cache/fontconfig/cache-9", 8 * KiB);
    writeFile(h + "/.cache/mesa_shader_cache/index", 28 * KiB);
    // A trashed file paired with its .trashinfo under info/, whose Path points back to the
    // original place under /home/alice.
    writeFile(h + "/.local/share/Trash/files/old-draft.txt", 14 * KiB);
    writeText(h + "/.local/share/Trash/info/old-draft.txt.trashinfo",
              "[Trash Info]\nPath=/home/alice/old-draft.txt\nDeletionDate=2025-01-01T10:00:00\n");
    writeFile(h + "/.local/share/keyrings/login.keyring", 4 * KiB);
    writeFile(h + "/.local/share/TelegramDesktop/tdata/user_data/x", 180 * KiB);
    writeFile(h + "/.local/share/Steam/steamapps/common/Some Game/game.pak", 1300 * KiB);
    writeFile(h + "/.local/share/pnpm/store/v3/files/00/x", 32 * KiB);
    writeFile(h + "/.local/share/notes-app/db.sqlite", 56 * KiB);
    writeFile(h + "/.local/share/Quillmoor/history.json", 1 * KiB);
    writeFile(h + "/.config/dconf/user", 4 * KiB);
    writeFile(h + "/.config/SomeEditor/settings.json", 12 * KiB);
    writeFile(h + "/.var/app/org.example.Viewer/cache/thumbs/x", 72 * KiB);
    writeFile(h + "/.var/app/org.example.Viewer/data/state", 20 * KiB);
    // Data of a flatpak id that has no app installed under the fake system root, unlike
    // org.example.Viewer, which has one.
    writeFile(h + "/.var/app/org.gone.Player/data/state", 16 * KiB);
    writeFile(h + "/.cargo/registry/cache/index/x.crate", 88 * KiB);
    // Its version folder is made read-only (0555) next; a user other than root cannot unlink the
    // file inside until write permission is given back.
    writeFile(h + "/go/pkg/mod/example.com/m@v1.0.0/m.go", 40 * KiB);
    ::chmod(QFile::encodeName(h + "/go/pkg/mod/example.com/m@v1.0.0").constData(), 0555);
    writeFile(h + "/Android/Sdk/system-images/android-34/x86_64/system.img", 400 * KiB);
    writeFile(h + "/Android/Sdk/ndk/26.1.10909125/toolchain.bin", 300 * KiB);
    writeFile(h + "/Android/Sdk/platform-tools/adb", 100 * KiB);
    writeFile(h + "/.cache/Google/AndroidStudio2023.1/caches/x", 60 * KiB);
    writeFile(h + "/Documents/Zoom/2025-01-01 Meeting/video.mp4", 230 * KiB);
    // An AppImage with the desktop entry that starts it.
    writeAppImage(h + "/Applications/Tool-2.4.1-x86_64.AppImage", 500 * KiB);
    // Exec quotes the AppImage's full path under this fake home and ends with the %U field code;
    // the version key matches the 2.4.1 in the file name.
    writeText(h + "/.local/share/applications/appimagekit-tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\n"
              "Exec=\"" +
                  QFile::encodeName(h) +
                  "/Applications/Tool-2.4.1-x86_64.AppImage\" %U\n"
                  "X-AppImage-Version=2.4.1\n");
    writeFile(h + "/.config/Tool/config.json", 6 * KiB);
    // System places.
    writeFile(s + "/var/crash/_usr_bin_tool.0.crash", 110 * KiB);
    // The installed Viewer app names org.example.Platform 23.08 as its runtime.
    writeText(s + "/var/lib/flatpak/app/org.example.Viewer/x86_64/stable/active/metadata",
              "[Application]\nname=org.example.Viewer\n"
              "runtime=org.example.Platform/x86_64/23.08\n");
    writeFile(s + "/var/lib/flatpak/app/org.example.Viewer/x86_64/stable/active/files/bin/viewer",
              150 * KiB);
    writeFile(s + "/var/lib/flatpak/runtime/org.example.Platform/x86_64/23.08/active/files/lib.so",
              200 * KiB);
    // Codecs that fill an extension point of the runtime in use.
    writeText(s + "/var/lib/flatpak/runtime/org.example.Platform/x86_64/23.08/active/metadata",
              "[Runtime]\nname=org.example.Platform\n\n"
              "[Extension org.example.Platform.Codecs]\ndirectory=lib/codecs\n");
    // The extension that the 23.08 metadata declares, installed as its own runtime at version 1.0.
    writeFile(s + "/var/lib/flatpak/runtime/org.example.Platform.Codecs/x86_64/1.0/active/files/"
                  "libcodec.so",
              30 * KiB);
    // A second branch, 22.08, of the same runtime; no shown app metadata names it.
    writeFile(s + "/var/lib/flatpak/runtime/org.example.Platform/x86_64/22.08/active/files/lib.so",
              190 * KiB);
    // Two revisions of one snap; the relative link "current" points at 42, so 41 is the older one.
    writeFile(s + "/var/lib/snapd/snaps/hello_41.snap", 90 * KiB);
    writeFile(s + "/var/lib/snapd/snaps/hello_42.snap", 95 * KiB);
    // The folder must exist before the link is made; the symlink call's result is not checked.
    makeFolder(s + "/snap/hello/42");
    ::symlink("42", QFile::encodeName(s + "/snap/hello/current").constData());
    writeFile(s + "/home/linuxbrew/.linuxbrew/Cellar/wget/1.21/bin/wget", 70 * KiB);
    writeFile(s + "/boot/vmlinuz", 120 * KiB);
}

// Adds macOS-only places on top of makeShared: ~/Library caches, app support, containers, logs,
// Xcode and simulator data, an iPhone backup, app bundles in both Applications folders, and system
// logs and caches.
void FakeHome::makeMacOS() {
    const QString h = home_;
    const QString s = sysroot_;
    // Prefix for the user's Library folder.
    const QString L = h + "/Library";
    writeFile(h + "/.Trash/old.pdf", 14 * KiB);
    writeFile(L + "/Caches/com.example.Editor/Cache.db", 90 * KiB);
    writeFile(L + "/Caches/com.apple.Safari/Cache.db", 70 * KiB);
    writeFile(L + "/Caches/Homebrew/downloads/x.tar.gz", 110 * KiB);
    writeFile(L + "/Caches/pip/http/x", 50 * KiB);
    writeFile(L + "/Caches/Google/Chrome/Default/Cache/x", 80 * KiB);
    writeFile(L + "/Caches/com.apple.akd/x", 4 * KiB);
    writeFile(L + "/Application Support/Editor/state.json", 40 * KiB);
    writeFile(L + "/Application Support/com.apple.sharedfilelist/x", 4 * KiB);
    writeFile(L + "/Application Support/Steam/steamapps/common/Some Game/game.pak", 1300 * KiB);
    writeFile(L + "/Application Support/Telegram Desktop/tdata/x", 100 * KiB);
    // The backup folder holds Manifest.db and an Info.plist with the device name, last backup
    // date, product type and version.
    writeFile(L + "/Application Support/MobileSync/Backup/00008030-001A2B3C4D5E6F70/Manifest.db",
              150 * KiB);
    writeText(L + "/Application Support/MobileSync/Backup/00008030-001A2B3C4D5E6F70/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "\t<key>Device Name</key>\n\t<string>Alice's iPhone</string>\n"
              "\t<key>Last Backup Date</key>\n\t<date>2025-01-02T03:04:05Z</date>\n"
              "\t<key>Product Type</key>\n\t<string>iPhone15,2</string>\n"
              "\t<key>Product Version</key>\n\t<string>17.2</string>\n</dict>\n</plist>\n");
    // The Editor's container holds a large cache and a small document, so the two differ in size.
    writeFile(L + "/Containers/com.example.Editor/Data/Library/Caches/x", 1200 * KiB);
    writeFile(L + "/Containers/com.example.Editor/Data/Documents/doc", 30 * KiB);
    writeFile(L + "/Containers/com.apple.mail/Data/x", 10 * KiB);
    writeFile(L + "/Group Containers/group.com.example.Editor/x", 24 * KiB);
    writeFile(L + "/Group Containers/UBF8T346G9.Office/x", 26 * KiB);
    writeFile(L + "/Logs/Editor/log.txt", 18 * KiB);
    writeFile(L + "/Developer/Xcode/DerivedData/App-abc/Build/x", 300 * KiB);
    writeFile(L + "/Developer/Xcode/Archives/2025-01-01/App.xcarchive/x", 210 * KiB);
    writeFile(L + "/Developer/Xcode/iOS DeviceSupport/17.2 (21C62)/Symbols/x", 260 * KiB);
    writeFile(L + "/Developer/CoreSimulator/Devices/5D3F2C1B-0A9E-4B7C-8D6E-1F2A3B4C5D6E/data/x",
              240 * KiB);
    writeFile(L + "/Developer/CoreSimulator/Caches/dyld/x", 130 * KiB);
    writeFile(L + "/Android/sdk/system-images/android-34/system.img", 400 * KiB);
    writeFile(L + "/Android/sdk/ndk/26.1.10909125/toolchain.bin", 300 * KiB);
    writeFile(L + "/Android/sdk/platform-tools/adb", 100 * KiB);
    writeFile(L + "/Messages/chat.db", 66 * KiB);
    writeFile(h + "/Music/Music/Media/song.m4a", 77 * KiB);
    writeFile(h + "/Documents/Zoom/2025-01-01 Meeting/video.mp4", 230 * KiB);
    // Apps with their property lists.
    auto app = [](const QString& path, const QByteArray& id, const QByteArray& version,
                  std::int64_t bytes) {
        // Builds a minimal bundle: Contents/Info.plist carrying the identifier and short version
        // string, and the executable Contents/MacOS/bin of `bytes` bytes.
        writeText(path + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>CFBundleIdentifier</key>\n\t<string>" +
                      id +
                      "</string>\n"
                      "\t<key>CFBundleShortVersionString</key>\n\t<string>" +
                      version +
                      "</string>\n"
                      "\t<key>CFBundleName</key>\n\t<string>x</string>\n</dict>\n</plist>\n");
        writeFile(path + "/Contents/MacOS/bin", bytes);
    };
    // Editor goes to the system Applications folder and Tool to the user's; the identifiers match
    // the names used for their Library data above.
    app(s + "/Applications/Editor.app", "com.example.Editor", "2.1", 350 * KiB);
    app(h + "/Applications/Tool.app", "com.example.Tool", "1.0.3", 120 * KiB);
    // Only the binary inside the bundle is aged, not the bundle folders.
    age(h + "/Applications/Tool.app/Contents/MacOS/bin", 400);
    writeFile(s + "/Library/Logs/DiagnosticReports/Tool.crash", 50 * KiB);
    writeFile(s + "/Library/Caches/com.example.x/y", 40 * KiB);
    writeFile(s + "/Users/Shared/shared.txt", 20 * KiB);
    writeFile(s + "/opt/homebrew/Cellar/wget/1.21/bin/wget", 70 * KiB);
}

// Sums st_blocks × 512 for the path and, for a folder, every entry below it, using lstat so links
// are measured as links.
std::int64_t allocatedBytes(const QString& path) {
    struct stat top {};
    const QByteArray name = QFile::encodeName(path);
    // A path that does not exist measures 0 instead of throwing.
    if (::lstat(name.constData(), &top) != 0)
        return 0;
    std::int64_t total = static_cast<std::int64_t>(top.st_blocks) * 512;
    // A file or link is measured alone, without walking.
    if (!S_ISDIR(top.st_mode))
        return total;
    // The error_code overloads report problems through ec instead of throwing.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path.toStdString(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        // Entries that cannot be read are skipped rather than ending the walk.
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        // An entry on another device is left out and, when it is a folder, not entered, so a mount
        // point inside the tree adds nothing.
        if (st.st_dev != top.st_dev) {
            it.disable_recursion_pending();
            continue;
        }
        // No inode is remembered, so every name found adds its blocks, a file with two names
        // inside counting twice.
        total += static_cast<std::int64_t>(st.st_blocks) * 512;
    }
    return total;
}

// QM_SOURCE_DIR is a build-time path; as effective user 0 the resources folder is first replaced
// by reachableCopy of it.
QString scanScriptPath() {
    // As root the script may run as nobody, who cannot read a private source tree.
    const QString resources = QStringLiteral(QM_SOURCE_DIR "/resources");
    return (::geteuid() == 0 ? reachableCopy(resources) : resources) + QStringLiteral("/scan.sh");
}

// Copies from the folder of scanScriptPath, so as root the source is that reachable copy;
// recursive copying brings a folder such as "scanner" along whole.
QString copyScannerInto(const QString& folder) {
    namespace fs = std::filesystem;
    const fs::path from =
        QFile::encodeName(QFileInfo(scanScriptPath()).absolutePath()).toStdString();
    const fs::path to = QFile::encodeName(folder).toStdString();
    for (const char* name :
         {"scan.sh", "scanner", "catalogue.tsv", "stores.tsv", "desktop.tsv", "evidence.tsv"}) {
        std::error_code ec;
        // Without overwrite options, an existing file at the destination makes this fail; the
        // first failure throws, leaving files already copied in place.
        fs::copy(from / name, to / name, fs::copy_options::recursive, ec);
        if (ec)
            throw std::runtime_error(std::string("cannot copy the scanner's ") + name + ": " +
                                     ec.message());
    }
    return folder + QStringLiteral("/scan.sh");
}

Subprocess::Result runScanScript(const QStringList& arguments, const QString& sysroot,
                                 bool asNobody, const QString& extraPath,
                                 const QStringList& variables) {
    QStringList env = Subprocess::currentEnvironment();
    // The user's data folder (and so the Trash) follows $XDG_DATA_HOME: only
    // a value the test sets counts.
    env.removeIf([](const QString& entry) { return entry.startsWith(u"XDG_DATA_HOME="); });
    // Each entry is split at its first '=', so "A=b=c" sets A to "b=c".
    for (const QString& variable : variables) {
        const qsizetype equals = variable.indexOf(QLatin1Char('='));
        env = Subprocess::withVariable(env, variable.left(equals), variable.mid(equals + 1));
    }
    // The sysroot, PATH and HOME are set after the caller's variables.
    env = Subprocess::withVariable(env, QStringLiteral("QUILLMOOR_SCAN_SYSROOT"), sysroot);
    // A fixed PATH, with extraPath in front: "/x/fake" gives
    // "/x/fake:/usr/local/bin:/usr/bin:/bin".
    QString path = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
    if (!extraPath.isEmpty())
        path = extraPath + QLatin1Char(':') + path;
    env = Subprocess::withVariable(env, QStringLiteral("PATH"), path);
    // The script must measure --home, never $HOME.
    env = Subprocess::withVariable(env, QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    // The child starts in "/".
    Subprocess::Options options(QStringLiteral("/"));
    if (asNobody) {
        // setpriv sets the real and effective user and group to 65534 and drops supplementary
        // groups before starting bash with the script.
        options.executable = QStringLiteral("/usr/bin/setpriv");
        options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/bash",
                             scanScriptPath()};
    } else {
        options.executable = QStringLiteral("/bin/bash");
        options.arguments = {scanScriptPath()};
    }
    // Caller arguments come after the script path in both modes.
    options.arguments += arguments;
    options.environment = env;
    options.output = Subprocess::Target::pipe();
    options.error = Subprocess::Target::pipe();
    // Waits up to 120 seconds for the script.
    return Subprocess::run(options, std::chrono::seconds(120));
}

} // namespace qm::test
