/*
 * Compiles QRegularExpression patterns. A pattern that does not compile becomes a qm::Error when
 * the pattern comes from input, and stops the program when it is one of the program's own.
 */
#include "support/Regex.h"

#include "support/Error.h"

namespace qm {

QRegularExpression makeRegex(const QString& pattern, QRegularExpression::PatternOptions options) {
    QRegularExpression expression(pattern, options);
    // QRegularExpression reports a bad pattern only through isValid(), so the check is made here,
    // before any match is attempted.
    if (!expression.isValid())
        throw Error(QStringLiteral("The pattern \u201c%1\u201d doesn't compile: %2 (at offset %3).")
                        .arg(pattern, expression.errorString())
                        .arg(expression.patternErrorOffset()));
    return expression;
}

QRegularExpression makeFixedRegex(const QString& pattern,
                                  QRegularExpression::PatternOptions options) {
    try {
        return makeRegex(pattern, options);
    } catch (const Error& error) {
        // qFatal ends the process, so this branch never returns a value.
        qFatal("Programming error: a fixed pattern does not compile. %s",
               qPrintable(error.message()));
    }
}

} // namespace qm
