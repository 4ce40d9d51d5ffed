#pragma once

#include "cleanup/CleanupRecord.h"
#include "screens/components/Symbols.h"

#include <QColor>
#include <QString>
#include <optional>

namespace qm {

// How one entry of a cleanup record reads in the history.
struct OutcomeRow {
    Symbols::Id symbol;
    QColor colour;
    QString text; // the outcome line under the name

    bool operator==(const OutcomeRow&) const = default;
};

// Chosen by the outcome, then for a finished entry by how it was removed: a
// finished tool cleanup reads as deleted for good, like the record's figures.
OutcomeRow outcomeRow(const CleanupRecord::Entry& entry);

// "Freed <size> · <size> in the Trash", both figures always written.
QString recordFiguresText(const CleanupRecord& record);

// What the Trash banner offers to free: what the Trash measured holds (the
// newest record is one of several that filled it, and the user may have
// emptied it since), else, before any measurement, what the newest record
// moved there. The banner shows while this is above 0, so emptying stays
// reachable while the Trash holds anything.
qint64 trashBannerBytes(const CleanupRecord& newest,
                        const std::optional<qint64>& measuredTrashBytes);

// The Trash banner's sentence for the newest record: the Trash error when
// there is one.
QString trashBannerText(const CleanupRecord& newest, const std::optional<QString>& trashError,
                        const std::optional<qint64>& measuredTrashBytes);

} // namespace qm
