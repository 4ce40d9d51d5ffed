/*
 * Decodes one record of the buffer that getattrlistbulk fills. parse checks the record's length
 * against the filled bytes, then a FieldReader walks the attributes in their fixed order, reading
 * each one only when its bit is in the returned masks. Any field that does not fit rejects the
 * whole record, and `next` lets the caller step to the following record.
 */
#include "platform/MacBulkEntry.h"

#include <cstring>

namespace qm {

namespace {

// 4 bytes of length plus five 4-byte masks: 4 + 5 × 4 = 24.
constexpr std::size_t kFixedPart = 24; // length and the five masks

// Reads fields one after the other inside one entry; a field that would
// cross the entry's end marks the entry malformed.
class FieldReader {
public:
    FieldReader(std::span<const unsigned char> entry, std::size_t at) : entry_(entry), at_(at) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return at_; }

    template <typename T> T read() {
        T value{};
        // Compared by subtraction so that a large position cannot overflow; after one failure
        // every later read fails and returns zero.
        if (!ok_ || at_ > entry_.size() || entry_.size() - at_ < sizeof(T)) {
            ok_ = false;
            return value;
        }
        // memcpy is used because fields can sit at any alignment.
        std::memcpy(&value, entry_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }

private:
    std::span<const unsigned char> entry_;
    std::size_t at_;
    bool ok_ = true;
};

} // namespace

std::optional<MacBulkEntry> MacBulkEntry::parse(std::span<const unsigned char> filled,
                                                std::size_t offset) {
    if (offset > filled.size() || filled.size() - offset < sizeof(std::uint32_t))
        return std::nullopt;
    std::uint32_t length = 0;
    std::memcpy(&length, filled.data() + offset, sizeof length);
    // A record shorter than the fixed part or reaching past the filled bytes cannot be read
    // safely.
    if (length < kFixedPart || length > filled.size() - offset)
        return std::nullopt;
    const std::span<const unsigned char> bytes = filled.subspan(offset, length);

    FieldReader fields(bytes, sizeof(std::uint32_t));
    const auto common = fields.read<std::uint32_t>();
    // Read even though unused, since skipping it would misplace every later field.
    fields.read<std::uint32_t>(); // volume
    const auto folder = fields.read<std::uint32_t>();
    const auto file = fields.read<std::uint32_t>();
    fields.read<std::uint32_t>(); // fork

    MacBulkEntry result;
    DirectoryLister::Entry& entry = result.entry;
    if (common & kCommonError)
        entry.error = static_cast<int>(fields.read<std::uint32_t>());
    if (common & kCommonName) {
        // The name's offset counts from where this reference starts: a reference at 28 with offset
        // 20 puts the name at 48.
        const std::size_t reference = fields.position();
        const auto nameOffset = fields.read<std::int32_t>();
        const auto nameLength = fields.read<std::uint32_t>();
        const auto start = static_cast<std::int64_t>(reference) + nameOffset;
        // The length counts the closing zero, hence the minimum of 2 and the -1. A name outside
        // the entry or inside its fixed part leaves `name` empty but keeps the entry.
        if (fields.ok() && nameLength >= 2 && start >= static_cast<std::int64_t>(kFixedPart) &&
            static_cast<std::uint64_t>(start) + nameLength <= length)
            entry.name = std::string_view(reinterpret_cast<const char*>(bytes.data()) + start,
                                          nameLength - 1);
    }
    if (common & kCommonDevice)
        entry.device = fields.read<std::uint32_t>();
    std::uint32_t type = 0;
    if (common & kCommonObjectType)
        type = fields.read<std::uint32_t>();
    // An absent type reads as 0 and so becomes Other.
    entry.type = type == kTypeRegularFile ? DirectoryLister::Type::RegularFile
                 : type == kTypeFolder    ? DirectoryLister::Type::Folder
                                          : DirectoryLister::Type::Other;
    if (common & kCommonFlags)
        entry.dataless = (fields.read<std::uint32_t>() & kFlagDataless) != 0;
    if (common & kCommonFileId)
        entry.id = fields.read<std::uint64_t>();
    if (folder & kFolderMountStatus)
        entry.mountPoint = (fields.read<std::uint32_t>() & kMountStatusMountPoint) != 0;
    if (folder & kFolderAllocatedSize)
        entry.allocatedBytes = fields.read<std::int64_t>();
    if (folder & kFolderDataLength)
        entry.dataLength = fields.read<std::int64_t>();
    if (file & kFileLinkCount)
        entry.linkCount = fields.read<std::uint32_t>();
    if (file & kFileAllocatedSize)
        entry.allocatedBytes = fields.read<std::int64_t>();
    if (file & kFileDataLength)
        entry.dataLength = fields.read<std::int64_t>();
    // One field beyond the entry's end discards everything read from it.
    if (!fields.ok())
        return std::nullopt;
    result.next = offset + length;
    return result;
}

} // namespace qm
