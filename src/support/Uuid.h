#pragma once

#include <QString>

namespace qm {

// A new random UUID in its 36-character upper-case form, as record ids are stored.
QString newUuidText();
// The same in lower case, for the device and run identifiers.
QString newLowercaseUuidText();
// Whether the text is a UUID in 36-character form (either case).
bool isUuidText(QStringView text);

} // namespace qm
