#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <sys/types.h>
#include <utility>

namespace qm {

// What would leave the disk if some trees went: the blocks whose last name
// lies in them. Every file, link and folder met is counted once, by its
// allocated blocks (a sparse file by what it holds, not by its length), and
// only when every name it has lies in the trees added: a file with a name
// left elsewhere frees nothing, one whose names all lie inside counts once
// however many of them there are. A folder counts its own blocks too. Each
// tree stays on the file system of its top: nothing on another one is
// counted, and a mount inside (a bind mount of the same file system as well)
// is not entered. Links are never followed. Something that can't be read
// counts 0; a folder that can't be listed counts its own blocks only.
//
// One measure is filled by adding trees, then read. Not thread-safe; cheap
// to make.
class FreeableSpace {
public:
    // Adds the tree at `name` in the folder open at `folderFd` (AT_FDCWD with
    // an absolute `name`), not following a link there.
    void addAt(int folderFd, const QByteArray& name);
    // Adds the tree open at `fd`: a folder opened for reading, or any
    // descriptor of something else (O_PATH will do). A folder or file whose
    // last name went meanwhile counts 0.
    void addOpen(int fd);
    // Adds what the folder open at `fd` holds, its own blocks left out.
    void addInside(int fd);

    std::int64_t bytes() const;

    // The measure of the one tree at `path`, without following a link there;
    // 0 for nothing, or a path that isn't absolute.
    static std::int64_t of(const QString& path);

private:
    struct Shared {
        std::int64_t bytes = 0;
        std::uint32_t links = 0;
        std::uint32_t met = 0;
    };

    void addFolder(int fd, dev_t device);
    void count(dev_t device, ino_t inode, std::uint32_t links, std::int64_t bytes);

    std::int64_t sole_ = 0;
    // Things with more than one name, by device and inode.
    std::map<std::pair<dev_t, ino_t>, Shared> shared_;
};

} // namespace qm
