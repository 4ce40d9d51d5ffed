#pragma once

#include <QWidget>

class QPushButton;

namespace qm {

class AppModel;

// The first screen of a user who never scanned: what the program does, the
// promise that the scan only reads, and the two ways on.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(AppModel& model, QWidget* parent = nullptr);

    QPushButton* scanButton() const { return scan_; }
    QPushButton* lookAroundButton() const { return lookAround_; }

private:
    AppModel& model_;
    QPushButton* scan_;
    QPushButton* lookAround_;
};

} // namespace qm
