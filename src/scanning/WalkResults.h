#pragma once

#include "scanning/WalkSpec.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// What one finished walk found, and the writing of its result files. Filled
// by the walk's shared state; written after every worker has ended, by one
// thread, without any lock.
class WalkResults {
public:
    // One measured folder. A record's parent always has a smaller index.
    struct Record {
        std::int32_t parent; // -1 for a root
        std::int32_t root;
        std::int32_t depth;   // 0 for a root
        std::int32_t ordinal; // position in the parent's listing, from 1; 0 for a root
        std::int64_t blocks;  // own entry, then what the listing and link attribution add
        const char* name;     // the whole path for a root; in `names`
        std::uint32_t nameLength;
        bool unreadable;

        std::string_view nameView() const { return {name, nameLength}; }
    };

    // One link of a file with two or more links, attributed at write time.
    struct LinkedFile {
        std::int32_t root;
        std::int32_t parent;
        std::int32_t ordinal;
        std::int64_t blocks;
        std::uint64_t id;
    };

    // Keeps the names of the records in large shared pieces.
    class NameStore {
    public:
        const char* store(std::string_view name);

    private:
        std::vector<std::unique_ptr<char[]>> chunks_;
        std::vector<std::unique_ptr<char[]>> longNames_;
        std::size_t chunkUsed_ = 0;
    };

    explicit WalkResults(WalkSpec walkSpec);

    WalkSpec spec;
    std::vector<Record> records;
    NameStore names;
    std::vector<LinkedFile> linkedFiles;
    std::vector<std::string> bigFiles; // raw paths
    std::vector<std::string> errors;   // lines, valid UTF-8
    std::vector<std::string> listed;   // lines of "listed.tsv", raw paths
    // Per root: the blocks of a root that is not a folder (then, once
    // written, every root's size); the record of a root that is a folder.
    std::vector<std::optional<std::int64_t>> rootBlocks;
    std::vector<std::optional<std::int32_t>> rootRecord;
    std::int64_t files = 0;
    std::int64_t folders = 0;

    // Writes the result files into `walkFolder` (created 0700 with missing
    // parents): the root files, deep.tsv, big.txt, listed.tsv, errors.txt,
    // index.tsv and last "done". Throws WalkError::CannotWrite; no file is written after
    // the one that failed.
    void write(const QString& walkFolder);

private:
    // Adds each multiply linked file once per root, to the folder a walk in
    // listing order reaches first.
    void attributeHardLinks();
};

} // namespace qm
