/*
 * Builds one static table of Field rows for each ScanReport struct and hands the root table to the
 * decoder. field<member>() reads a member's type at compile time and fills a row with the member's
 * name, its kind, whether it is required, and type-erased callbacks that take the record as void*.
 * table() wraps a row array in a RecordType, and each recordType<R>() specialization lists one
 * struct's members. The decoder compares each converted key with the row names. It then calls
 * setText, setInteger or setBoolean for scalars, open for a nested record or list, append for each
 * list element, and element to reach a nested table. Every table is a function-local static, built
 * on its first use and kept for the life of the process.
 */
#include "scanning/ScanReportFields.h"

#include "scanning/ScanReport.h"

#include <optional>
#include <type_traits>
#include <vector>

namespace qm::ScanReportFields {

namespace {

// Splits a pointer-to-data-member type T C::* into its owning class and member type, so the
// callbacks can cast the void* record back to the owner.
template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> {
    using Owner = C;
    using Type = T;
};

// These traits detect std::optional and std::vector and expose the wrapped type; any other type
// gives false_type, which field() sends to the static_assert or to the nested-record branch.
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type { using Inner = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };

// Declared without a body; each record struct gets an explicit specialization below. field()
// stores &recordType<Element>, so a nested table is only built when the decoder first asks for it.
template <class R> const RecordType& recordType();

// One table row, derived from the member's type: a plain QString is a
// required text, every other member is optional.
template <auto member> Field field(std::string_view name) {
    using Owner = typename MemberOf<decltype(member)>::Owner;
    using Type = typename MemberOf<decltype(member)>::Type;
    Field f;
    f.name = name;
    // Assigns a value-initialized Type: an optional becomes empty, a required QString becomes
    // empty text. The decoder calls this when a key for the same field comes again, so the later
    // value replaces the earlier one.
    f.reset = [](void* r) { static_cast<Owner*>(r)->*member = Type{}; };
    // A plain QString is the only required kind; the decoder's end_object check reports it as
    // missing when its present bit is unset, including when its value was null.
    if constexpr (std::is_same_v<Type, QString>) {
        f.kind = Kind::Text;
        f.required = true;
        f.setText = [](void* r, QString&& v) { static_cast<Owner*>(r)->*member = std::move(v); };
    } else {
        // Every member other than a plain QString must be std::optional; a plain std::int64_t
        // member, for example, stops compilation here.
        static_assert(IsOptional<Type>::value, "optional fields are std::optional");
        using Inner = typename IsOptional<Type>::Inner;
        if constexpr (std::is_same_v<Inner, QString>) {
            f.kind = Kind::Text;
            f.setText = [](void* r, QString&& v) {
                static_cast<Owner*>(r)->*member = std::move(v);
            };
        } else if constexpr (std::is_same_v<Inner, std::int64_t>) {
            f.kind = Kind::Integer;
            f.setInteger = [](void* r, std::int64_t v) { static_cast<Owner*>(r)->*member = v; };
        } else if constexpr (std::is_same_v<Inner, bool>) {
            f.kind = Kind::Boolean;
            f.setBoolean = [](void* r, bool v) { static_cast<Owner*>(r)->*member = v; };
        } else if constexpr (IsVector<Inner>::value) {
            using Element = typename IsVector<Inner>::Element;
            // emplace() destroys any earlier vector and engages an empty one, so a list under a
            // repeated key starts fresh; the returned address is the target of the decoder's list
            // frame.
            f.open = [](void* r) -> void* { return &(static_cast<Owner*>(r)->*member).emplace(); };
            // A text list gets no append or element: the decoder pushes each QString straight into
            // the vector returned by open.
            if constexpr (std::is_same_v<Element, QString>) {
                f.kind = Kind::TextList;
            } else {
                f.kind = Kind::RecordList;
                // Default-constructs a new element at the end of the vector and returns its
                // address, which the decoder fills through the element's table.
                f.append = [](void* list) -> void* {
                    return &static_cast<std::vector<Element>*>(list)->emplace_back();
                };
                f.element = &recordType<Element>;
            }
        } else {
            // Any other optional type is taken to be a nested record, such as std::optional<Disk>.
            // open engages it with default members, and element gives its table.
            f.kind = Kind::Record;
            f.open = [](void* r) -> void* { return &(static_cast<Owner*>(r)->*member).emplace(); };
            f.element = &recordType<Inner>;
        }
    }
    return f;
}

// The decoder tracks taken and present fields in std::uint32_t masks, with one bit per row index,
// so a table can hold at most 32 rows. The static belongs to each instantiation, so each record
// type gets its own RecordType. That RecordType points at the caller's static array, which lives
// as long as the table does.
template <class R, std::size_t N> const RecordType& table(const Field (&fields)[N]) {
    static_assert(N <= 32, "the seen-field masks hold 32 fields");
    static const RecordType type{fields, static_cast<int>(N)};
    return type;
}

using R = ScanReport;

// Row order sets each field's bit index in the decoder's masks. The names use the members'
// camelCase spelling, which the decoder compares with the output of convertKey.
template <> const RecordType& recordType<R::ScannerInfo>() {
    using T = R::ScannerInfo;
    static const Field fields[] = {
        field<&T::version>("version"),
        field<&T::mode>("mode"),
        field<&T::startedAt>("startedAt"),
        field<&T::finishedAt>("finishedAt"),
        field<&T::durationSeconds>("durationSeconds"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::HostInfo>() {
    using T = R::HostInfo;
    static const Field fields[] = {
        field<&T::macosVersion>("macosVersion"),
        field<&T::linuxVersion>("linuxVersion"),
        field<&T::model>("model"),
        field<&T::user>("user"),
        field<&T::home>("home"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::Access>() {
    using T = R::Access;
    static const Field fields[] = {
        field<&T::fullDiskAccess>("fullDiskAccess"),
        field<&T::permissionErrors>("permissionErrors"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::Disk::Snapshot>() {
    using T = R::Disk::Snapshot;
    static const Field fields[] = {field<&T::date>("date")};
    return table<T>(fields);
}

// Ten rows; localSnapshots is the only list here, and its elements use the Snapshot table.
template <> const RecordType& recordType<R::Disk>() {
    using T = R::Disk;
    static const Field fields[] = {
        field<&T::volume>("volume"),
        field<&T::totalBytes>("totalBytes"),
        field<&T::usedBytes>("usedBytes"),
        field<&T::freeBytes>("freeBytes"),
        field<&T::containerTotalBytes>("containerTotalBytes"),
        field<&T::containerFreeBytes>("containerFreeBytes"),
        field<&T::containerUsedBytes>("containerUsedBytes"),
        field<&T::systemVolumeUsedBytes>("systemVolumeUsedBytes"),
        field<&T::purgeableBytesEstimate>("purgeableBytesEstimate"),
        field<&T::localSnapshots>("localSnapshots"),
    };
    return table<T>(fields);
}

// area is a plain QString and therefore required; an Area object without it, or with a null value,
// fails with a message such as "areas[2].area is missing".
template <> const RecordType& recordType<R::Area>() {
    using T = R::Area;
    static const Field fields[] = {
        field<&T::area>("area"),
        field<&T::path>("path"),
        field<&T::bytes>("bytes"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::SizedPath>() {
    using T = R::SizedPath;
    static const Field fields[] = {field<&T::path>("path"), field<&T::bytes>("bytes")};
    return table<T>(fields);
}

template <> const RecordType& recordType<R::LibraryEntry>() {
    using T = R::LibraryEntry;
    static const Field fields[] = {
        field<&T::path>("path"),
        field<&T::name>("name"),
        field<&T::bytes>("bytes"),
        field<&T::apple>("apple"),
        field<&T::matchedApp>("matchedApp"),
        field<&T::orphanGuess>("orphanGuess"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::Library>() {
    using T = R::Library;
    static const Field fields[] = {
        field<&T::applicationSupport>("applicationSupport"),
        field<&T::containers>("containers"),
        field<&T::groupContainers>("groupContainers"),
        field<&T::caches>("caches"),
    };
    return table<T>(fields);
}

// Thirteen rows; path is the only required one, and every other member may be absent or null.
template <> const RecordType& recordType<R::AppEntry>() {
    using T = R::AppEntry;
    static const Field fields[] = {
        field<&T::name>("name"),
        field<&T::path>("path"),
        field<&T::bundleId>("bundleId"),
        field<&T::version>("version"),
        field<&T::bytes>("bytes"),
        field<&T::lastUsed>("lastUsed"),
        field<&T::lastUsedDaysAgo>("lastUsedDaysAgo"),
        field<&T::appStore>("appStore"),
        field<&T::kind>("kind"),
        field<&T::installation>("installation"),
        field<&T::package>("package"),
        field<&T::packageManager>("packageManager"),
        field<&T::icon>("icon"),
    };
    return table<T>(fields);
}

// Two rows are required, catalogId and path, so a known item lacking either makes the whole decode
// fail.
template <> const RecordType& recordType<R::KnownItem>() {
    using T = R::KnownItem;
    static const Field fields[] = {
        field<&T::catalogId>("catalogId"),
        field<&T::group>("group"),
        field<&T::app>("app"),
        field<&T::kind>("kind"),
        field<&T::risk>("risk"),
        field<&T::action>("action"),
        field<&T::path>("path"),
        field<&T::bytes>("bytes"),
        field<&T::modifiedDaysAgo>("modifiedDaysAgo"),
        field<&T::inside>("inside"),
        field<&T::note>("note"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::AppCache>() {
    using T = R::AppCache;
    static const Field fields[] = {
        field<&T::path>("path"), field<&T::name>("name"),   field<&T::owner>("owner"),
        field<&T::area>("area"), field<&T::bytes>("bytes"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::ProjectArtifacts::Artifact>() {
    using T = R::ProjectArtifacts::Artifact;
    static const Field fields[] = {
        field<&T::type>("type"),
        field<&T::path>("path"),
        field<&T::bytes>("bytes"),
        field<&T::projectModifiedDaysAgo>("projectModifiedDaysAgo"),
    };
    return table<T>(fields);
}

// ProjectArtifacts and LargeFiles share the same three keys (count, bytes, items) but use
// different element tables.
template <> const RecordType& recordType<R::ProjectArtifacts>() {
    using T = R::ProjectArtifacts;
    static const Field fields[] = {
        field<&T::count>("count"),
        field<&T::bytes>("bytes"),
        field<&T::items>("items"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::LargeFiles::LargeFile>() {
    using T = R::LargeFiles::LargeFile;
    static const Field fields[] = {
        field<&T::path>("path"),
        field<&T::bytes>("bytes"),
        field<&T::type>("type"),
        field<&T::modifiedDaysAgo>("modifiedDaysAgo"),
        field<&T::accessedDaysAgo>("accessedDaysAgo"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::LargeFiles>() {
    using T = R::LargeFiles;
    static const Field fields[] = {
        field<&T::count>("count"),
        field<&T::bytes>("bytes"),
        field<&T::items>("items"),
    };
    return table<T>(fields);
}

template <> const RecordType& recordType<R::IOSBackup>() {
    using T = R::IOSBackup;
    static const Field fields[] = {
        field<&T::path>("path"),
        field<&T::deviceName>("deviceName"),
        field<&T::productType>("productType"),
        field<&T::osVersion>("osVersion"),
        field<&T::lastBackup>("lastBackup"),
        field<&T::lastBackupDaysAgo>("lastBackupDaysAgo"),
        field<&T::bytes>("bytes"),
    };
    return table<T>(fields);
}

// The root table has 17 rows, the largest here, still well under the 32-bit mask limit. schema is
// an optional text and is not checked.
template <> const RecordType& recordType<R>() {
    using T = R;
    static const Field fields[] = {
        field<&T::schema>("schema"),
        field<&T::scanner>("scanner"),
        field<&T::host>("host"),
        field<&T::access>("access"),
        field<&T::disk>("disk"),
        field<&T::areas>("areas"),
        field<&T::unattributedBytes>("unattributedBytes"),
        field<&T::topFolders>("topFolders"),
        field<&T::library>("library"),
        field<&T::apps>("apps"),
        field<&T::known>("known"),
        field<&T::bigDirs>("bigDirs"),
        field<&T::appCaches>("appCaches"),
        field<&T::projectArtifacts>("projectArtifacts"),
        field<&T::largeFiles>("largeFiles"),
        field<&T::iosBackups>("iosBackups"),
        field<&T::notes>("notes"),
    };
    return table<T>(fields);
}

} // namespace

// The decoder pushes this table as the first frame when the top-level object opens.
const RecordType& report() {
    return recordType<ScanReport>();
}

} // namespace qm::ScanReportFields
