/*
 * Builds a hidden banner card with an amber warning symbol, a text line and an "OK" button that
 * dismisses it. say fills, shows and announces it to assistive technology; dismiss empties and
 * hides it. The static of finds the bar belonging to a widget's own window, and report uses it to
 * show or clear a failure sentence there.
 */
#include "screens/panes/NoticeBar.h"

#include "screens/components/ElidedLabel.h"
#include "screens/components/Theme.h"
#include "screens/panes/BannerCard.h"

#include <QAccessible>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice"));
    auto* margins = new QVBoxLayout(this);
    margins->setContentsMargins(0, 0, 0, 0);
    auto* card = new BannerCard(Symbols::Id::WarningFilled, Theme::amber(), 0, this);
    margins->addWidget(card);
    text_ = card->text();
    dismiss_ = new QPushButton(tr("OK"), card);
    dismiss_->setAutoDefault(false);
    card->addButton(dismiss_);
    connect(dismiss_, &QPushButton::clicked, this, &NoticeBar::dismiss);
    setVisible(false);
}

void NoticeBar::say(const QString& text) {
    text_->setText(text);
    setVisible(true);
    // Read out by a screen reader as it appears.
    QAccessibleEvent alert(text_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void NoticeBar::dismiss() {
    // Hiding passes the button's focus on to the next control.
    text_->setText(QString());
    setVisible(false);
}

QString NoticeBar::text() const {
    // A hidden bar reads as empty, so report never matches a sentence that is no longer on screen.
    return isHidden() ? QString() : text_->text();
}

NoticeBar* NoticeBar::of(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    // Sheets are children of the window they cover: skip their notices.
    for (NoticeBar* bar : window->findChildren<NoticeBar*>())
        if (bar->window() == window)
            return bar;
    return nullptr;
}

void NoticeBar::report(const QWidget* from, bool worked, const QString& failure) {
    NoticeBar* bar = of(from);
    if (!bar)
        return;
    if (!worked)
        bar->say(failure);
    else if (bar->text() == failure)
        bar->dismiss();
}

} // namespace qm
