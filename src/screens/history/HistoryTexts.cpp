/*
 * Turns cleanup records into the history's wording: a symbol, colour and line for each entry, the
 * record's two figures, and the Trash banner's amount and sentence. For the banner amount, a
 * measured Trash size wins over the newest record's own figure.
 */
#include "screens/history/HistoryTexts.h"

#include "screens/components/Theme.h"
#include "support/ByteCount.h"

#include <algorithm>

namespace qm {

OutcomeRow outcomeRow(const CleanupRecord::Entry& entry) {
    using Kind = CleanupRecord::Outcome::Kind;
    // Partly, Failed and AlreadyGone return here whatever the disposal was. Only Done goes on to
    // the disposal switch.
    switch (entry.outcome.kind) {
    case Kind::Partly:
        return {Symbols::Id::ExclamationCircleFilled, Theme::amber(),
                QStringLiteral("Partly cleaned: ") + entry.outcome.message};
    case Kind::Failed:
        return {Symbols::Id::XCircleFilled, Theme::red(),
                QStringLiteral("Not cleaned: ") + entry.outcome.message};
    case Kind::AlreadyGone:
        return {Symbols::Id::MinusCircle, Theme::secondaryText(),
                QStringLiteral("Already gone before cleaning · ") + entry.detail};
    case Kind::Done:
        break;
    }
    switch (entry.disposal.kind()) {
    case CleanupItem::Disposal::Kind::RunTool:
        // A prune that found nothing unused, or a cache already empty.
        if (entry.bytes == 0)
            return {Symbols::Id::CheckCircleFilled, Theme::green(),
                    QStringLiteral("Found nothing to remove · ") + entry.detail};
        // A tool run that removed bytes reads as a deletion.
        [[fallthrough]];
    case CleanupItem::Disposal::Kind::DeleteForGood:
        return {Symbols::Id::CheckCircleFilled, Theme::green(),
                QStringLiteral("Deleted for good · ") + entry.detail};
    case CleanupItem::Disposal::Kind::MoveToTrash:
    case CleanupItem::Disposal::Kind::Manual:
        // Trash and manual disposals both read as in the Trash.
        break;
    }
    return {Symbols::Id::TrashCircleFilled, Theme::green(),
            QStringLiteral("In the Trash · ") + entry.detail};
}

QString recordFiguresText(const CleanupRecord& record) {
    return QStringLiteral("Freed ") + formatByteCount(record.freedBytes()) + QStringLiteral(" · ") +
           formatByteCount(record.trashedBytes()) + QStringLiteral(" in the Trash");
}

qint64 trashBannerBytes(const CleanupRecord& newest,
                        const std::optional<qint64>& measuredTrashBytes) {
    if (measuredTrashBytes)
        return std::max<qint64>(*measuredTrashBytes, 0);
    // Before any measurement, a record that moved 3000000 bytes to the Trash offers 3000000.
    return newest.trashedBytes();
}

QString trashBannerText(const CleanupRecord& newest, const std::optional<QString>& trashError,
                        const std::optional<qint64>& measuredTrashBytes) {
    // An error replaces the whole sentence, size included.
    if (trashError)
        return *trashError;
    return QStringLiteral("Empty the Trash to free another ") +
           formatByteCount(trashBannerBytes(newest, measuredTrashBytes)) +
           QStringLiteral(". Until then you can put things back.");
}

} // namespace qm
