/*
 * Stacks a symbol, a title and a description in a column centred between two stretches, with a
 * button row whose own two stretches keep added widgets centred. setContent is the one place that
 * sets the three and hides an empty description; the constructor ends by calling it.
 */
#include "screens/panes/EmptyStateView.h"

#include "screens/components/SymbolLabel.h"
#include "screens/components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

EmptyStateView::EmptyStateView(Symbols::Id symbol, const QString& title, const QString& description,
                               QWidget* parent)
    : QWidget(parent), symbol_(new SymbolLabel(symbol, Theme::tertiaryText(), 40, this)),
      title_(new QLabel(this)), description_(new QLabel(this)), buttons_(new QHBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    symbol_->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol_);
    // Plain text, so markup characters in a title or description show as typed.
    for (QLabel* label : {title_, description_}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    Theme::style(title_, Theme::TextStyle::Title3, QFont::DemiBold, Theme::secondaryText());
    Theme::style(description_, Theme::TextStyle::Body, Theme::secondaryText());
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    // Two stretches with nothing between yet; addWidget inserts before the last one, so buttons A
    // then B give stretch, A, B, stretch.
    buttons_->addStretch(1);
    column->addSpacing(4);
    column->addLayout(buttons_);
    column->addStretch(1);
    setContent(symbol, title, description);
}

void EmptyStateView::setContent(Symbols::Id symbol, const QString& title,
                                const QString& description) {
    // The symbol is always tinted with the tertiary text colour.
    symbol_->setSymbol(symbol, Theme::tertiaryText());
    title_->setText(title);
    description_->setText(description);
    // An empty description is hidden so it takes no height or spacing.
    description_->setVisible(!description.isEmpty());
}

QPushButton* EmptyStateView::addButton(const QString& title) {
    auto* button = new QPushButton(title, this);
    addWidget(button);
    return button;
}

void EmptyStateView::addWidget(QWidget* widget) {
    // Between the two stretches, so the row stays centred.
    buttons_->insertWidget(buttons_->count() - 1, widget);
}

QString EmptyStateView::title() const {
    return title_->text();
}

QString EmptyStateView::description() const {
    return description_->text();
}

} // namespace qm
