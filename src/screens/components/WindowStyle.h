#pragma once

#include <QProxyStyle>

namespace qm {

// The desktop's own style, with one change for the whole program: a push
// button keeps the style's whole button margin between its title and each
// edge. Styles spread that margin over both sides, which leaves a long title
// ("Show everything that's sent") a pixel or two from its border, while a
// short one sits in the style's wider least width and a filled button has its
// own padding.
class WindowStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps `base` (taking it over).
    explicit WindowStyle(QStyle* base);

    // Wraps the program's style once, before the first window is made; again
    // only after something else replaced it.
    static void install();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
};

} // namespace qm
