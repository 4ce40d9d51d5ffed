#pragma once

#include "platform/UniqueFd.h"

#include <QString>
#include <QtGlobal>
#include <sys/types.h>

namespace qm {

// What is at one path, held open by descriptor while something (a tool, a
// removal) acts on it, so that what it freed is told apart from what only
// moved: the thing held is measured again wherever it went, and whatever the
// path names afterwards is measured too.
//
// Sizes are the allocated bytes of regular files, on the file system the
// thing lies on; a folder's own blocks never count (an emptied folder kept in
// place frees nothing of its own), nor does anything behind a link or on
// another file system. Inside `home` the path is reached from the home
// without following any link.
class HeldPlace {
public:
    // Opens and measures what is at `path` now. Nothing there, a link or
    // something that can't be read holds nothing and measures 0.
    HeldPlace(const QString& home, const QString& path);

    HeldPlace(HeldPlace&&) = default;
    HeldPlace& operator=(HeldPlace&&) = default;

    qint64 bytesBefore() const { return before_; }

    // The bytes still taken now: those still in the thing held, wherever it
    // is (a folder moved elsewhere keeps its files), and those of whatever
    // else the path names now. A link at the path (or on the way to it)
    // counts as all of it still there: the bytes are only somewhere else.
    qint64 bytesLeft() const;

    // What went from the device: the bytes before less those left, never
    // below 0.
    qint64 bytesFreed() const;

    // The bytes at `path` now, reached as above; 0 for nothing, a link, or
    // what can't be read.
    static qint64 measure(const QString& home, const QString& path);

private:
    enum class Kind { Nothing, Link, Folder, File };
    struct Opened {
        Kind kind = Kind::Nothing;
        UniqueFd fd;
        dev_t device = 0;
        ino_t inode = 0;
    };

    static Opened open(const QString& home, const QString& path);
    static qint64 bytesOf(const Opened& opened);

    QString home_;
    QString path_;
    Opened held_;
    qint64 before_ = 0;
};

} // namespace qm
