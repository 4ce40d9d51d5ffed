#include "support/Json.h"

#include "support/Error.h"

#include <cmath>

namespace qm {

namespace {

struct TooDeep {};

// Builds the document like the library's own parser but counts how deep the
// containers nest. The library's callback parser would do the same at a cost
// that grows with the square of a container's size.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    DepthLimitedBuilder(Json& result, int limit)
        : json_sax_dom_parser(result, true), limit_(limit) {}

    bool start_object(std::size_t size) {
        enter();
        return json_sax_dom_parser::start_object(size);
    }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t size) {
        enter();
        return json_sax_dom_parser::start_array(size);
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    void enter() {
        if (++depth_ > limit_)
            throw TooDeep{};
    }
    int limit_;
    int depth_ = 0;
};

} // namespace

Json parseJson(QByteArrayView bytes, int depthLimit) {
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    try {
        Json result;
        DepthLimitedBuilder builder(result, depthLimit);
        Json::sax_parse(begin, end, &builder);
        return result;
    } catch (const TooDeep&) {
        throw Error(QStringLiteral("The data is nested too deeply to read."));
    } catch (const Json::exception& e) {
        throw Error(
            QStringLiteral("The data isn't valid JSON (%1).").arg(QString::fromUtf8(e.what())));
    }
}

std::optional<std::int64_t> jsonInteger(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // 2^63 is exactly representable; every whole double below it fits.
        // -2^63 itself is refused: a literal just below it (too large for the
        // integer parser) rounds to it, and a whole value written with a
        // fraction or exponent that far out is absurd anyway.
        if (!std::isfinite(d) || std::trunc(d) != d || d <= -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> jsonString(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return toQString(value.get_ref<const std::string&>());
}

Json keyedCase(const char* name, Json values) {
    Json object = Json::object();
    object[name] = std::move(values);
    return object;
}

KeyedCase readKeyedCase(const Json& json, std::span<const char* const> names, const char* what) {
    if (!json.is_object())
        throw Error(QStringLiteral("%1 isn't an object.").arg(QLatin1String(what)));
    std::size_t found = 0;
    int count = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (json.contains(names[i])) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        throw Error(QStringLiteral("Invalid number of keys found, expected one."));
    const Json& values = json.at(names[found]);
    if (!values.is_object())
        throw Error(QStringLiteral("The value of \u201c%1\u201d isn't an object.")
                        .arg(QLatin1String(names[found])));
    return {found, values};
}

const Json& requiredJsonKey(const Json& object, const char* key, const QString& owner) {
    const auto found = object.find(key);
    if (found == object.end())
        throw Error(QStringLiteral("The value \u201c%1\u201d of %2 is missing.")
                        .arg(QLatin1String(key), owner));
    return *found;
}

QString requiredJsonString(const Json& object, const char* key, const QString& owner) {
    std::optional<QString> text = jsonString(requiredJsonKey(object, key, owner));
    if (!text)
        throw Error(QStringLiteral("The value \u201c%1\u201d of %2 isn't a text.")
                        .arg(QLatin1String(key), owner));
    return *text;
}

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray jsonBytes(const Json& value, bool pretty) {
    const std::string text =
        value.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qm
