#include "support/CanonicalText.h"

namespace qm {

QString canonicalText(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString& a, const QString& b) {
    return a == b || canonicalText(a) == canonicalText(b);
}

} // namespace qm
