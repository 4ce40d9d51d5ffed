#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::test {

// The trees every user of the disk measure is checked over: what would leave
// the disk if the tree went, by the blocks whose last name lies in it.
struct MeasureTree {
    const char* name;
    // Makes the tree at `top` (a folder or a file, its parents made too);
    // `outside` is a folder beside it for names that lie outside the tree.
    // Gives what the tree alone holds: the paths, inside it, whose blocks
    // leave the disk with it, each thing once.
    std::function<QStringList(const QString& top, const QString& outside)> make;
};

const std::vector<MeasureTree>& measureTrees();

// The allocated bytes of each path (not following a link), added.
std::int64_t blocksOf(const QStringList& paths);

// Makes a second name for the file at `path`.
void hardLink(const QString& path, const QString& name);

} // namespace qm::test
