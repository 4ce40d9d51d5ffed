#include "scanning/ScanReportDecoder.h"

#include "scanning/ScanReportFields.h"
#include "scanning/ScanReportKeys.h"
#include "support/EnglishLocale.h"
#include "support/Error.h"
#include "support/Json.h"
#include "support/Utf8.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ScanReportDecoder {

namespace {

using ScanReportFields::Field;
using ScanReportFields::Kind;
using ScanReportFields::RecordType;
using ScanReportKeys::convertKey;
using ScanReportKeys::snakeKey;

QString expectation(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("should be text");
    case Kind::Integer:
        return QStringLiteral("should be a whole number");
    case Kind::Boolean:
        return QStringLiteral("should be true or false");
    case Kind::Record:
        return QStringLiteral("should be an object");
    case Kind::RecordList:
    case Kind::TextList:
        return QStringLiteral("should be a list");
    }
    return {};
}

// A number as written, for a message; a huge one (a file can hold millions
// of digits) is described instead of quoted.
QString numberForMessage(const std::string& text) {
    constexpr std::size_t kLongest = 32;
    if (text.size() <= kLongest)
        return QString::fromStdString(text);
    return QStringLiteral("a number %1 characters long").arg(text.size());
}

// ---- Numbers too large for a double ----------------------------------------

// The parser's error id for a number that overflows a double.
constexpr int kNumberOverflow = 406;
struct NumberOverflow {};

// A finite stand-in of the same length for a number too large for a double
// ("1e400" becomes "1E308"), so offsets stay the same. Like the number it
// stands for, it is whole and outside the 64-bit range; the decoder takes the
// written text back for its messages.
std::string standIn(std::size_t length, bool negative) {
    std::string text = negative ? "-1E" : "1E";
    text.append(length - text.size() - 3, '0');
    return text + "308";
}

bool isStandIn(const std::string& raw) {
    const bool negative = !raw.empty() && raw[0] == '-';
    return raw.size() >= (negative ? 6u : 5u) && raw == standIn(raw.size(), negative);
}

// The C locale, for reading JSON numbers: strtod takes the decimal point of
// the process's locale, which Qt sets from the user's, and many write ",".
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Replaces every number outside strings that overflows a double by its
// stand-in, and returns the numbers as written.
std::vector<std::string> replaceOverflowingNumbers(std::string& text) {
    std::vector<std::string> written;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        std::size_t end = i;
        while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != 0)
            ++end;
        const std::string number = text.substr(i, end - i);
        const double value = strtod_l(number.c_str(), nullptr, cLocale());
        const bool negative = c == '-';
        if (std::isinf(value) && number.size() >= (negative ? 6u : 5u)) {
            written.push_back(number);
            text.replace(i, number.size(), standIn(number.size(), negative));
        }
        i = end - 1;
    }
    return written;
}

// The parser's event handler: one frame per record or list being filled;
// values under unknown keys are skipped by counting depth. Every failure
// throws, so no partial report gets out.
class Decoder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    ScanReport report;

    bool null() {
        if (skipping())
            return true;
        Frame& top = topFrame(QStringLiteral("null"));
        switch (top.kind) {
        case Frame::Record:
            // A null field is absent; the required check at the end of the
            // object reports required ones.
            return true;
        case Frame::RecordList:
        case Frame::TextList:
            top.index = top.count++;
            wrongType(QStringLiteral("null"));
        }
        return true;
    }

    bool boolean(bool value) {
        if (skipping())
            return true;
        const QString got = value ? QStringLiteral("true") : QStringLiteral("false");
        Frame& top = topFrame(got);
        const Field* f = expectScalar(top, Kind::Boolean, got);
        if (f) {
            markPresent(top);
            f->setBoolean(top.target, value);
        }
        return true;
    }

    bool number_integer(number_integer_t value) {
        if (skipping())
            return true;
        takeInteger(value, [&] { return QString::number(value); });
        return true;
    }

    bool number_unsigned(number_unsigned_t value) {
        if (skipping())
            return true;
        if (value > static_cast<number_unsigned_t>(INT64_MAX))
            takeInteger(
                std::nullopt, [&] { return QString::number(value); }, true);
        else
            takeInteger(static_cast<std::int64_t>(value), [&] { return QString::number(value); });
        return true;
    }

    bool number_float(number_float_t value, const string_t& raw) {
        if (skipping())
            return true;
        (void)value; // the double may differ from what was written
        const std::string& text = writtenNumber(raw);
        const auto got = [&] { return numberForMessage(text); };
        // Integer literals too large for 64 bits land here as well.
        const ExactNumber exact = exactJsonNumber(text);
        switch (exact.kind) {
        case ExactNumber::Kind::Whole:
            takeInteger(exact.value, got);
            break;
        case ExactNumber::Kind::OutOfRange:
            takeInteger(std::nullopt, got, true);
            break;
        case ExactNumber::Kind::Fraction:
            takeInteger(std::nullopt, got);
            break;
        }
        return true;
    }

    bool string(string_t& value) {
        if (skipping())
            return true;
        Frame& top = topFrame(QStringLiteral("text"));
        if (top.kind == Frame::TextList) {
            top.index = top.count++;
            checkLength(top);
            static_cast<std::vector<QString>*>(top.target)->push_back(toQString(value));
            return true;
        }
        const Field* f = expectScalar(top, Kind::Text, QStringLiteral("text"));
        if (f) {
            markPresent(top);
            f->setText(top.target, toQString(value));
        }
        return true;
    }

    bool binary(binary_t&) { return true; }

    bool start_object(std::size_t) {
        if (skipping()) {
            enterSkipped();
            return true;
        }
        if (frames_.empty()) {
            if (started_)
                fail(QStringLiteral("the file holds more than one value"));
            started_ = true;
            push(Frame::Record, &ScanReportFields::report(), &report);
            return true;
        }
        Frame& top = frames_.back();
        switch (top.kind) {
        case Frame::Record: {
            if (top.field < 0) {
                enterSkipped();
                return true;
            }
            const Field& f = top.type->fields[top.field];
            if (f.kind != Kind::Record)
                wrongType(QStringLiteral("an object"));
            markPresent(top);
            push(Frame::Record, &f.element(), f.open(top.target));
            return true;
        }
        case Frame::RecordList: {
            top.index = top.count++;
            checkLength(top);
            void* element = top.listField->append(top.target);
            push(Frame::Record, &top.listField->element(), element);
            return true;
        }
        case Frame::TextList:
            top.index = top.count++;
            wrongType(QStringLiteral("an object"));
        }
        return true;
    }

    bool start_array(std::size_t) {
        if (skipping()) {
            enterSkipped();
            return true;
        }
        Frame& top = topFrame(QStringLiteral("a list"));
        switch (top.kind) {
        case Frame::Record: {
            if (top.field < 0) {
                enterSkipped();
                return true;
            }
            const Field& f = top.type->fields[top.field];
            if (f.kind != Kind::RecordList && f.kind != Kind::TextList)
                wrongType(QStringLiteral("a list"));
            markPresent(top);
            Frame& list = push(f.kind == Kind::TextList ? Frame::TextList : Frame::RecordList,
                               nullptr, f.open(top.target));
            list.listField = &f;
            return true;
        }
        case Frame::RecordList:
        case Frame::TextList:
            top.index = top.count++;
            wrongType(QStringLiteral("a list"));
        }
        return true;
    }

    bool key(string_t& key) {
        if (skipping())
            return true;
        Frame& top = frames_.back();
        top.field = -1;
        const std::string_view name = convertKey(key, keyBuffer_);
        for (int i = 0; i < top.type->count; ++i) {
            if (top.type->fields[i].name != name)
                continue;
            // Of two keys that convert to the same field the last one counts,
            // as in every other reader of outside JSON: the earlier value is
            // dropped, so a later null leaves the field absent.
            const std::uint32_t bit = 1u << i;
            if ((top.taken & bit) != 0) {
                top.type->fields[i].reset(top.target);
                top.present &= ~bit;
            }
            top.taken |= bit;
            top.field = i;
            top.key = key;
            break;
        }
        return true;
    }

    bool end_object() {
        if (skipping()) {
            --skipDepth_;
            return true;
        }
        const Frame& top = frames_.back();
        for (int i = 0; i < top.type->count; ++i) {
            const Field& f = top.type->fields[i];
            if (!f.required || (top.present & (1u << i)) != 0)
                continue;
            const bool wasNull = (top.taken & (1u << i)) != 0;
            fail(QStringLiteral("%1 is missing%2")
                     .arg(path(frames_.size() - 1, snakeKey(f.name)),
                          wasNull ? QStringLiteral(" (it is null)") : QString()));
        }
        frames_.pop_back();
        return true;
    }

    bool end_array() {
        if (skipping()) {
            --skipDepth_;
            return true;
        }
        frames_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
        if (e.id == kNumberOverflow)
            throw NumberOverflow{};
        invalidJson(shortJsonMessage(e));
    }

    // Numbers too large for a double, as written, in document order: the
    // parser refuses them, so they are handed to it as a stand-in (see
    // decode) and their own text is taken back here.
    std::vector<std::string> overflowed;

private:
    struct Frame {
        enum Kind { Record, RecordList, TextList } kind = Record;
        const RecordType* type = nullptr; // Record
        const Field* listField = nullptr; // lists: the field that holds the list
        void* target = nullptr;           // the record or the std::vector
        std::uint32_t taken = 0;          // Record: fields whose key was seen
        std::uint32_t present = 0;        // Record: fields with a non-null value
        int field = -1;                   // Record: field of the current value, -1 = ignored
        std::string key;                  // Record: the current key as written
        std::size_t count = 0;            // lists: elements so far
        std::size_t index = 0;            // lists: the current element
    };

    bool skipping() const { return skipDepth_ > 0; }

    void enterSkipped() {
        ++skipDepth_;
        checkDepth();
    }

    Frame& push(Frame::Kind kind, const RecordType* type, void* target) {
        Frame& frame = frames_.emplace_back();
        frame.kind = kind;
        frame.type = type;
        frame.target = target;
        checkDepth();
        return frame;
    }

    void checkDepth() const {
        if (frames_.size() + skipDepth_ > static_cast<std::size_t>(kJsonDepthLimit))
            fail(QStringLiteral("the data is nested too deeply to read"));
    }

    // The frame that receives the value, or a failure for a top-level value
    // that is not an object.
    Frame& topFrame(const QString& got) {
        if (frames_.empty())
            fail(QStringLiteral("the file should hold a JSON object, not %1").arg(got));
        return frames_.back();
    }

    // Memory grows with the number of entries, not with the bytes they take:
    // a list longer than any scan writes is refused as it is read.
    void checkLength(const Frame& list) {
        const QLocale& english = englishLocale();
        if (list.count > ScanReport::kMaxListLength)
            fail(QStringLiteral("%1 holds more than %2 entries, far more than a scan lists")
                     .arg(path(frames_.size() - 1, QString()),
                          english.toString(qulonglong(ScanReport::kMaxListLength))));
        if (++entries_ > ScanReport::kMaxEntries)
            fail(QStringLiteral("its lists hold more than %1 entries, far more than a scan lists")
                     .arg(english.toString(qulonglong(ScanReport::kMaxEntries))));
    }

    static void markPresent(Frame& record) { record.present |= 1u << record.field; }

    // The field that takes a scalar of `kind`, nullptr when the value is
    // ignored; fails when the value has the wrong type.
    const Field* expectScalar(Frame& top, Kind kind, const QString& got) {
        if (top.kind != Frame::Record) {
            top.index = top.count++;
            wrongType(got);
        }
        if (top.field < 0)
            return nullptr;
        const Field& f = top.type->fields[top.field];
        if (f.kind != kind)
            wrongType(got);
        return &f;
    }

    // `got` describes the number for a message; called only on failure.
    template <class Describe>
    void takeInteger(std::optional<std::int64_t> value, const Describe& got,
                     bool outOfRange = false) {
        Frame& top = topFrame(QStringLiteral("a number"));
        const Field* f = expectScalar(top, Kind::Integer, QStringLiteral("a number"));
        if (!f)
            return;
        if (outOfRange)
            fail(QStringLiteral("%1 is outside the 64-bit integer range (%2)")
                     .arg(path(frames_.size()), got()));
        if (!value)
            fail(QStringLiteral("%1 should be a whole number, not %2")
                     .arg(path(frames_.size()), got()));
        markPresent(top);
        f->setInteger(top.target, *value);
    }

    [[noreturn]] void wrongType(const QString& got) const {
        const Frame& top = frames_.back();
        const Kind expected = top.kind == Frame::Record     ? top.type->fields[top.field].kind
                              : top.kind == Frame::TextList ? Kind::Text
                                                            : Kind::Record;
        fail(QStringLiteral("%1 %2, not %3").arg(path(frames_.size()), expectation(expected), got));
    }

    // The key path of the current value through the first `depth` frames,
    // then `last` when given: "known[3].catalog_id".
    QString path(std::size_t depth, const QString& last = {}) const {
        QString text;
        for (std::size_t i = 0; i < depth; ++i) {
            const Frame& frame = frames_[i];
            if (frame.kind == Frame::Record) {
                if (!text.isEmpty())
                    text += QLatin1Char('.');
                text += decodeUtf8(
                    QByteArrayView(frame.key.data(), static_cast<qsizetype>(frame.key.size())));
            } else {
                text += QStringLiteral("[%1]").arg(frame.index);
            }
        }
        if (!last.isEmpty()) {
            if (!text.isEmpty())
                text += QLatin1Char('.');
            text += last;
        }
        return text;
    }

    const std::string& writtenNumber(const std::string& raw) {
        if (nextOverflowed_ < overflowed.size() && isStandIn(raw))
            return overflowed[nextOverflowed_++];
        return raw;
    }

    std::vector<Frame> frames_;
    std::size_t nextOverflowed_ = 0;
    std::size_t skipDepth_ = 0;
    std::size_t entries_ = 0; // in all lists so far
    bool started_ = false;
    std::string keyBuffer_;
};

} // namespace

[[noreturn]] void fail(const QString& what) {
    throw Error(QStringLiteral("The scan report can't be read: %1.").arg(what));
}

[[noreturn]] void invalidJson(const QString& what) {
    throw Error(QStringLiteral("The scan report isn't valid JSON (%1).").arg(what));
}

ScanReport decode(QByteArrayView bytes) {
    try {
        Decoder decoder;
        const char* begin = bytes.data();
        Json::sax_parse(begin, begin + bytes.size(), &decoder);
        return std::move(decoder.report);
    } catch (const NumberOverflow&) {
    }
    // A number too large for a double: under a key that matches no field it
    // must be ignored like any other value, so parse again with stand-ins.
    std::string text(bytes.data(), static_cast<std::size_t>(bytes.size()));
    Decoder decoder;
    decoder.overflowed = replaceOverflowingNumbers(text);
    Json::sax_parse(text.data(), text.data() + text.size(), &decoder);
    return std::move(decoder.report);
}

} // namespace qm::ScanReportDecoder
