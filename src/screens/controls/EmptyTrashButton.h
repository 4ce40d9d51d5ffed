#pragma once

#include "cleanup/TrashService.h"

#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

namespace qm {

class AppModel;
class EmptyTrashAlert;

// Empties the user's Trash after an alert that says what will be lost. The
// label and enabled state follow the Trash's figures; the alert's message is
// written again whenever they change while it is shown. The button has no
// icon or style of its own.
class EmptyTrashButton : public QPushButton {
    Q_OBJECT

public:
    // Where the figures come from and what emptying does; the model fills it.
    struct Source {
        std::function<bool()> emptying;
        std::function<std::optional<TrashService::Contents>()> contents;
        std::function<void()> empty;
    };

    // Follows the model's Trash figures and empties through it. The model
    // outlives every screen.
    explicit EmptyTrashButton(AppModel& model, QWidget* parent = nullptr);
    explicit EmptyTrashButton(Source source, QWidget* parent = nullptr);

    // Reads the figures again (the owner calls it when they change).
    void refresh();

    // True while the alert is shown.
    bool isConfirming() const { return alert_ != nullptr; }
    EmptyTrashAlert* alert() const { return alert_; }

private:
    void confirm();

    Source source_;
    QPointer<EmptyTrashAlert> alert_;
};

} // namespace qm
