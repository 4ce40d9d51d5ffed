#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

// Lists folders for the disk walker: every entry of one folder with the
// attributes the walker measures, one call per folder. Folders are opened by
// descriptor, each from the folder above it, so a path of any length can be
// reached and nothing on the way is followed. An instance keeps its own
// buffers, so each walker thread uses its own lister; instances of one
// implementation may run at the same time on different threads.
class DirectoryLister {
public:
    enum class Type { Other, RegularFile, Folder };

    // One listed item. Names and paths are raw bytes as the system gives them.
    struct Entry {
        // The item's name inside its folder; valid only during the callback.
        std::string_view name;
        // Non-zero when the item could not be examined (an errno value); the
        // other fields are then meaningless.
        int error = 0;
        Type type = Type::Other;
        std::uint64_t id = 0;     // file id (inode number)
        std::uint64_t device = 0; // device the item lives on
        // A folder that is the root of a mount (bind mounts included).
        bool mountPoint = false;
        // A folder whose content is not present here (an automount point):
        // never entered.
        bool dataless = false;
        std::uint32_t linkCount = 1;
        std::int64_t allocatedBytes = 0; // 0 when unknown
        std::int64_t dataLength = 0;     // logical size; 0 when unknown
    };

    // How one folder's listing ended.
    struct Outcome {
        enum class Stage {
            Complete,   // every entry was reported
            OpenFailed, // the folder could not be opened; no entry was reported
            ReadFailed, // the listing call failed after the entries reported so far
            Malformed,  // the system returned a record that could not be read
        };
        Stage stage = Stage::Complete;
        int error = 0; // errno for OpenFailed and ReadFailed
        // The system refused because the folder's content is not present:
        // the failure is not worth reporting.
        bool dataless = false;
    };

    using EntrySink = std::function<void(const Entry&)>;

    // A folder held open for listing and for opening what lies beneath it;
    // closed when the object goes. Usable from any thread.
    class Folder {
    public:
        virtual ~Folder() = default;
        // The device the folder lives on.
        std::uint64_t device = 0;
    };

    // What opening a folder gave: the folder, or the failure's errno.
    struct Opened {
        std::unique_ptr<Folder> folder;
        int error = 0;
        // The system refused because the folder's content is not present.
        bool dataless = false;
    };

    virtual ~DirectoryLister() = default;

    // The attributes of a root named by `path`, following a symbolic link at
    // the path itself (a root is what it names); `name` is left empty and
    // `error` is set when it cannot be examined.
    virtual Entry examine(const std::string& path) = 0;

    // Opens a root folder by its path, following a link there as examine()
    // does.
    virtual Opened openRoot(const std::string& path) = 0;

    // Opens the folder `relative` beneath `from`: one or more names joined by
    // "/", opened one at a time from the folder before, never following a
    // symbolic link, so neither a long path nor a folder swapped for a link
    // leads anywhere else. The walker asks only for folders it has seen
    // listed on `from`'s device, which the result carries.
    virtual Opened openBeneath(const Folder& from, std::string_view relative) = 0;

    // Lists an open folder, calling `sink` for every entry in the system's
    // listing order except "." and "..".
    virtual Outcome list(const Folder& folder, const EntrySink& sink) = 0;

    // Makes one lister per walker thread.
    using Factory = std::function<std::unique_ptr<DirectoryLister>()>;
};

} // namespace qm
