#include "screens/panes/NoticeBar.h"

#include "screens/components/ElidedLabel.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/panes/TintedCard.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

constexpr int kSymbolPx = 18;

} // namespace

NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice"));
    auto* margins = new QVBoxLayout(this);
    margins->setContentsMargins(0, 0, 0, 0);
    auto* card = new TintedCard(Theme::amber(), 0.08, this);
    card->setRadius(8);
    margins->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto* symbol = new SymbolLabel(Symbols::Id::WarningFilled, Theme::amber(), kSymbolPx, card);
    symbol->setFixedSize(kSymbolPx, kSymbolPx);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    text_ = new ElidedLabel(card);
    text_->setMaxLines(0);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    dismiss_ = new QPushButton(tr("OK"), card);
    dismiss_->setAutoDefault(false);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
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
