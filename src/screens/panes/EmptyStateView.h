#pragma once

#include "screens/components/Symbols.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qm {

class SymbolLabel;

// What an empty pane or inspector shows: a symbol, a title and a
// one-sentence description, centred, with optional buttons below.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    EmptyStateView(Symbols::Id symbol, const QString& title, const QString& description,
                   QWidget* parent = nullptr);

    void setContent(Symbols::Id symbol, const QString& title, const QString& description);
    // Adds a button under the description; the caller connects it.
    QPushButton* addButton(const QString& title);
    // Puts the owner's `widget` beside the buttons.
    void addWidget(QWidget* widget);

    QString title() const;
    QString description() const;

private:
    SymbolLabel* symbol_;
    QLabel* title_;
    QLabel* description_;
    QHBoxLayout* buttons_;
};

} // namespace qm
