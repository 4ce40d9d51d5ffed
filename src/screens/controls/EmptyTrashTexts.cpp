/*
 * Pure functions that turn the emptying flag and the optional Trash figures into the button's
 * label, its enabled state and the alert's texts.
 */
#include "screens/controls/EmptyTrashTexts.h"

#include "support/ByteCount.h"

namespace qm {

QString EmptyTrashTexts::label(bool emptying) {
    return emptying ? QStringLiteral("Emptying the Trash\u2026")
                    : QStringLiteral("Empty the Trash\u2026");
}

bool EmptyTrashTexts::enabled(bool emptying,
                              const std::optional<TrashService::Contents>& contents) {
    if (emptying)
        return false;
    // Example: a Trash measured with 0 items turns the button off. One not yet measured leaves it
    // on, and the alert then shows the fixed sentence.
    return !contents || contents->items != 0;
}

QString EmptyTrashTexts::alertTitle() {
    return QStringLiteral("Empty the Trash?");
}

QString EmptyTrashTexts::message(const std::optional<TrashService::Contents>& contents) {
    if (!contents)
        return QStringLiteral(
            "Everything in the Trash is deleted for good. You can't put it back.");
    // Only exactly one item takes the singular noun; formatByteCount writes the size.
    const QString noun = contents->items == 1 ? QStringLiteral("item") : QStringLiteral("items");
    return QStringLiteral("%1 %2, %3, will be deleted for good. You can't put them back.")
        .arg(QString::number(contents->items), noun, formatByteCount(contents->bytes));
}

QString EmptyTrashTexts::confirmTitle() {
    return QStringLiteral("Empty the Trash");
}

} // namespace qm
