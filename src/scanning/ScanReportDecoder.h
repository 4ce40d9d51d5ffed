#pragma once

#include "scanning/ScanReport.h"

#include <QByteArrayView>
#include <QString>

// Reads a scan report straight from the parser's events instead of through a
// document tree: a report can be tens of megabytes, and the tree alone would
// cost more than the whole decode.

namespace qm::ScanReportDecoder {

// The report in `bytes`, which hold no NUL byte. Throws qm::Error with the
// message of fail() or invalidJson(); there is no partial result.
ScanReport decode(QByteArrayView bytes);

// Throw the error of a report that doesn't read: "The scan report can't be
// read: <what>." for a report of the wrong shape, "The scan report isn't
// valid JSON (<what>)." for text that isn't JSON.
[[noreturn]] void fail(const QString& what);
[[noreturn]] void invalidJson(const QString& what);

} // namespace qm::ScanReportDecoder
