#pragma once

#include <QString>
#include <string>
#include <string_view>

// How the scan report's JSON keys meet its field names.

namespace qm::ScanReportKeys {

// snake_case to the field-name form: the part between leading and trailing
// underscores is split at "_" (empty pieces dropped); the first piece is
// lowered, the others get an upper-case first letter and a lower-case rest.
// A key whose middle has no "_" stays as it is, so camelCase keys match too.
// The result views `key` or `buffer`, which it may overwrite.
std::string_view convertKey(std::string_view key, std::string& buffer);

// The JSON key a field is written with, for messages about missing fields.
QString snakeKey(std::string_view name);

} // namespace qm::ScanReportKeys
