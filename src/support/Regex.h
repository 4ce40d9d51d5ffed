#pragma once

#include <QRegularExpression>
#include <QString>

namespace qm {

// Compiles `pattern`. Throws qm::Error carrying the regular-expression
// engine's message when it does not compile (patterns built from outside
// text, such as names, may not).
QRegularExpression makeRegex(const QString& pattern,
                             QRegularExpression::PatternOptions options = {});

// The same for the program's own fixed patterns: one that does not compile is
// a defect of the program, never of its input, so the program stops with a
// report naming the pattern. Keep the result in a function-local static so it
// is compiled once.
QRegularExpression makeFixedRegex(const QString& pattern,
                                  QRegularExpression::PatternOptions options = {});

} // namespace qm
