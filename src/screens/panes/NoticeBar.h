#pragma once

#include <QWidget>

class QPushButton;

namespace qm {

class ElidedLabel;

// A short notice inside a window, in the look of the screens' banners: a
// warning symbol, a sentence that wraps, and "OK" to put it away. Hidden
// while there is nothing to say. A window holds one of its own; the controls
// in the window reach it through `of`, so what they report shows in the
// window the user acted in.
class NoticeBar : public QWidget {
    Q_OBJECT

public:
    explicit NoticeBar(QWidget* parent = nullptr);

    // Shows `text`, in place of any earlier notice.
    void say(const QString& text);
    void dismiss();
    // The sentence shown; empty while hidden.
    QString text() const;
    QPushButton* dismissButton() const { return dismiss_; }

    // The notice of `widget`'s own window, or null when it has none.
    static NoticeBar* of(const QWidget* widget);
    // What a request to the desktop came to, told in the notice of `from`'s
    // window: `failure` when it failed; when it worked, a notice still
    // saying `failure` goes, as it no longer holds.
    static void report(const QWidget* from, bool worked, const QString& failure);

private:
    ElidedLabel* text_;
    QPushButton* dismiss_;
};

} // namespace qm
