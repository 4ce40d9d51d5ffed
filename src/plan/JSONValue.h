#pragma once

#include "support/Json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringView>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace qm {

class Placeholders;

// A JSON document whose shape is only known at run time (the scan summary
// that is sent, the plan server's answers, a plan). A plain value: copies are
// independent. Integers and fractions stay apart: "1" is an Int, "1.0" a
// Double, and the two are never equal.
class JSONValue {
public:
    enum class Kind { Bool, Int, Double, String, Array, Object, Null };
    using Array = std::vector<JSONValue>;
    // Key order carries no meaning; printing sorts the keys.
    using Object = std::map<QString, JSONValue, std::less<>>;

    JSONValue() = default; // null
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : value_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && (std::is_signed_v<T> || sizeof(T) < 8)) JSONValue(T value)
        : value_(static_cast<std::int64_t>(value)) {}
    JSONValue(double value) : value_(value) {}
    JSONValue(QString value) : value_(std::move(value)) {}
    // Without it a literal would turn into a boolean.
    JSONValue(const char* utf8) : value_(QString::fromUtf8(utf8)) {}
    JSONValue(Array value) : value_(std::move(value)) {}
    JSONValue(Object value) : value_(std::move(value)) {}

    // Parses any JSON document, a bare scalar included. Throws qm::Error.
    static JSONValue parse(QByteArrayView bytes);
    // A number above the signed 64-bit range becomes a Double, never a wrapped Int.
    static JSONValue fromJson(const Json& json);
    Json toJson() const;
    // Compact, keys sorted at every depth, "/" not escaped.
    QByteArray compactText() const;

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // The value under `key` of an object; null pointer for a missing key and
    // for every other kind (a key holding JSON null is there: a Null value).
    const JSONValue* find(QStringView key) const;

    // The payload when the value is of that kind, else nothing (a null pointer
    // for the ones given by reference).
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> intValue() const;
    std::optional<double> doubleValue() const;
    const QString* stringValue() const { return std::get_if<QString>(&value_); }
    const Array* arrayValue() const { return std::get_if<Array>(&value_); }
    const Object* objectValue() const { return std::get_if<Object>(&value_); }

    // True, a non-zero number (NaN counts), a non-empty text, list or object.
    bool isTruthy() const;

    // Every text value at any depth; object keys are not values.
    QSet<QString> allStrings() const;

    // The same tree with `transform` applied to every text value; keys stay.
    JSONValue mapStrings(const std::function<QString(const QString&)>& transform) const;

    // The same tree with every placeholder in its texts put back.
    JSONValue restoringPlaceholders(const Placeholders& placeholders) const;

    // Texts by canonical equivalence, numbers by value (an Int never equals a
    // Double), objects regardless of key order.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    std::variant<bool, std::int64_t, double, QString, Array, Object, std::monostate> value_ =
        std::monostate{};
};

} // namespace qm
