#pragma once

#include "plan/JSONValue.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace qm {

// Lenient readers of outside JSON (a plan, the scan summary, a server's
// answer): a missing member, or one of another kind, reads as nothing. The
// plan's checks, its builder and the redaction read a document through these
// alone, so they cannot disagree on what a text, a list or a disk size is.

// The text when the value is one (an empty text stays a text), else nothing.
std::optional<QString> textOf(const JSONValue* value);

// The elements of a list; anything else, a missing value included, has none.
const JSONValue::Array& listOrEmpty(const JSONValue* value);

// The text elements of a list, in order; its other elements, and anything
// but a list, give none.
QStringList textElements(const JSONValue* value);

// The largest byte count anything on a disk is taken to hold: 2^50 (1 PiB).
inline constexpr std::int64_t kLargestDiskSize = std::int64_t{1} << 50;

// The value when it is an integer a disk could hold, 0 to kLargestDiskSize;
// a fraction, a negative or larger number, or anything else gives nothing.
std::optional<std::int64_t> diskSize(const JSONValue* value);

} // namespace qm
