#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

namespace qm {

using Json = nlohmann::json;

// How deep outside JSON may nest before it is refused.
inline constexpr int kJsonDepthLimit = 512;

// Parses a JSON document of any kind (object, array or scalar). Throws
// qm::Error with a readable message for invalid JSON, an empty text, or
// nesting deeper than `depthLimit`.
Json parseJson(QByteArrayView bytes, int depthLimit = kJsonDepthLimit);

// The value as a signed 64-bit integer: integers, and numbers written with a
// fraction or exponent whose value is whole (1.0, 1e3). Nothing for other
// types, fractions, or values outside the signed 64-bit range.
std::optional<std::int64_t> jsonInteger(const Json& value);

// The value as text when it is a JSON string.
std::optional<QString> jsonString(const Json& value);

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
