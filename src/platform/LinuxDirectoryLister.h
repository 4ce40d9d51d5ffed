#pragma once

#include "platform/DirectoryLister.h"

#include <memory>

namespace qm {

// The Linux lister: folders held by descriptor and opened with openat from
// the folder above (O_NOFOLLOW | O_DIRECTORY); raw getdents64 into a 128 KiB
// buffer and one statx per entry relative to the folder's descriptor, never
// following a link or triggering an automount.
class LinuxDirectoryLister final : public DirectoryLister {
public:
    LinuxDirectoryLister();
    ~LinuxDirectoryLister() override;

    Entry examine(const std::string& path) override;
    Opened openRoot(const std::string& path) override;
    Opened openBeneath(const Folder& from, std::string_view relative) override;
    Outcome list(const Folder& folder, const EntrySink& sink) override;

    static Factory factory();

private:
    std::unique_ptr<char[]> buffer_;
};

} // namespace qm
