#include "app/AppModel.h"
#include "support/CountedText.h"
#include "support/Error.h"

#include <QPointer>

namespace qm {

std::function<std::optional<TrashService::Contents>()> AppModel::trashMeasurer() const {
    if (environment_.measureTrash)
        return environment_.measureTrash;
    const Platform& platform = *environment_.platform;
    return [service = TrashService(platform, platform.trashFolder(environment_.home))] {
        return service.contents();
    };
}

std::function<std::optional<TrashService::EmptyResult>()> AppModel::trashEmptier() const {
    if (environment_.emptyTrashFolder)
        return environment_.emptyTrashFolder;
    const Platform& platform = *environment_.platform;
    return [service = TrashService(platform, platform.trashFolder(environment_.home))] {
        return service.empty();
    };
}

QCoro::Task<> AppModel::refreshTrash() {
    assertMainThread();
    // Checked after the background wait: the model may have gone meanwhile.
    const QPointer<AppModel> alive(this);
    std::optional<TrashService::Contents> contents;
    // Named, not temporaries inside the await: g++ 12 may destroy temporaries
    // of a co_await expression twice.
    const auto measure = trashMeasurer();
    QCoro::Task<std::optional<TrashService::Contents>> measuring = background_.run(measure);
    try {
        contents = co_await measuring;
    } catch (...) {
        // A measurement that failed counts as a Trash that can't be read.
        contents.reset();
    }
    if (!alive)
        co_return;
    setTrashContents(contents);
    if (fitMeasuredTrash(plan_))
        emit planChanged();
}

void AppModel::emptyTrash() {
    assertMainThread();
    if (isEmptyingTrash_)
        return;
    setEmptyingTrash(true);
    setTrashError(std::nullopt);
    // Not awaited: the result lands in the fields.
    runEmptyTrash();
}

QCoro::Task<> AppModel::runEmptyTrash() {
    const QPointer<AppModel> alive(this);
    std::optional<TrashService::EmptyResult> result;
    std::optional<QString> failure;
    const auto empty = trashEmptier();
    QCoro::Task<std::optional<TrashService::EmptyResult>> emptying = background_.run(empty);
    try {
        result = co_await emptying;
    } catch (const Error& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = trashUnreadableMessage();
    }
    if (!alive)
        co_return;
    setEmptyingTrash(false);
    if (failure) {
        setTrashError(std::move(failure));
        co_return;
    }
    if (!result) {
        setTrashError(trashUnreadableMessage());
        co_return;
    }
    recordEmptiedTrash(*result);
}

void AppModel::recordEmptiedTrash(const TrashService::EmptyResult& result) {
    CleanupRecord::Entry entry;
    entry.itemID = QStringLiteral("trash");
    entry.name = QStringLiteral("Emptied the Trash");
    entry.detail =
        countedText(result.removed, u"item", u"items") + QStringLiteral(" deleted for good");
    entry.bytes = result.bytes;
    entry.disposal = CleanupItem::Disposal::deleteForGood();
    entry.outcome =
        result.failed == 0
            ? CleanupRecord::Outcome::done()
            : CleanupRecord::Outcome::partly(countedText(result.failed, u"item", u"items") +
                                             QStringLiteral(" couldn't be deleted."));
    QList<CleanupRecord> history = history_;
    history.prepend(CleanupRecord::make(environment_.clock->now(), {entry}));
    setHistory(std::move(history));
    environment_.files.saveHistory(history_, environment_.files.historyFile());

    if (report_) {
        // The Trash as the planner named it: in the home the report measured
        // (an empty one counts as none, as in the planner), else ours.
        plan_.removeItems({trashItemId()});
        emit planChanged();
    }
    refreshTrash();
}

QString AppModel::trashUnreadableMessage() const {
    const Platform& platform = *environment_.platform;
    // Only where the system has the access setting is there advice to give.
    const QString advice = platform.hasFullDiskAccessPermission
                               ? QStringLiteral("Turn on Full Disk Access, or empty the Trash in "
                                                "Finder.")
                               : QStringLiteral("Empty the Trash in your file manager.");
    return platform.systemName + QStringLiteral(" didn't let Quillmoor open the Trash. ") + advice;
}

} // namespace qm
