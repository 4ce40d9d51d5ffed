#pragma once

#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace qm {

// Labels that show their text as written, never as rich text: names, paths
// and the plan's words come from the disk and from outside, and a "<" in
// them must not turn into markup or a link. Labels made elsewhere set their
// format where they are made: plain, or rich text for our own markup with
// what it quotes escaped. The screens' test NoLabelInTheGalleryState (in
// tests/screens/OutsideTextTest.cpp) holds them all to it: in every state
// the gallery shows, a label with text that guesses its format fails.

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
