/*
 * Gives the screens one source for colours, fonts and button looks, all through static functions
 * whose only state is one colour built on first use. Palette-based values such as the accent and
 * text colours are read from the application palette on each call, so they follow palette changes;
 * the status colours are fixed. Fonts come from a table of pixel sizes and default weights per
 * text style. The label and button helpers apply those fonts, palette colours or style sheets to
 * widgets that already exist.
 */
#include "screens/components/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <cmath>

namespace qm {

namespace {

QColor fromRgb(int red, int green, int blue) {
    return QColor::fromRgb(red, green, blue);
}

struct StyleSpec {
    int pixels;
    QFont::Weight weight;
};

// Pixel size and default weight of each text style; only Headline is heavier than normal. The last
// return covers a value outside the listed cases with Body's numbers.
StyleSpec spec(Theme::TextStyle style) {
    using S = Theme::TextStyle;
    switch (style) {
    case S::LargeTitle:
        return {26, QFont::Normal};
    case S::Title:
        return {22, QFont::Normal};
    case S::Title2:
        return {17, QFont::Normal};
    case S::Title3:
        return {15, QFont::Normal};
    case S::Headline:
        return {13, QFont::DemiBold};
    case S::Body:
        return {13, QFont::Normal};
    case S::Callout:
        return {12, QFont::Normal};
    case S::Subheadline:
        return {11, QFont::Normal};
    case S::Footnote:
        return {10, QFont::Normal};
    case S::Caption:
        return {10, QFont::Normal};
    case S::Caption2:
        return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

// Converts one sRGB channel (0…1) to linear light: a straight line near black and a 2.4 power
// curve above 0.04045.
qreal linear(qreal channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance from the linear channels, weighted most towards green: 0 for black, 1 for
// white.
qreal luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// Writes the colour in the rgba() form the style sheets below read, with alpha as 0…255.
QString colourName(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

// Read on each call from the active colour group, so it follows a changed palette.
QColor Theme::accent() {
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor Theme::accentPurple() {
    // Built on the first call and kept.
    static const QColor colour = fromRgb(106, 75, 216);
    return colour;
}

QColor Theme::green() {
    return fromRgb(35, 147, 79);
}

QColor Theme::blue() {
    return fromRgb(43, 118, 201);
}

QColor Theme::amber() {
    return fromRgb(199, 125, 6);
}

QColor Theme::red() {
    return fromRgb(207, 59, 55);
}

QColor Theme::riskColor(RiskGroup group) {
    // The group's components go to fromRgbF, which reads them on a 0…1 scale.
    const RiskGroup::Color c = group.color();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity));
}

qreal Theme::contrast(const QColor& a, const QColor& b) {
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // The lighter value over the darker, with 0.05 added to each: black against white gives 1.05 /
    // 0.05 = 21, and a colour against itself gives 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor Theme::tint(const QColor& colour, qreal opacity) {
    QColor tinted = colour;
    // Opacity is clamped to 0…1 and multiplies the existing alpha, so text at alpha 0.5 tinted by
    // 0.55 ends at 0.275.
    tinted.setAlphaF(float(colour.alphaF() * qBound(0.0, opacity, 1.0)));
    return tinted;
}

QColor Theme::primaryText() {
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

QColor Theme::secondaryText() {
    return tint(primaryText(), 0.55);
}

QColor Theme::tertiaryText() {
    return tint(primaryText(), 0.3);
}

QString Theme::family() {
    return QStringLiteral("DejaVu Sans");
}

QFont Theme::font(TextStyle style) {
    return font(style, spec(style).weight);
}

// A pixel size rather than a point size, so text is measured in logical pixels like the rest of
// the layout.
QFont Theme::font(TextStyle style, QFont::Weight weight) {
    QFont f(family());
    f.setPixelSize(spec(style).pixels);
    f.setWeight(weight);
    return f;
}

QFont Theme::monospaced(TextStyle style) {
    return font(style, QFont::Normal);
}

QFont Theme::monospacedDesign(TextStyle style) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    // The hint lets font matching pick another fixed-width family when the named one is missing;
    // the weight stays the font's default.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(spec(style).pixels);
    return f;
}

void Theme::style(QLabel* label, TextStyle textStyle, const QColor& colour) {
    style(label, textStyle, spec(textStyle).weight, colour);
}

void Theme::style(QLabel* label, TextStyle textStyle, QFont::Weight weight, const QColor& colour) {
    label->setFont(font(textStyle, weight));
    // An invalid colour, the default, sets only the font and leaves the label's palette as it was.
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        // A label inside a clickable row draws with the button's text role.
        palette.setColor(QPalette::ButtonText, colour);
        label->setPalette(palette);
    }
}

void Theme::makeProminent(QAbstractButton* button, const QColor& colour) {
    // The sheet replaces any earlier sheet on the button. Pressed is the fill darkened by a factor
    // of 1.2. Disabled is the fill at 0.35 of its alpha, under white text at alpha 200.
    const QColor fill = colour.isValid() ? colour : accent();
    button->setStyleSheet(
        // No outline: the style's dotted focus mark would hug the title, and
        // the focus ring marks the button from outside.
        QStringLiteral("QAbstractButton { background: %1; color: white; border: none;"
                       " border-radius: 6px; padding: 4px 12px; font-weight: 600;"
                       " outline: none; }"
                       " QAbstractButton:pressed { background: %2; }"
                       " QAbstractButton:disabled { background: %3; color: %4; }")
            .arg(colourName(fill), colourName(fill.darker(120)), colourName(tint(fill, 0.35)),
                 colourName(QColor(255, 255, 255, 200))));
}

// Only a QPushButton can be flat; other buttons get only the sheet. A flat button is also left at
// its base width by WindowStyle.
void Theme::makePlain(QAbstractButton* button) {
    // No edge: it needs no room around its title.
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setFlat(true);
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent;"
                                         " border: none; padding: 2px; }"));
}

void Theme::makeLink(QAbstractButton* button, const QColor& colour) {
    const QColor text = colour.isValid() ? colour : accent();
    // Drawn as a link: no edge, so no room kept around its title.
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setFlat(true);
    // The pointing hand marks it as clickable; disabled text is the colour at 0.4 of its alpha.
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent; border: none;"
                                         " padding: 0px; color: %1; }"
                                         " QAbstractButton:disabled { color: %2; }")
                              .arg(colourName(text), colourName(tint(text, 0.4))));
}

void Theme::makeLarge(QAbstractButton* button) {
    QFont f = button->font();
    // Body's 13 pixels plus one gives 14, on the button's own family. The minimum height keeps the
    // button at least 30 pixels tall whatever the font gives.
    f.setPixelSize(spec(TextStyle::Body).pixels + 1);
    button->setFont(f);
    button->setMinimumHeight(30);
}

QString Theme::buttonTitle(const QString& text) {
    // Example: "Save & Quit" becomes "Save && Quit", which the button shows as "Save & Quit" with
    // no mnemonic.
    QString doubled = text;
    doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return doubled;
}

QFrame* Theme::divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    // Any orientation other than vertical gives a horizontal line.
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

} // namespace qm
