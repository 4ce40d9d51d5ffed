#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

// The scan report's field tables: for every record of the report, its
// fields' names (the form keys are converted to), kinds, whether they are
// required, and how a value is stored into the record. The decoder walks
// them instead of a document tree.

namespace qm::ScanReportFields {

enum class Kind : std::uint8_t { Text, Integer, Boolean, Record, RecordList, TextList };

struct RecordType;

// One field of a record.
struct Field {
    std::string_view name; // the field name keys are converted to
    Kind kind = Kind::Text;
    bool required = false;
    void (*setText)(void* record, QString&& value) = nullptr;
    void (*setInteger)(void* record, std::int64_t value) = nullptr;
    void (*setBoolean)(void* record, bool value) = nullptr;
    // Record: creates the nested record; lists: creates the empty list.
    void* (*open)(void* record) = nullptr;
    // RecordList: appends an element to the list `open` returned.
    void* (*append)(void* list) = nullptr;
    const RecordType& (*element)() = nullptr;
    // Makes the field absent again, for a later member with the same name.
    void (*reset)(void* record) = nullptr;
};

// The fields of one kind of record.
struct RecordType {
    const Field* fields;
    int count;
};

// The table of the report itself; nested records' tables are reached
// through their fields' `element`.
const RecordType& report();

} // namespace qm::ScanReportFields
