#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace qm {

// The keyboard focus mark of every control: a two-pixel ring just outside
// the control, in a colour of at least 3:1 contrast against what lies
// behind it. The styles' own marks are faint, and a filled button's or a
// check box's is nearly invisible. Lists and text areas mark their current
// row or caret themselves and get no ring.
//
// A ring is a child of an ancestor of its control that holds the whole ring,
// stacked above its siblings and transparent to the mouse; it follows the
// control's moves and hides with it. Main thread only.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // A ring around `control`, shown at once (the gallery draws it this way
    // without giving the focus away).
    explicit FocusRing(QWidget* control);

    QWidget* control() const { return control_; }
    // The ring's colour on a background: the desktop's accent, else the text
    // colour, else black or white, the first that stands out by 3:1.
    static QColor colourOn(const QColor& background);
    // The colour behind `control`: the nearest ancestor that fills its own
    // background, under the fills of the ancestors that paint a see-through
    // one (they name it in the property kPaintedFill).
    static QColor backgroundOf(const QWidget* control);
    // The property (a QColor) of a widget that paints its background itself.
    static constexpr const char* kPaintedFill = "qmPaintedFill";
    // `top` (with its opacity) painted over the opaque `below`.
    static QColor over(const QColor& top, const QColor& below);
    // Whether the focus on `widget` is marked by a ring.
    static bool marks(const QWidget* widget);

    // Shows a ring on every control that gets the focus from the keyboard,
    // in every window; once for the whole program (the window installs it).
    static void install();
    // The ring the program shows now, if any.
    static FocusRing* current();

    static constexpr int kWidth = 2;
    static constexpr int kGap = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> control_;
    QList<QPointer<QWidget>> watched_;
};

} // namespace qm
