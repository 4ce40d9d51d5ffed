#pragma once

#include "platform/DirectoryLister.h"

#include <memory>

namespace qm {

// The Linux lister: raw getdents64 into a 128 KiB buffer and one statx per
// entry relative to the folder's descriptor, never following a link or
// triggering an automount.
class LinuxDirectoryLister final : public DirectoryLister {
public:
    LinuxDirectoryLister();
    ~LinuxDirectoryLister() override;

    Entry examine(const std::string& path) override;
    Outcome list(const std::string& path, const EntrySink& sink) override;

    static Factory factory();

private:
    std::unique_ptr<char[]> buffer_;
};

} // namespace qm
