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
    try {
        contents = co_await background_.run([service] { return service.contents(); });
    } catch (const std::exception&) {
        contents.reset();
    }
    // The last measurement started wins.
    if (self && ticket == self->trashMeasurements_)
        self->setTrashContents(contents);
}

} // namespace qm
