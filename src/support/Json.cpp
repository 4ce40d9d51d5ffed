/*
 * Reads JSON bytes into nlohmann trees and takes typed values back out, turning every parser
 * failure into a qm::Error with a short message. parseJson refuses any NUL byte first, then drives
 * the library's SAX parser through DepthLimitedBuilder. That builder makes the tree as the
 * library's own DOM builder does, but it counts how deeply containers nest and, when asked, stores
 * whole decimals as integers by asking exactJsonNumber about the number's text. The readers either
 * give nothing or throw for a value of the wrong type. keyedCase writes the one-key object form
 * that readKeyedCase reads back.
 */
#include "support/Json.h"

#include "support/Error.h"
#include "support/Utf8.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Thrown by enter() through the library's parser and caught only in parseJson, which replaces it
// with a fixed message, so it carries no data.
struct TooDeep {};

// Builds the document like the library's own parser but counts how deep the
// containers nest. The library's callback parser would do the same at a cost
// that grows with the square of a container's size.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // The `true` lets the base builder throw Json::exception on a syntax error; parseJson catches
    // that exception and rewrites its message.
    DepthLimitedBuilder(Json& result, int limit, JsonNumbers numbers)
        : json_sax_dom_parser(result, true), limit_(limit), numbers_(numbers) {}

    // The library calls this for every number written with a fraction or an exponent. Under
    // WholeAsIntegers the text decides, not the rounded double: "1e3" is stored as the integer
    // 1000, while "1.5" (Fraction) and "1e30" (OutOfRange) fall through and are stored as doubles.
    bool number_float(double value, const std::string& text) {
        if (numbers_ == JsonNumbers::WholeAsIntegers) {
            const ExactNumber exact = exactJsonNumber(text);
            if (exact.kind == ExactNumber::Kind::Whole)
                return json_sax_dom_parser::number_integer(exact.value);
        }
        return json_sax_dom_parser::number_float(value, text);
    }

    // The depth is counted before the base builder opens the container, so the container that goes
    // too deep is never started. With the limit at 512, 512 nested arrays are read and the 513th
    // throws.
    bool start_object(std::size_t size) {
        enter();
        return json_sax_dom_parser::start_object(size);
    }
    bool end_object() {
        // Each end undoes one enter(), so depth_ is the number of containers still open and
        // returns to 0 after a complete document.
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
    JsonNumbers numbers_;
};

// ASCII digits only, which is all the JSON number grammar allows.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The result is an offset from the start of the view: "ab\0c" gives 2.
qsizetype firstNulByte(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return -1; // memchr takes no null pointer, even for no bytes
    const void* nul = std::memchr(bytes.data(), 0, static_cast<std::size_t>(bytes.size()));
    return nul ? static_cast<const char*>(nul) - bytes.data() : -1;
}

QString shortJsonMessage(const Json::exception& error) {
    // The parser's own text carries its exception id and quotes what it
    // read, which can be megabytes long: only the place and a short reason
    // are kept.
    const std::string_view what(error.what());
    QString reason = QStringLiteral("unexpected data");
    const auto says = [&](std::string_view words) {
        return what.find(words) != std::string_view::npos;
    };
    if (says("empty input"))
        reason = QStringLiteral("no data");
    else if (says("unexpected end of input"))
        reason = QStringLiteral("the data ends too early");
    else if (says("UTF-8") || says("surrogate"))
        reason = QStringLiteral("text that isn't UTF-8");
    else if (says("invalid string"))
        reason = QStringLiteral("a malformed text");
    else if (says("invalid number"))
        reason = QStringLiteral("a malformed number");
    else if (says("invalid literal"))
        reason = QStringLiteral("an unknown word");
    const std::size_t at = what.find("at line ");
    if (at == std::string_view::npos)
        return reason;
    std::size_t end = what.find(':', at);
    // A position missing its colon, or longer than 40 characters, is left out and only the reason
    // is returned.
    if (end == std::string_view::npos || end - at > 40)
        return reason;
    return reason + QLatin1Char(' ') +
           QString::fromLatin1(what.data() + at, static_cast<qsizetype>(end - at));
}

// The NUL check runs before parsing because the parser would otherwise stop at the NUL and accept
// the bytes before it. An empty view reaches the parser as an empty range and is refused like any
// other invalid input.
Json parseJson(QByteArrayView bytes, JsonNumbers numbers, int depthLimit) {
    // The parser takes a NUL byte for the end of the input.
    if (const qsizetype nul = firstNulByte(bytes); nul >= 0)
        throw Error(
            QStringLiteral("The data isn't valid JSON (a NUL byte at offset %1).").arg(nul));
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    try {
        // The builder holds a reference to result, so both live inside the try block, and the tree
        // is returned only when sax_parse completes without throwing.
        Json result;
        DepthLimitedBuilder builder(result, depthLimit, numbers);
        Json::sax_parse(begin, end, &builder);
        return result;
    } catch (const TooDeep&) {
        throw Error(QStringLiteral("The data is nested too deeply to read."));
    } catch (const Json::exception& e) {
        throw Error(QStringLiteral("The data isn't valid JSON (%1).").arg(shortJsonMessage(e)));
    }
}

// Non-negative integers are stored as number_unsigned, so a value above INT64_MAX, such as
// 9223372036854775808, gives nothing rather than wrapping to a negative number.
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
    default:
        // A double no longer knows what was written: 1.0000000000000000001
        // and 9007199254740993.0 both round to other whole numbers.
        return std::nullopt;
    }
}

// Reduces the text to a string of digits and a power of ten, with no floating point. Tracing
// "12.50e1": the digits are "1250" and the exponent is -2 + 1 = -1. Moving the one trailing zero
// into the exponent makes it 0, and the digits become "125", so the result is Whole 125.
ExactNumber exactJsonNumber(std::string_view text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // The significant digits, and the power of ten they are multiplied by.
    std::string digits;
    std::int64_t exponent = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        digits += text[i];
    if (i < text.size() && text[i] == '.') {
        // Each digit after the point lowers the power of ten by one: "0.25" gives the digits "025"
        // and an exponent of -2.
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            digits += text[i];
            --exponent;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negativeExponent = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        // Far beyond any 64-bit value, and far from overflowing the sum below.
        constexpr std::int64_t kCap = 1'000'000'000'000;
        std::int64_t written = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            written = std::min(kCap, written * 10 + (text[i] - '0'));
        exponent += negativeExponent ? -written : written;
    }

    // Digits that are all zeros give 0 whatever the sign or exponent: "-0.000" and "0e-5" are both
    // Whole 0, and there is no negative zero.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return {ExactNumber::Kind::Whole, 0};
    std::size_t last = digits.find_last_not_of('0');
    // Trailing zeros move into the exponent and leading zeros are dropped, so "00700" becomes the
    // digits "7" with an exponent raised by 2.
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits = digits.substr(first, last - first + 1);
    // The last significant digit is not 0, so any negative power leaves a
    // fraction.
    if (exponent < 0)
        return {ExactNumber::Kind::Fraction};
    // Nineteen or fewer significant digits, counting the zeros the exponent adds, stay below 10^19
    // and so fit in a uint64. "1e19" needs 20 and is out of range. "9.3e18" passes this check and
    // is refused by the comparison with kMax further down.
    if (static_cast<std::int64_t>(digits.size()) + exponent > 19)
        return {ExactNumber::Kind::OutOfRange};
    std::uint64_t magnitude = 0; // at most 19 digits: fits
    for (const char c : digits)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    for (std::int64_t k = 0; k < exponent; ++k)
        magnitude *= 10;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        // The negative side reaches one further: "-9223372036854775808" has a magnitude of 2^63.
        // Negating it in unsigned arithmetic and converting the result gives INT64_MIN.
        if (magnitude > kMax + 1)
            return {ExactNumber::Kind::OutOfRange};
        return {ExactNumber::Kind::Whole, static_cast<std::int64_t>(0 - magnitude)};
    }
    if (magnitude > kMax)
        return {ExactNumber::Kind::OutOfRange};
    return {ExactNumber::Kind::Whole, static_cast<std::int64_t>(magnitude)};
}

std::optional<QString> jsonString(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return toQString(value.get_ref<const std::string&>());
}

// keyedCase("Move", values) gives {"Move": values}. The values are not checked here, but
// readKeyedCase refuses them unless they form an object.
Json keyedCase(const char* name, Json values) {
    Json object = Json::object();
    object[name] = std::move(values);
    return object;
}

// Exactly one of the names must be present. If none is present, or more than one is, the call
// throws, and a name listed twice counts twice. The returned values refer into json, so json must
// outlive the KeyedCase.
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

// The reference points into object, so it is valid only as long as object is not changed.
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
    return decodeUtf8(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The indent is 2 spaces when pretty and -1 for one compact line. Non-ASCII characters are written
// as UTF-8 rather than escaped, and invalid UTF-8 inside strings is replaced instead of making
// dump throw.
QByteArray jsonBytes(const Json& value, bool pretty) {
    const std::string text =
        value.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qm
