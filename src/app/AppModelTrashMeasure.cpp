// Measuring the Trash (the lead's stand-in until the Trash flow lands).
#include "app/AppModel.h"

#include <QPointer>

namespace qm {

void AppModel::refreshTrash() {
    measureTrash();
}

QCoro::Task<> AppModel::measureTrash() {
    QPointer<AppModel> self(this);
    const quint64 ticket = ++trashMeasurements_;
    const TrashService service(*environment_.platform,
                               environment_.platform->trashFolder(environment_.home));
    std::optional<TrashService::Contents> contents;
    // Named: g++ 12 mishandles temporaries that live across an await.
    QCoro::Task<std::optional<TrashService::Contents>> measuring =
        background_.run([service] { return service.contents(); });
    try {
        std::optional<TrashService::Contents> measured = co_await measuring;
        contents = std::move(measured);
    } catch (const std::exception&) {
        contents.reset();
    }
    // The last measurement started wins.
    if (self && ticket == self->trashMeasurements_)
        self->setTrashContents(contents);
}

} // namespace qm
