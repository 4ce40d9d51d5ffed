#include "scanning/ScanReport.h"

#include "scanning/ScanReportDecoder.h"
#include "support/IsoDate.h"
#include "support/Json.h"

namespace qm {

ScanReport ScanReport::decode(QByteArrayView bytes) {
    if (bytes.size() > kMaxBytes)
        ScanReportDecoder::fail(
            QStringLiteral("the file is larger than %1 MB").arg(kMaxBytes / (1024 * 1024)));
    // The parser takes a NUL byte for the end of the input and would accept
    // what came before it; a raw NUL never stands in valid JSON.
    if (const qsizetype nul = firstNulByte(bytes); nul >= 0)
        ScanReportDecoder::invalidJson(QStringLiteral("a NUL byte at offset %1").arg(nul));
    // A byte-order mark before the document is skipped by the parser and
    // accepted on purpose: editors add one.
    return ScanReportDecoder::decode(bytes);
}

std::optional<QDateTime> ScanReport::scanDate() const {
    if (!scanner || !scanner->startedAt)
        return std::nullopt;
    return parseIsoDate(*scanner->startedAt);
}

} // namespace qm
