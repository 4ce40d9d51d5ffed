/*
 * Null-tolerant readers over JSONValue: each takes a possibly null pointer and gives a value only
 * when the kind, and for diskSize the range, fits.
 */
#include "plan/JSONReaders.h"

namespace qm {

std::optional<QString> textOf(const JSONValue* value) {
    if (value && value->stringValue())
        return *value->stringValue();
    return std::nullopt;
}

const JSONValue::Array& listOrEmpty(const JSONValue* value) {
    // A static empty list, so a reference can be returned for anything that is not a list.
    static const JSONValue::Array empty;
    return value && value->arrayValue() ? *value->arrayValue() : empty;
}

QStringList textElements(const JSONValue* value) {
    QStringList texts;
    for (const JSONValue& element : listOrEmpty(value)) {
        if (const QString* text = element.stringValue())
            texts << *text;
    }
    return texts;
}

std::optional<std::int64_t> diskSize(const JSONValue* value) {
    const std::optional<std::int64_t> number = value ? value->intValue() : std::nullopt;
    // A Double such as 5.0 is not an Int, so it gives nothing too.
    if (number && *number >= 0 && *number <= kLargestDiskSize)
        return number;
    return std::nullopt;
}

} // namespace qm
