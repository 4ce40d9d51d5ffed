/*
 * Built once, on the first call, as a function-local static.
 */
#include "support/EnglishLocale.h"

namespace qm {

const QLocale& englishLocale() {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}

} // namespace qm
