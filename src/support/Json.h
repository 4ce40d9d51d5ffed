#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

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

// Pretty-printed (two spaces, keys sorted) or compact JSON bytes.
QByteArray jsonBytes(const Json& value, bool pretty = true);

} // namespace qm
