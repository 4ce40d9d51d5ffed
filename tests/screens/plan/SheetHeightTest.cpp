// Sheets keep a fixed width and take the height of what they show, also
// when what they show changes while they are on screen.
#include "FixtureModel.h"
#include "screens/plan/PlanWritingSheet.h"
#include "screens/plan/WhatsSentSheet.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A path with no blank, taking two lines in an example cell.
const QString kLongPath = QStringLiteral("/srv/tests/run-26520-euHPjd/fake-home-bsZUOR/home/alice/"
                                         "Movies/holiday.mkv");

// For each sheet, it shows the sheet, changes the state once the window is exposed, lets events
// run, then checks that the width did not change and that no visible widget is shorter than its
// height-for-width.
TEST(SheetHeight, GrowsForLongerTextThatArrivesWhileTheSheetShows) {
    struct Case {
        const char* name;
        std::function<QDialog*(AppModel&)> make;
        std::function<void(TessaryState&)> before;
        std::function<void(TessaryState&)> after;
    };
    // Each case pairs a state before showing with one after. What-is-sent starts empty and then
    // gets a redaction with a long unbroken path. Writing starts at Reading and then becomes a
    // long repeated error.
    const std::vector<Case> cases = {
        {"what is sent: examples after the spinner",
         [](AppModel& model) -> QDialog* { return new WhatsSentSheet(model); },
         [](TessaryState&) {},
         [](TessaryState& state) {
             Redaction redaction;
             redaction.examples = {
                 {"large file", kLongPath, kLongPath.left(kLongPath.size() - 11) + "<FILE_1>.mkv"}};
             redaction.files = 1;
             state.setRedaction(redaction);
         }},
        {"writing: a long error after the stages",
         [](AppModel& model) -> QDialog* { return new PlanWritingSheet(model); },
         [](TessaryState& state) {
             TessaryState::Writing progress;
             progress.stage = TessaryState::Writing::Stage::Reading;
             progress.started = FixtureModel::fixedNow();
             state.setWriting(progress);
         },
         [](TessaryState& state) {
             // Writing is cleared before the error is set, so the sheet switches from stages to
             // the failure form.
             state.setWriting(std::nullopt);
             state.setPlanError(
                 QStringLiteral("The plan server turned the summary down. ").repeated(8));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureModel fixture;
        AppModel& model = fixture.model();
        c.before(model.tessary());
        std::unique_ptr<QDialog> sheet(c.make(model));
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        const int width = sheet->width();
        c.after(model.tessary());
        // Several event passes let the state change reach the sheet and the layout settle.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(sheet->width(), width);
        // Nothing in the sheet gets less height than its text needs.
        for (QWidget* widget : sheet->findChildren<QWidget*>()) {
            // Only visible widgets whose height depends on their width are compared.
            if (!widget->isVisible() || !widget->hasHeightForWidth())
                continue;
            EXPECT_GE(widget->height(), widget->heightForWidth(widget->width()))
                << widget->metaObject()->className();
        }
    }
}

} // namespace
