/*
 * Lays out two labels in a column, the question above the answer, 3 apart. Both are plain text,
 * wrapped and aligned to the leading top. Only the question is styled, so the answer keeps the
 * host's text style. Each setter only replaces its label's text.
 */
#include "screens/components/QA.h"

#include "screens/components/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qm {

QA::QA(const QString& question, const QString& answer, QWidget* parent)
    : QWidget(parent), question_(new QLabel(question, this)), answer_(new QLabel(answer, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    for (QLabel* label : {question_, answer_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        column->addWidget(label);
    }
    Theme::style(question_, Theme::TextStyle::Caption, QFont::DemiBold, Theme::secondaryText());
    // Only the mouse can select the answer, so it can be copied.
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void QA::setQuestion(const QString& question) {
    question_->setText(question);
}

void QA::setAnswer(const QString& answer) {
    answer_->setText(answer);
}

} // namespace qm
