#pragma once

#include "cleanup/RiskGroup.h"

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QWidget;

namespace qm {

// The screens' colours, text styles and button looks, in one place. Sizes are
// logical pixels. Main thread only.
//
// Two accents are never swapped: accent() is the desktop's own (the palette's
// highlight), used by the scan controls and untinted prominent buttons;
// accentPurple() belongs to the plan screens.
class Theme {
public:
    enum class TextStyle {
        LargeTitle,
        Title,
        Title2,
        Title3,
        Headline,
        Body,
        Callout,
        Subheadline,
        Footnote,
        Caption,
        Caption2,
    };

    static QColor accent();
    static QColor accentPurple();
    // The four fixed status colours: current, done, sent / a plain mark /
    // stale, a warning / failed.
    static QColor green();
    static QColor blue();
    static QColor amber();
    static QColor red();
    static QColor riskColor(RiskGroup group);

    // The contrast ratio of two opaque colours by their relative luminance,
    // 1 (the same) to 21 (black on white).
    static qreal contrast(const QColor& a, const QColor& b);
    // `colour` at `opacity` (0…1) of its own alpha: tinted backgrounds.
    static QColor tint(const QColor& colour, qreal opacity);
    // The palette's text colour and its weaker forms.
    static QColor primaryText();
    static QColor secondaryText();
    static QColor tertiaryText();

    // The pinned family at the style's pixel size; `weight` overrides the
    // style's own.
    static QFont font(TextStyle style);
    static QFont font(TextStyle style, QFont::Weight weight);
    // Sizes and counts in columns: the pinned family, whose digits all have
    // the same width, so only the digits are monospaced.
    static QFont monospaced(TextStyle style);
    // The fixed-width family, for paths and names shown as typed.
    static QFont monospacedDesign(TextStyle style);
    static QString family();

    // Applies a text style and colour to a label.
    static void style(QLabel* label, TextStyle textStyle, const QColor& colour = QColor());
    static void style(QLabel* label, TextStyle textStyle, QFont::Weight weight,
                      const QColor& colour = QColor());

    // Button looks: filled with a colour (accent() when invalid), white title;
    // borderless; a link in the accent colour; the large control size.
    static void makeProminent(QAbstractButton* button, const QColor& colour = QColor());
    static void makePlain(QAbstractButton* button);
    static void makeLink(QAbstractButton* button, const QColor& colour = QColor());
    static void makeLarge(QAbstractButton* button);

    // A one-point line between parts of a pane, in the palette's mid tone
    // as the footers draw theirs; a plain frame line would take the text's
    // colour.
    static QFrame* divider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // A title from outside text for a button: "&" is doubled so it shows
    // and never makes a shortcut.
    static QString buttonTitle(const QString& text);
};

} // namespace qm
