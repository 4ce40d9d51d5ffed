/*
 * Maps the scan report's JSON keys onto field names and back: convertKey turns snake_case into the
 * field-name form, handling a pure-ASCII middle byte by byte and any other through Qt's Unicode
 * case mapping, while snakeKey turns each capital of a field name into "_" and its lower case.
 */
#include "scanning/ScanReportKeys.h"

#include "support/Utf8.h"

#include <QStringList>
#include <algorithm>

namespace qm::ScanReportKeys {

namespace {

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace

// Example: "__scan_root_" gives first 2, last 10 and middle "scan_root", so the result is "__" +
// "scan" + "Root" + "_" = "__scanRoot_". A key of underscores only comes back as it is.
std::string_view convertKey(std::string_view key, std::string& buffer) {
    const std::size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos)
        return key;
    const std::size_t last = key.find_last_not_of('_');
    const std::string_view middle = key.substr(first, last - first + 1);
    // With no inner "_", the key keeps its own case and is returned as it is.
    if (middle.find('_') == std::string_view::npos)
        return key;

    // assign replaces whatever the buffer held, so a view returned by an earlier call into it no
    // longer holds.
    buffer.assign(key.substr(0, first));
    if (isAscii(middle)) {
        bool firstPiece = true;
        std::size_t pos = 0;
        while (pos < middle.size()) {
            const std::size_t end = std::min(middle.find('_', pos), middle.size());
            // Consecutive underscores make an empty piece; it is skipped and does not count as the
            // first piece.
            if (end > pos) {
                for (std::size_t i = pos; i < end; ++i) {
                    const char c = middle[i];
                    buffer += (!firstPiece && i == pos) ? asciiUpper(c) : asciiLower(c);
                }
                firstPiece = false;
            }
            pos = end + 1;
        }
    } else {
        // Full Unicode case mapping, as the key's own text may need it.
        const QStringList pieces =
            decodeUtf8(QByteArrayView(middle.data(), static_cast<qsizetype>(middle.size())))
                .split(QLatin1Char('_'), Qt::SkipEmptyParts);
        QString joined;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QString& piece = pieces[i];
            if (i == 0) {
                joined += piece.toLower();
                continue;
            }
            // A piece that opens with a surrogate pair upper-cases both halves together, so the
            // whole character is mapped.
            const qsizetype head = piece.front().isHighSurrogate() && piece.size() > 1 ? 2 : 1;
            joined += piece.left(head).toUpper() + piece.mid(head).toLower();
        }
        buffer += joined.toStdString();
    }
    buffer.append(key.substr(last + 1));
    return buffer;
}

QString snakeKey(std::string_view name) {
    QString key;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            key += QLatin1Char('_');
            key += QLatin1Char(asciiLower(c));
        } else {
            key += QLatin1Char(c);
        }
    }
    return key;
}

} // namespace qm::ScanReportKeys
