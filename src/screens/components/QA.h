#pragma once

#include <QWidget>

class QLabel;

namespace qm {

// A labelled answer: the question small, semibold and secondary, the answer
// under it in the host's text style, wrapped and never cut.
class QA : public QWidget {
    Q_OBJECT

public:
    QA(const QString& question, const QString& answer, QWidget* parent = nullptr);

    void setQuestion(const QString& question);
    void setAnswer(const QString& answer);
    QLabel* questionLabel() const { return question_; }
    QLabel* answerLabel() const { return answer_; }

private:
    QLabel* question_;
    QLabel* answer_;
};

} // namespace qm
