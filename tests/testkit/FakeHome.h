#pragma once

#include "TestRoot.h"
#include "support/Subprocess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qm::test {

// A generated home folder with a small system tree beside it, for running the
// scanner script on known contents. Made under a fresh folder of `parent`
// (normally the test root: the path rule refuses /tmp and /var); the folder is
// reachable for user nobody when its parent is, and removed when the object goes.
//
// Layout::Linux holds dot-folders (~/.cache, ~/.local/share, ~/.config,
// ~/.var/app) and a Linux system tree; Layout::MacOS holds a ~/Library tree
// and the system places of a Mac. Both hold developer caches, a project with
// build output, a large file and a few things never to be offered
// (~/.ssh, the keyring folder).
class FakeHome {
public:
    enum class Layout { Linux, MacOS };

    FakeHome(const QString& parent, Layout layout);
    // Under the test root (TestRoot.h).
    explicit FakeHome(Layout layout);
    ~FakeHome();
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;

    Layout layout() const { return layout_; }
    // The folder that holds everything (home, sys, out).
    const QString& root() const { return root_; }
    // The home folder to pass with --home.
    const QString& home() const { return home_; }
    // The fake system root, for QUILLMOOR_SCAN_SYSROOT.
    const QString& sysroot() const { return sysroot_; }
    // An empty folder for reports and walk results, writable by nobody.
    const QString& outFolder() const { return out_; }

    // Writes `bytes` bytes of random data (so they take real blocks) to the
    // file, creating its parents.
    static void writeFile(const QString& path, std::int64_t bytes);
    // Writes an executable AppImage of `bytes` bytes (at least its header):
    // an ELF header carrying the AppImage type bytes of `type` (1 or 2),
    // then data, creating its parents.
    static void writeAppImage(const QString& path, std::int64_t bytes, int type = 2);
    // Reserves `bytes` bytes of disk for a new file without writing them
    // (the file takes that space, reads as zeros).
    static void writeReserved(const QString& path, std::int64_t bytes);
    // Makes a file of `bytes` bytes that takes (almost) no space: a hole.
    static void writeSparse(const QString& path, std::int64_t bytes);
    // Writes text to the file, creating its parents.
    static void writeText(const QString& path, const QByteArray& text);
    // Writes a SQLite file as far as its first page goes: the header and one
    // table's definition, in a whole page as SQLite writes it.
    static void writeDatabase(const QString& path, const char* table);
    // Sets a path's modification and access times to `days` days ago.
    static void age(const QString& path, int days);

private:
    void makeLinux();
    void makeMacOS();
    void makeShared();

    Layout layout_;
    QString root_;
    QString home_;
    QString sysroot_;
    QString out_;
};

// Allocated bytes of a file or folder tree (512-byte blocks as the file system
// reports them), never following links and staying on one device.
std::int64_t allocatedBytes(const QString& path);

// The scanner script of the source tree (as root, a copy that nobody can read).
QString scanScriptPath();

// Copies the scanner as the program installs it (the script, its parts and
// its tables) into `folder`, which must exist; returns the copy's script.
QString copyScannerInto(const QString& folder);

// Runs "/bin/bash scan.sh <arguments>" with the fake system root, standard
// output and error piped. `asNobody` drops to user nobody through setpriv.
// `extraPath` goes in front of PATH (fake tools). An inherited XDG_DATA_HOME
// is dropped; `variables` ("NAME=value") are set on top.
Subprocess::Result runScanScript(const QStringList& arguments, const QString& sysroot,
                                 bool asNobody = false, const QString& extraPath = {},
                                 const QStringList& variables = {});

} // namespace qm::test
