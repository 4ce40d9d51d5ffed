/*
 * Tests parsing of single records from a bulk directory listing buffer. Record::bytes() builds one
 * record: a 4-byte total length, five 32-bit mask words (common, zero, folder, file, zero), then
 * each attribute the masks name in a fixed order, and last the name as a zero-terminated string
 * reached through an offset and length pair. parse() takes a buffer and a start offset and returns
 * the entry and the offset of the next record, or nothing when the record is malformed.
 */
#include "platform/MacBulkEntry.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using Bytes = std::vector<unsigned char>;
using M = MacBulkEntry;

// Builds one listing record the way the system lays it out.
struct Record {
    // Default masks describe a regular file with a name, device, type, flags, id, link count and
    // both sizes, but no error word.
    std::uint32_t common = M::kCommonReturnedAttributes | M::kCommonName | M::kCommonDevice |
                           M::kCommonObjectType | M::kCommonFlags | M::kCommonFileId;
    std::uint32_t folder = 0;
    std::uint32_t file = M::kFileLinkCount | M::kFileAllocatedSize | M::kFileDataLength;
    std::uint32_t error = 0;
    std::string name = "report.pdf";
    std::uint32_t device = 16777220;
    std::uint32_t type = M::kTypeRegularFile;
    std::uint32_t flags = 0;
    std::uint64_t id = 0x1234567890;
    std::uint32_t mountStatus = 0;
    std::int64_t allocated = 8192;
    std::int64_t dataLength = 5000;
    std::uint32_t links = 1;
    // Overrides of the name reference, for broken records.
    std::optional<std::int32_t> nameOffset;
    std::optional<std::uint32_t> nameLength;
    // Bytes cut from the end of the record (its length shrinks with them).
    std::size_t cut = 0;

    Bytes bytes() const {
        // The first four bytes hold the total length, written at the end once the record is
        // complete.
        Bytes out(4, 0);
        // Appends the value's raw bytes in host byte order and at its own size, so the type of
        // each argument sets the field width.
        const auto put = [&out](auto value) {
            const auto* raw = reinterpret_cast<const unsigned char*>(&value);
            out.insert(out.end(), raw, raw + sizeof value);
        };
        put(common);
        put(std::uint32_t{0});
        put(folder);
        put(file);
        put(std::uint32_t{0});
        if (common & M::kCommonError)
            put(error);
        // reference holds the position of the name pair; the offset written later counts from this
        // position, not from the record start.
        std::size_t reference = 0;
        if (common & M::kCommonName) {
            reference = out.size();
            put(std::int32_t{0});
            put(std::uint32_t{0});
        }
        if (common & M::kCommonDevice)
            put(device);
        if (common & M::kCommonObjectType)
            put(type);
        if (common & M::kCommonFlags)
            put(flags);
        if (common & M::kCommonFileId)
            put(id);
        if (folder & M::kFolderMountStatus)
            put(mountStatus);
        if (folder & M::kFolderAllocatedSize)
            put(allocated);
        if (folder & M::kFolderDataLength)
            put(dataLength);
        if (file & M::kFileLinkCount)
            put(links);
        if (file & M::kFileAllocatedSize)
            put(allocated);
        if (file & M::kFileDataLength)
            put(dataLength);
        if (common & M::kCommonName) {
            // For the default record the pair sits at 24 and the fields after it end at 72, so the
            // offset is 72 - 24 = 48 and the length is 11, ten characters plus the zero.
            const auto offset =
                nameOffset.value_or(static_cast<std::int32_t>(out.size() - reference));
            const auto length = nameLength.value_or(static_cast<std::uint32_t>(name.size() + 1));
            std::memcpy(out.data() + reference, &offset, 4);
            std::memcpy(out.data() + reference + 4, &length, 4);
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(0);
        }
        // The cut happens before the length is written, so the record's length matches what is
        // left while the masks still promise the removed fields.
        out.resize(out.size() - cut);
        const auto total = static_cast<std::uint32_t>(out.size());
        std::memcpy(out.data(), &total, 4);
        return out;
    }
};

Record folderRecord() {
    Record r;
    r.type = M::kTypeFolder;
    r.file = 0;
    // A folder record uses the folder masks, including mount status, and no file masks.
    r.folder = M::kFolderMountStatus | M::kFolderAllocatedSize | M::kFolderDataLength;
    r.name = "Projects";
    return r;
}

TEST(MacBulkEntry, ReadsAFileRecord) {
    Record r;
    r.links = 3;
    const Bytes bytes = r.bytes();
    const auto parsed = MacBulkEntry::parse(bytes, 0);
    ASSERT_TRUE(parsed);
    const DirectoryLister::Entry& e = parsed->entry;
    EXPECT_EQ(e.name, "report.pdf");
    EXPECT_EQ(e.error, 0);
    EXPECT_EQ(e.type, DirectoryLister::Type::RegularFile);
    EXPECT_EQ(e.device, 16777220u);
    EXPECT_EQ(e.id, 0x1234567890u);
    EXPECT_EQ(e.linkCount, 3u);
    EXPECT_EQ(e.allocatedBytes, 8192);
    EXPECT_EQ(e.dataLength, 5000);
    EXPECT_FALSE(e.dataless);
    EXPECT_FALSE(e.mountPoint);
    // next is the offset just past this record, here the end of the buffer.
    EXPECT_EQ(parsed->next, bytes.size());
}

TEST(MacBulkEntry, ReadsAFolderRecordWithMountStatusAndDatalessFlag) {
    Record r = folderRecord();
    r.mountStatus = M::kMountStatusMountPoint;
    r.flags = M::kFlagDataless;
    const Bytes bytes = r.bytes(); // the name points into it
    const auto parsed = MacBulkEntry::parse(bytes, 0);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->entry.type, DirectoryLister::Type::Folder);
    EXPECT_EQ(parsed->entry.name, "Projects");
    EXPECT_TRUE(parsed->entry.mountPoint);
    EXPECT_TRUE(parsed->entry.dataless);
    EXPECT_EQ(parsed->entry.allocatedBytes, 8192);
}

TEST(MacBulkEntry, RecordsFollowEachOther) {
    Record second = folderRecord();
    Bytes buffer = Record{}.bytes();
    const std::size_t firstLength = buffer.size();
    const Bytes more = second.bytes();
    buffer.insert(buffer.end(), more.begin(), more.end());
    const auto first = MacBulkEntry::parse(buffer, 0);
    ASSERT_TRUE(first);
    // The second record starts right where the first one's length says it ends.
    EXPECT_EQ(first->next, firstLength);
    const auto next = MacBulkEntry::parse(buffer, first->next);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->entry.name, "Projects");
    EXPECT_EQ(next->next, buffer.size());
}

TEST(MacBulkEntry, MissingAttributesTakeTheirDefaults) {
    Record r;
    r.common = M::kCommonReturnedAttributes | M::kCommonName;
    r.file = 0;
    const Bytes bytes = r.bytes(); // the name points into it
    const auto parsed = MacBulkEntry::parse(bytes, 0);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->entry.name, "report.pdf");
    // With only the name requested, link count defaults to 1, both sizes to 0 and the type to
    // Other.
    EXPECT_EQ(parsed->entry.linkCount, 1u);
    EXPECT_EQ(parsed->entry.allocatedBytes, 0);
    EXPECT_EQ(parsed->entry.dataLength, 0);
    EXPECT_EQ(parsed->entry.type, DirectoryLister::Type::Other);
}

TEST(MacBulkEntry, CarriesTheEntrysOwnError) {
    Record r;
    // The error word sits before the name pair, so it moves every later field by 4 bytes; the name
    // must still be found.
    r.common |= M::kCommonError;
    r.error = EACCES;
    const Bytes bytes = r.bytes(); // the name points into it
    const auto parsed = MacBulkEntry::parse(bytes, 0);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->entry.error, EACCES);
    EXPECT_EQ(parsed->entry.name, "report.pdf");
}

TEST(MacBulkEntry, UnusableNamesLeaveTheNameEmpty) {
    const struct {
        const char* name;
        std::optional<std::int32_t> offset;
        std::optional<std::uint32_t> length;
        std::string text;
    } cases[] = {
        {"only the closing zero", std::nullopt, 1, ""},
        {"starts in the fixed part", -8, std::nullopt, "report.pdf"},
        {"starts before the record", -4000, std::nullopt, "report.pdf"},
        {"ends beyond the record", std::nullopt, 400, "report.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        r.name = c.text;
        r.nameOffset = c.offset;
        r.nameLength = c.length;
        const Bytes bytes = r.bytes(); // the name points into it
        const auto parsed = MacBulkEntry::parse(bytes, 0);
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->entry.name.empty());
        // The allocated size is still read, so a bad name reference empties only the name and
        // keeps the rest of the record.
        EXPECT_EQ(parsed->entry.allocatedBytes, 8192);
    }
}

TEST(MacBulkEntry, MalformedRecordsGiveNothing) {
    Record plain;
    const Bytes good = plain.bytes();

    Bytes shortLength = good;
    const std::uint32_t twenty = 20;
    // 20 is below the 24 bytes of the length word and five masks.
    std::memcpy(shortLength.data(), &twenty, 4);

    Bytes beyondFilled = good;
    // The length field still gives the full size while the buffer is one byte short of it.
    beyondFilled.resize(good.size() - 1);

    // The masks promise the sizes, but the record ends before them.
    Record truncated;
    truncated.name = "";
    // The name is dropped so that the 8 bytes cut are the file data length itself rather than name
    // characters.
    truncated.common &= ~M::kCommonName;
    truncated.cut = 8;

    const struct {
        const char* name;
        Bytes bytes;
        std::size_t offset;
    } cases[] = {
        {"length below 24", shortLength, 0},
        {"record beyond the filled part", beyondFilled, 0},
        {"field beyond the record", truncated.bytes(), 0},
        {"offset at the end", good, good.size()},
        {"offset beyond the end", good, good.size() + 8},
        {"no room for the length", Bytes{1, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MacBulkEntry::parse(c.bytes, c.offset));
    }
}

} // namespace
} // namespace qm
