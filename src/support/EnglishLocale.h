#pragma once

#include <QLocale>

namespace qm {

// The locale of the program's own texts. They are English, so the dates,
// times and numbers inside them follow English rules whatever the process
// runs under: C.UTF-8 would write seconds, German "Dez." and "1.000".
const QLocale& englishLocale();

} // namespace qm
