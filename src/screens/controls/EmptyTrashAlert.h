#pragma once

#include "cleanup/TrashService.h"

#include <QMessageBox>
#include <optional>

namespace qm {

// "Empty the Trash?": the title in the box's text (window titles are not
// shown everywhere), the message from the Trash's figures, a destructive
// "Empty the Trash" and "Cancel". Window-modal; hosts open it with open().
class EmptyTrashAlert : public QMessageBox {
    Q_OBJECT

public:
    explicit EmptyTrashAlert(QWidget* parent = nullptr);

    // Writes the message again from these figures.
    void setContents(const std::optional<TrashService::Contents>& contents);

    QAbstractButton* confirmButton() const { return confirm_; }
    QAbstractButton* cancelButton() const { return cancel_; }

private:
    QAbstractButton* confirm_;
    QAbstractButton* cancel_;
};

} // namespace qm
