/*
 * Turns what a finished walk gathered into its result files. write first gives each hard-linked
 * file's blocks to one folder through attributeHardLinks, then sums every record's blocks into its
 * ancestors. Next it builds paths from parent to child and keeps only records worth a line whose
 * paths the line formats can carry. Last it writes a backwards file per root, the shared files,
 * index.tsv and "done". Record names live in NameStore chunks that the records point into.
 */
#include "scanning/WalkResults.h"

#include "scanning/WalkError.h"
#include "support/AtomicFile.h"
#include "support/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::size_t kNameChunkSize = 256 * 1024;

// A path that can go into the line-based result files as it is: a tab or line
// break would split its line, and a path that is not UTF-8 would come out
// naming another file.
bool isCleanPath(std::string_view path) {
    return !hasLineBreakOrTab(path) &&
           QByteArrayView(path.data(), static_cast<qsizetype>(path.size())).isValidUtf8();
}

// Blocks are 512 bytes, so two make a kilobyte, rounded up: 3 blocks give 2 KB, 0 gives 0.
std::int64_t kilobytes(std::int64_t blocks) {
    return (blocks + 1) / 2;
}

// Writes the file in one piece, replacing one of the same name. Returns 0 or
// the errno of the failure.
int writeFile(const QByteArray& path, std::string_view content) {
    // O_TRUNC replaces an earlier file of the name, and the mode leaves the results readable by
    // the owner only.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // write may store only part of the buffer, so the loop goes on from where it stopped, and it
    // retries after a signal (EINTR).
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::close(fd) == 0 ? 0 : errno;
}

int writeLines(const QByteArray& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) {
        content += line;
        content += '\n';
    }
    return writeFile(path, content);
}

// Records hold parents before children, so reversing them puts every folder's line after the lines
// of the folders below it.
int writeLinesBackwards(const QByteArray& path, const std::vector<std::string>& lines) {
    std::string content;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        content += *line;
        content += '\n';
    }
    return writeFile(path, content);
}

} // namespace

// Names are copied without a terminating NUL, and readers use the stored length. Chunks are never
// moved or freed while the store lives, so returned pointers stay valid as more names arrive.
const char* WalkResults::NameStore::store(std::string_view name) {
    if (name.size() > kNameChunkSize / 4) {
        // Long root paths get their own piece so the shared chunk keeps filling.
        longNames_.push_back(std::make_unique<char[]>(name.size()));
        std::memcpy(longNames_.back().get(), name.data(), name.size());
        return longNames_.back().get();
    }
    // A name that does not fit the rest of the current chunk starts a new one, and that rest stays
    // unused.
    if (chunks_.empty() || chunkUsed_ + name.size() > kNameChunkSize) {
        chunks_.push_back(std::make_unique<char[]>(kNameChunkSize));
        chunkUsed_ = 0;
    }
    char* stored = chunks_.back().get() + chunkUsed_;
    std::memcpy(stored, name.data(), name.size());
    chunkUsed_ += name.size();
    return stored;
}

WalkResults::WalkResults(WalkSpec walkSpec)
    : spec(std::move(walkSpec)), rootBlocks(spec.roots.size()), rootRecord(spec.roots.size()) {}

// Sorting by root and id brings all links of one file within a root together, so a file is counted
// once for each root it appears in.
void WalkResults::attributeHardLinks() {
    std::sort(linkedFiles.begin(), linkedFiles.end(), [](const LinkedFile& a, const LinkedFile& b) {
        return std::tie(a.root, a.id, a.parent, a.ordinal) <
               std::tie(b.root, b.id, b.parent, b.ordinal);
    });
    // The ordinals from the topmost folder below the root down to the link,
    // into a buffer kept from link to link.
    const auto chainOf = [this](const LinkedFile& link, std::vector<std::int32_t>& chain) {
        // A root record's ordinal is 0 and is left out. For a file at position 4 in the folder at
        // position 2 below the root, the chain is [2, 4].
        chain.clear();
        chain.push_back(link.ordinal);
        for (std::int32_t index = link.parent; index >= 0;) {
            const Record& record = records[static_cast<std::size_t>(index)];
            if (record.parent < 0)
                break;
            chain.push_back(record.ordinal);
            index = record.parent;
        }
        std::reverse(chain.begin(), chain.end());
    };
    std::vector<std::int32_t> best;
    std::vector<std::int32_t> chain;
    for (std::size_t first = 0; first < linkedFiles.size();) {
        std::size_t end = first + 1;
        while (end < linkedFiles.size() && linkedFiles[end].root == linkedFiles[first].root &&
               linkedFiles[end].id == linkedFiles[first].id)
            ++end;
        std::size_t winner = first;
        if (end - first > 1) {
            chainOf(linkedFiles[first], best);
            for (std::size_t i = first + 1; i < end; ++i) {
                chainOf(linkedFiles[i], chain);
                // Lexicographic order matches a depth-first walk in listing order: [2, 3, 1] beats
                // [2, 4], because entry 3 of folder 2 is entered before entry 4 is reached.
                if (chain < best) {
                    std::swap(best, chain);
                    winner = i;
                }
            }
        }
        // A group of one, a file whose other links lie outside this root or the walk, goes to its
        // only folder.
        records[static_cast<std::size_t>(linkedFiles[winner].parent)].blocks +=
            linkedFiles[winner].blocks;
        first = end;
    }
    // Emptied so that a second call adds nothing again, and its memory is released before the
    // paths are built.
    linkedFiles.clear();
    linkedFiles.shrink_to_fit();
}

void WalkResults::write(const QString& walkFolder) {
    attributeHardLinks();

    std::vector<std::int64_t> totals(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        totals[i] = records[i].blocks;
    // Going from the last index down is enough because a parent's index is always smaller, so each
    // child's total is complete before it is added to its parent.
    for (std::size_t i = records.size(); i-- > 0;) {
        if (records[i].parent >= 0)
            totals[static_cast<std::size_t>(records[i].parent)] += totals[i];
    }

    // Paths only for reported records; a record whose parent has none gets none.
    std::vector<std::string> paths(records.size());
    std::vector<char> hasPath(records.size(), 0);
    std::vector<char> clean(records.size(), 0);
    std::vector<std::vector<std::string>> rootLines(spec.roots.size());
    std::vector<std::string> deepLines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const WalkSpec::Root& root = spec.roots[static_cast<std::size_t>(record.root)];
        const std::int64_t kb = kilobytes(totals[i]);
        // A record skipped here also gets no path, so everything below it is skipped at the parent
        // check.
        if (record.depth > root.depth && kb < spec.deepMinKB)
            continue;
        if (record.parent < 0) {
            paths[i] = root.path;
            clean[i] = isCleanPath(root.path);
        } else {
            const auto parent = static_cast<std::size_t>(record.parent);
            if (!hasPath[parent])
                continue;
            const std::string& parentPath = paths[parent];
            std::string path;
            path.reserve(parentPath.size() + 1 + record.nameLength);
            path += parentPath;
            if (path.empty() || path.back() != '/')
                path += '/';
            path += record.nameView();
            paths[i] = std::move(path);
            clean[i] = clean[parent] && isCleanPath(record.nameView());
        }
        hasPath[i] = 1;
        // An unreadable or unclean record keeps its path so its children can be built, but it gets
        // no line. Children of an unclean path are unclean too.
        if (record.unreadable || !clean[i])
            continue;
        std::string line = std::to_string(kb);
        line += '\t';
        line += paths[i];
        if (record.depth > root.depth)
            deepLines.push_back(std::move(line));
        else
            rootLines[static_cast<std::size_t>(record.root)].push_back(std::move(line));
    }
    paths.clear();
    paths.shrink_to_fit();

    for (std::size_t i = 0; i < spec.roots.size(); ++i) {
        const std::string& path = spec.roots[i].path;
        // A root that is not a folder gets its single line here. A folder root's size becomes its
        // total, or unknown when it could not be read.
        if (!rootRecord[i]) {
            if (rootBlocks[i] && isCleanPath(path))
                rootLines[i] = {std::to_string(kilobytes(*rootBlocks[i])) + '\t' + path};
            continue;
        }
        const auto index = static_cast<std::size_t>(*rootRecord[i]);
        if (records[index].unreadable)
            rootBlocks[i].reset();
        else
            rootBlocks[i] = totals[index];
    }

    try {
        makePrivateFolder(walkFolder);
    } catch (const Error&) {
        throw WalkError::cannotWrite(walkFolder);
    }
    const QByteArray folder = QFile::encodeName(walkFolder) + '/';
    const auto write = [&](int error) {
        if (error != 0)
            throw WalkError::cannotWrite(walkFolder);
    };
    std::vector<std::string> indexLines;
    for (std::size_t i = 0; i < spec.roots.size(); ++i) {
        const std::string& path = spec.roots[i].path;
        // A root whose path can't be carried in lines gets neither a result file nor an index
        // line.
        if (!isCleanPath(path))
            continue;
        write(writeLinesBackwards(folder + QByteArray::number(static_cast<qulonglong>(i)) + ".tsv",
                                  rootLines[i]));
        std::string line = std::to_string(i) + '\t';
        // The size column stays empty when the root's size is unknown, which leaves two tabs in a
        // row.
        if (rootBlocks[i])
            line += std::to_string(kilobytes(*rootBlocks[i]));
        line += '\t';
        line += path;
        indexLines.push_back(std::move(line));
    }
    write(writeLines(folder + "deep.tsv", deepLines));
    std::vector<std::string> bigLines;
    for (const std::string& path : bigFiles) {
        if (isCleanPath(path))
            bigLines.push_back(path);
    }
    write(writeLines(folder + "big.txt", bigLines));
    write(writeLines(folder + "listed.tsv", listed));
    write(writeLines(folder + "errors.txt", errors));
    write(writeLines(folder + "index.tsv", indexLines));
    // Written last, so a walk folder holding "done" has every other file complete.
    write(writeLines(folder + "done", {"walked " + std::to_string(folders) + " folders, " +
                                       std::to_string(files) + " files"}));
}

} // namespace qm
