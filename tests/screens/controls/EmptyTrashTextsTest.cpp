/*
 * Pins the pure text and state rules behind the empty-trash button and its alert, as a table over
 * the emptying flag and the measured contents.
 */
#include "screens/controls/EmptyTrashTexts.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(EmptyTrashTexts, LabelEnabledAndMessageTable) {
    using Contents = TrashService::Contents;
    struct Row {
        const char* name;
        bool emptying;
        std::optional<Contents> contents;
        const char* label;
        bool enabled;
        const char* message;
    };
    // Sizes use decimal units: 1,200,000 bytes shows as 1.2 MB and 4096 as 4 KB, zero bytes reads
    // "Zero KB", and counts are never grouped. The message ignores the emptying flag.
    const Row rows[] = {
        {"unmeasured", false, std::nullopt, "Empty the Trash\u2026", true,
         "Everything in the Trash is deleted for good. You can't put it back."},
        {"0 items with bytes", false, Contents{0, 4096}, "Empty the Trash\u2026", false,
         "0 items, 4 KB, will be deleted for good. You can't put them back."},
        {"1 item", false, Contents{1, 1'200'000}, "Empty the Trash\u2026", true,
         "1 item, 1.2 MB, will be deleted for good. You can't put them back."},
        {"3 items", false, Contents{3, 1'200'000'000}, "Empty the Trash\u2026", true,
         "3 items, 1.2 GB, will be deleted for good. You can't put them back."},
        {"a large count is not grouped", false, Contents{12345, 0}, "Empty the Trash\u2026", true,
         "12345 items, Zero KB, will be deleted for good. You can't put them back."},
        {"emptying", true, Contents{3, 1'200'000'000}, "Emptying the Trash\u2026", false,
         "3 items, 1.2 GB, will be deleted for good. You can't put them back."},
        {"emptying, unmeasured", true, std::nullopt, "Emptying the Trash\u2026", false,
         "Everything in the Trash is deleted for good. You can't put it back."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The label depends only on emptying, the enabled state on both inputs, and the message
        // only on the contents.
        EXPECT_EQ(EmptyTrashTexts::label(row.emptying), QString::fromUtf8(row.label));
        EXPECT_EQ(EmptyTrashTexts::enabled(row.emptying, row.contents), row.enabled);
        EXPECT_EQ(EmptyTrashTexts::message(row.contents), QString::fromUtf8(row.message));
    }
    EXPECT_EQ(EmptyTrashTexts::alertTitle(), QStringLiteral("Empty the Trash?"));
}

} // namespace
