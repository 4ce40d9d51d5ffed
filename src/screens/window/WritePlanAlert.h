#pragma once

#include <QMessageBox>

class QAbstractButton;
class QPushButton;

namespace qm {

class AppModel;
class Refresher;

// "Write a new plan?": how long a plan takes and, for a stale scan with
// nothing running, the offer to scan again first. "Write my plan" writes a
// plan from a summary the model makes itself; "Scan again first" scans;
// "Not now" (Escape) does nothing. The host lowers the model's flag when the
// alert closes, whichever way; a close by the host runs no button.
class WritePlanAlert : public QMessageBox {
    Q_OBJECT

public:
    explicit WritePlanAlert(AppModel& model, QWidget* parent = nullptr);

    // Reads the model again now rather than on the next turn of the loop.
    void refreshNow();

    QPushButton* writeButton() const { return write_; }
    QPushButton* scanFirstButton() const { return scanFirst_; }
    QPushButton* notNowButton() const { return notNow_; }
    // The buttons on show, in the order added.
    QStringList shownButtonTexts() const;

private:
    void refresh();
    void clicked(QAbstractButton* button);

    AppModel& model_;
    Refresher* refresher_;
    QPushButton* write_;
    QPushButton* scanFirst_;
    QPushButton* notNow_;
};

} // namespace qm
