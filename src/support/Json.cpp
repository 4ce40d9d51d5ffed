#include "support/Json.h"

#include "support/Error.h"

#include <cmath>

namespace qm {

namespace {
struct TooDeep {};
} // namespace

Json parseJson(QByteArrayView bytes, int depthLimit) {
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    try {
        return Json::parse(begin, end, [depthLimit](int depth, Json::parse_event_t event, Json&) {
            // `depth` counts the containers around the one that starts here.
            const bool opens = event == Json::parse_event_t::object_start ||
                               event == Json::parse_event_t::array_start;
            if (opens && depth >= depthLimit)
                throw TooDeep{};
            return true;
        });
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
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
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
