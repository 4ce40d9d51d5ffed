#pragma once

#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace qm {

// Labels that show their text as written, never as rich text: names, paths
// and the plan's words come from the disk and from outside, and a "<" in
// them must not turn into markup or a link. The screens make such labels
// here, so the rule lives in one place.

// An empty label for a text set later; it wraps unless `wrap` is false.
QLabel* plainLabel(QWidget* parent, bool wrap = true);

// One line of `text`, not wrapped.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// `text` wrapped, in `style` and `colour` (an invalid colour: the text
// colour of the style).
QLabel* plainLabel(const QString& text, Theme::TextStyle style, const QColor& colour = QColor(),
                   QWidget* parent = nullptr);

// A 16-point symbol in `colour` beside a wrapping plain text, aligned to the
// text's first line, 6 points apart. `text` receives the label, unstyled.
QWidget* symbolRow(QWidget* parent, Symbols::Id symbol, const QColor& colour, QLabel*& text);

} // namespace qm
