#pragma once

#include <QMessageBox>

class QPushButton;

namespace qm {

// "The scan didn't finish": the failed scan's message, "Try again" and "OK"
// (Escape). Window-modal; the host opens it with open(), fills the message
// and acts on the button clicked.
class ScanErrorAlert : public QMessageBox {
    Q_OBJECT

public:
    explicit ScanErrorAlert(QWidget* parent = nullptr);

    // Plain text: the message is the scanner's own.
    void setMessage(const QString& message);

    QPushButton* tryAgainButton() const { return tryAgain_; }
    QPushButton* okButton() const { return ok_; }

private:
    QPushButton* tryAgain_;
    QPushButton* ok_;
};

} // namespace qm
