/*
 * Factories for labels whose format is fixed to plain text, and a row that pairs a symbol with
 * such a label. The styled overload builds on the one-line overload and then turns wrapping on.
 */
#include "screens/components/PlainLabel.h"

#include "screens/components/SymbolLabel.h"

#include <QHBoxLayout>

namespace qm {

QLabel* plainLabel(QWidget* parent, bool wrap) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* plainLabel(const QString& text, Theme::TextStyle style, const QColor& colour,
                   QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    // The one-line overload leaves wrapping off; this one switches it on afterwards.
    label->setWordWrap(true);
    Theme::style(label, style, colour);
    return label;
}

QWidget* symbolRow(QWidget* parent, Symbols::Id symbol, const QColor& colour, QLabel*& text) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new SymbolLabel(symbol, colour, 16, row);
    // Top alignment keeps the icon level with the first line when the text wraps onto several.
    layout->addWidget(icon, 0, Qt::AlignTop);
    text = plainLabel(row);
    // Stretch 1 gives the text all the spare width, while the icon keeps its own size.
    layout->addWidget(text, 1);
    return row;
}

} // namespace qm
