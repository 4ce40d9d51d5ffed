/*
 * Thin wrappers over Qt's NFC normalization; canonicallyEqual tries the cheap exact comparison
 * first and normalizes only when that fails.
 */
#include "support/CanonicalText.h"

namespace qm {

QString canonicalText(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString& a, const QString& b) {
    return a == b || canonicalText(a) == canonicalText(b);
}

QString nameKey(const QString& text, bool canonical) {
    return canonical ? canonicalText(text) : text;
}

} // namespace qm
