#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

using Json = nlohmann::json;

// How deep outside JSON may nest before it is refused.
inline constexpr int kJsonDepthLimit = 512;

// How numbers written with a fraction or an exponent are kept in a tree.
enum class JsonNumbers {
    // As doubles, the way they were written: 1.0 stays a double.
    AsWritten,
    // As integers when their exact decimal value is whole and fits in 64 bits
    // (1.0, 1e3, 9007199254740993.0); every other one as a double. For
    // records whose numbers are counts: the decision is made on the text, not
    // on the double it rounds to.
    WholeAsIntegers,
};

// Parses a JSON document of any kind (object, array or scalar). Throws
// qm::Error with a readable message for invalid JSON (a NUL byte anywhere
// included: the parser would stop there and accept what came before), an
// empty text, or nesting deeper than `depthLimit`. Of two members with one
// name the last wins. A byte-order mark before the document is skipped.
Json parseJson(QByteArrayView bytes, JsonNumbers numbers = JsonNumbers::AsWritten,
               int depthLimit = kJsonDepthLimit);

// The value as a signed 64-bit integer; nothing for other types, doubles
// included. Parse with JsonNumbers::WholeAsIntegers to accept whole numbers
// written with a fraction or exponent.
std::optional<std::int64_t> jsonInteger(const Json& value);

// What the exact decimal value of a JSON number's text is: a whole number in
// the signed 64-bit range (with that value), another whole number, or a
// number with a fractional part. `text` is a valid JSON number.
struct ExactNumber {
    enum class Kind { Whole, OutOfRange, Fraction } kind;
    std::int64_t value = 0; // for Whole
};
ExactNumber exactJsonNumber(std::string_view text);

// The parser's failure in a few words of ours, with where it happened: "the
// data ends too early at line 3, column 1". Never the parser's exception id,
// never the text it read (which can be megabytes long).
QString shortJsonMessage(const Json::exception& error);

// The offset of the first NUL byte, or -1.
qsizetype firstNulByte(QByteArrayView bytes);

// The value as text when it is a JSON string.
std::optional<QString> jsonString(const Json& value);

// Through decodeUtf8 (support/Utf8.h): an initial U+FEFF is kept.
QString toQString(const std::string& utf8);
std::string toUtf8(const QString& text);

// Enumeration cases are stored as an object with one key, the case name, whose
// value is an object holding the case's values.
Json keyedCase(const char* name, Json values);

struct KeyedCase {
    std::size_t index; // into the names given to readKeyedCase
    const Json& values;
};

// Reads a stored case: exactly one of `names` must be a key of `json` (other
// keys are not looked at) and its value must be an object. Throws qm::Error
// otherwise; `what` names the value in the message ("A disposal").
KeyedCase readKeyedCase(const Json& json, std::span<const char* const> names, const char* what);

// The value under `key`, which must be there, and the same as a text. Throws
// qm::Error naming the key and `owner` ("“runTool”", "an entry").
const Json& requiredJsonKey(const Json& object, const char* key, const QString& owner);
QString requiredJsonString(const Json& object, const char* key, const QString& owner);

// Pretty-printed (two spaces, keys sorted) or compact JSON bytes.
QByteArray jsonBytes(const Json& value, bool pretty = true);

} // namespace qm
