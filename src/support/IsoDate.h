#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

enum class FractionalSeconds { Forbidden, Allowed };

// Strict internet date-time: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM"/"-HH:MM".
// Every field is range-checked; fractional seconds are accepted only when the
// caller allows them. Any other text gives no date; it never throws.
std::optional<QDateTime> parseIsoDate(QStringView text,
                                      FractionalSeconds fraction = FractionalSeconds::Forbidden);

// "2025-03-01T09:30:00Z": UTC, whole seconds (a fraction is dropped).
QString isoDateText(const QDateTime& date);

} // namespace qm
