#pragma once

class QObject;
class QWidget;

namespace qm {

// What assistive tools see of the screens. Decoration (glyphs, meters,
// the circle icons, picture-only labels) carries no meaning of its own, the
// text beside it does: it is reported invisible, so a screen reader skips it.
namespace Accessibility {

// Installs the rule once for the whole program; the window does it before
// its first screen is made.
void install();
// Marks a widget as decoration only, for painted widgets of no class of
// their own.
void markDecorative(QWidget* widget);
// Whether the rule hides `object`.
bool isDecorative(const QObject* object);

} // namespace Accessibility

} // namespace qm
