#pragma once

#include "platform/DirectoryLister.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qm {

// One entry of the macOS bulk attribute listing (getattrlistbulk), read from
// the raw buffer the call filled. Pure byte work, so it is tested anywhere;
// the listing call itself exists only in a macOS build.
//
// Layout: a 32-bit length (at least 24), the returned-attribute set (five
// 32-bit masks: common, volume, folder, file, fork), then each requested
// attribute whose bit is in the returned set, in this order: error, name
// reference (32-bit offset from the reference, 32-bit length with the closing
// zero), device id, object type, flags, file id (64-bit); for folders mount
// status, allocated size, data length (64-bit); for files link count,
// allocated size, data length (64-bit).
struct MacBulkEntry {
    // The attribute bits the listing asks for.
    static constexpr std::uint32_t kCommonName = 0x00000001;
    static constexpr std::uint32_t kCommonDevice = 0x00000002;
    static constexpr std::uint32_t kCommonObjectType = 0x00000008;
    static constexpr std::uint32_t kCommonFlags = 0x00040000;
    static constexpr std::uint32_t kCommonFileId = 0x02000000;
    static constexpr std::uint32_t kCommonError = 0x20000000;
    static constexpr std::uint32_t kCommonReturnedAttributes = 0x80000000;
    static constexpr std::uint32_t kFolderMountStatus = 0x00000004;
    static constexpr std::uint32_t kFolderAllocatedSize = 0x00000008;
    static constexpr std::uint32_t kFolderDataLength = 0x00000020;
    static constexpr std::uint32_t kFileLinkCount = 0x00000001;
    static constexpr std::uint32_t kFileAllocatedSize = 0x00000004;
    static constexpr std::uint32_t kFileDataLength = 0x00000200;

    static constexpr std::uint32_t kTypeRegularFile = 1;
    static constexpr std::uint32_t kTypeFolder = 2;
    static constexpr std::uint32_t kFlagDataless = 0x40000000;
    static constexpr std::uint32_t kMountStatusMountPoint = 0x1;

    // The entry's attributes; `name` is empty when the entry has no usable
    // name, and points into the buffer otherwise. Missing sizes are 0, a
    // missing link count is 1.
    DirectoryLister::Entry entry;
    // Where the next entry starts: the entry's offset plus its length.
    std::size_t next = 0;

    // Reads the entry at `offset` of the filled part of the buffer; nothing
    // when it is malformed (too short, beyond the filled part, or a field that
    // does not fit inside it).
    static std::optional<MacBulkEntry> parse(std::span<const unsigned char> filled,
                                             std::size_t offset);
};

} // namespace qm
