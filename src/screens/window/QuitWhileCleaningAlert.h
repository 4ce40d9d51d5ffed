#pragma once

#include <QMessageBox>

class QPushButton;

namespace qm {

// Asked when the user quits or closes the window while a cleanup runs (or
// its apps are being asked to quit). Quitting then would end the program
// before the cleanup is written to the history, so the choice is to quit
// once it is recorded, or to keep the window open. Window-modal.
class QuitWhileCleaningAlert : public QMessageBox {
    Q_OBJECT

public:
    explicit QuitWhileCleaningAlert(QWidget* parent = nullptr);

    QPushButton* quitWhenDoneButton() const { return quitWhenDone_; }
    QPushButton* keepOpenButton() const { return keepOpen_; }

private:
    QPushButton* quitWhenDone_;
    QPushButton* keepOpen_;
};

} // namespace qm
