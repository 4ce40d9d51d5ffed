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
// Sizes are FreeableSpace's: the blocks whose last name lies in the thing,
// folders' own blocks included (an emptied folder kept in place keeps its
// own, so before and after tell what went), nothing behind a link or on
// another file system. Inside `home` the path is reached from the home
// without following any link.
class HeldPlace {
public:
    // Opens and measures what is at `path` now. Nothing there, a link or
    // something that can't be read holds nothing and measures 0.
    HeldPlace(const QString& home, const QString& path);

    // Holds what is at `path` without measuring it: for what is measured only
    // once it moved (an item in the Trash).
    static HeldPlace unmeasured(const QString& home, const QString& path);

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

    // The same two leaving out the own blocks of a folder that stays at the
    // path (or came back there): what it held, and holds, inside.
    qint64 bytesInsideBefore() const;
    qint64 bytesLeftInside() const;

    // What the thing held would free now, wherever it went.
    qint64 bytesHeld() const;

    // What is at `path` now, reached as above, a folder's own blocks left
    // out: whether anything is left in it. 0 for nothing, a link, or what
    // can't be read.
    static qint64 measure(const QString& home, const QString& path);

private:
    struct Unmeasured {};
    HeldPlace(Unmeasured, const QString& home, const QString& path);

    enum class Kind { Nothing, Link, Folder, File };
    struct Opened {
        Kind kind = Kind::Nothing;
        UniqueFd fd;
        dev_t device = 0;
        ino_t inode = 0;
    };

    static Opened open(const QString& home, const QString& path);
    static qint64 bytesOf(const Opened& opened);
    static qint64 insideOf(const Opened& opened);
    qint64 left(bool inside) const;

    QString home_;
    QString path_;
    Opened held_;
    qint64 before_ = 0;
    qint64 ownBefore_ = 0; // a folder's own blocks
};

} // namespace qm
