/*
 * Converts between JSONValue and the library's Json type and gives JSONValue its accessors,
 * traversals and equality. fromJson and toJson recurse kind by kind; allStrings walks the tree
 * with an explicit stack, while mapStrings and restoringPlaceholders rebuild it recursively.
 * Equality compares texts and object keys by canonical form through canonicallyEqual and
 * canonicalText, so texts spelled differently but canonically equal count as the same.
 */
#include "plan/JSONValue.h"

#include "plan/Placeholders.h"
#include "support/CanonicalText.h"

namespace qm {

JSONValue JSONValue::parse(QByteArrayView bytes) {
    return fromJson(parseJson(bytes));
}

JSONValue JSONValue::fromJson(const Json& json) {
    switch (json.type()) {
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return json.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        // The parser keeps every non-negative integer unsigned.
        const auto value = json.get<std::uint64_t>();
        // 2^63 and above cannot be an Int, so such a number becomes a Double; 5 stays Int 5.
        if (value > static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<double>(value);
        return static_cast<std::int64_t>(value);
    }
    case Json::value_t::number_float:
        return json.get<double>();
    case Json::value_t::string:
        return toQString(json.get_ref<const std::string&>());
    case Json::value_t::array: {
        Array array;
        array.reserve(json.size());
        for (const Json& element : json)
            array.push_back(fromJson(element));
        return array;
    }
    case Json::value_t::object: {
        Object object;
        // Should two keys convert to the same text, the later one replaces the earlier.
        for (const auto& [key, value] : json.items())
            object.insert_or_assign(toQString(key), fromJson(value));
        return object;
    }
    default:
        // JSON null, and any other kind the library may hold, reads as Null.
        return {};
    }
}

Json JSONValue::toJson() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(value_);
    case Kind::Int:
        return std::get<std::int64_t>(value_);
    case Kind::Double:
        return std::get<double>(value_);
    case Kind::String:
        return toUtf8(std::get<QString>(value_));
    case Kind::Array: {
        Json array = Json::array();
        for (const JSONValue& element : std::get<Array>(value_))
            array.push_back(element.toJson());
        return array;
    }
    case Kind::Object: {
        Json object = Json::object();
        for (const auto& [key, value] : std::get<Object>(value_))
            object[toUtf8(key)] = value.toJson();
        return object;
    }
    case Kind::Null:
        // Null leaves the switch and becomes JSON null below.
        break;
    }
    return nullptr;
}

QByteArray JSONValue::compactText() const {
    return jsonBytes(toJson(), false);
}

const JSONValue* JSONValue::find(QStringView key) const {
    const Object* object = objectValue();
    if (!object)
        return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &found->second;
}

std::optional<bool> JSONValue::boolValue() const {
    if (const bool* value = std::get_if<bool>(&value_))
        return *value;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::intValue() const {
    if (const std::int64_t* value = std::get_if<std::int64_t>(&value_))
        return *value;
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const {
    if (const double* value = std::get_if<double>(&value_))
        return *value;
    return std::nullopt;
}

bool JSONValue::isTruthy() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(value_);
    case Kind::Int:
        return std::get<std::int64_t>(value_) != 0;
    case Kind::Double:
        // -0.0 == 0 holds; a NaN compares unequal, so it counts as true.
        return std::get<double>(value_) != 0;
    case Kind::String:
        return !std::get<QString>(value_).isEmpty();
    case Kind::Array:
        return !std::get<Array>(value_).empty();
    case Kind::Object:
        return !std::get<Object>(value_).empty();
    case Kind::Null:
        break;
    }
    return false;
}

QSet<QString> JSONValue::allStrings() const {
    // A stack instead of recursion: the scan summary can be large and deep.
    QSet<QString> strings;
    // Visiting order differs from document order, which does not matter for a set.
    std::vector<const JSONValue*> stack{this};
    while (!stack.empty()) {
        const JSONValue* value = stack.back();
        stack.pop_back();
        if (const QString* text = value->stringValue()) {
            strings.insert(*text);
        } else if (const Array* array = value->arrayValue()) {
            for (const JSONValue& element : *array)
                stack.push_back(&element);
        } else if (const Object* object = value->objectValue()) {
            for (const auto& entry : *object)
                stack.push_back(&entry.second);
        }
    }
    return strings;
}

JSONValue JSONValue::mapStrings(const std::function<QString(const QString&)>& transform) const {
    // Recurses once per level; scalars other than text come back as copies.
    if (const QString* text = stringValue())
        return transform(*text);
    if (const Array* array = arrayValue()) {
        Array mapped;
        mapped.reserve(array->size());
        for (const JSONValue& element : *array)
            mapped.push_back(element.mapStrings(transform));
        return mapped;
    }
    if (const Object* object = objectValue()) {
        Object mapped;
        for (const auto& [key, value] : *object)
            mapped.emplace_hint(mapped.end(), key, value.mapStrings(transform));
        return mapped;
    }
    return *this;
}

JSONValue JSONValue::restoringPlaceholders(const Placeholders& placeholders) const {
    return mapStrings([&](const QString& text) { return placeholders.restore(text); });
}

namespace {

const JSONValue* findKey(const JSONValue::Object& object, const QString& key) {
    // Exact lookup first; the linear scan through canonicalText runs only when no key matches as
    // spelled.
    const auto exact = object.find(key);
    if (exact != object.end())
        return &exact->second;
    // Keys spelled differently but canonically equal still name one member.
    const QString canonical = canonicalText(key);
    for (const auto& [other, value] : object) {
        if (canonicalText(other) == canonical)
            return &value;
    }
    return nullptr;
}

} // namespace

bool operator==(const JSONValue& a, const JSONValue& b) {
    // Kinds must match first, so Int 1 and Double 1.0 differ.
    if (a.kind() != b.kind())
        return false;
    using Kind = JSONValue::Kind;
    switch (a.kind()) {
    case Kind::Bool:
        return *a.boolValue() == *b.boolValue();
    case Kind::Int:
        return *a.intValue() == *b.intValue();
    case Kind::Double:
        // Plain double comparison: 0.0 equals -0.0, and a NaN equals nothing, itself included.
        return *a.doubleValue() == *b.doubleValue();
    case Kind::String:
        return canonicallyEqual(*a.stringValue(), *b.stringValue());
    case Kind::Array:
        // Vector equality compares sizes, then elements in order through this same operator.
        return *a.arrayValue() == *b.arrayValue();
    case Kind::Object: {
        const JSONValue::Object& left = *a.objectValue();
        const JSONValue::Object& right = *b.objectValue();
        // Equal sizes, then every left key must find a member on the right, matched canonically
        // through findKey, with an equal value.
        if (left.size() != right.size())
            return false;
        for (const auto& [key, value] : left) {
            const JSONValue* other = findKey(right, key);
            if (!other || !(value == *other))
                return false;
        }
        return true;
    }
    case Kind::Null:
        // Two nulls are always equal.
        return true;
    }
    return false;
}

} // namespace qm
