#pragma once

#include <QMessageBox>

namespace qm {

// "Uninstall NAME?": the title in the box's text (window titles are not
// shown everywhere), what goes to the Trash as the message, a destructive
// "Move to the Trash" (or `confirm`, when the app's own tool removes it) and
// "Cancel". Window-modal; hosts open it with open().
class UninstallAlert : public QMessageBox {
    Q_OBJECT

public:
    UninstallAlert(const QString& title, const QString& message, QWidget* parent = nullptr,
                   const QString& confirm = {});

    QAbstractButton* confirmButton() const { return confirm_; }
    QAbstractButton* cancelButton() const { return cancel_; }

private:
    QAbstractButton* confirm_;
    QAbstractButton* cancel_;
};

} // namespace qm
