/*
 * Runs the empty-trash button against a real AppModel over a fixture trash folder on disk. SetUp
 * puts three files in the trash, waits for the model to measure them, and only then builds the
 * button. Each test then confirms or cancels, and checks the files on disk, the model's history
 * and the button's state.
 */
#include "FixtureModel.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Runs the event loop until `done`; background work lands on the main
// thread through it. The deadline only keeps a broken flow from hanging.
bool waitFor(const std::function<bool()>& done) {
    // The limit is 20000 ms. qWaitFor returns false on timeout, which the ASSERTs turn into a
    // failure.
    return QTest::qWaitFor(done, 20000);
}

// Lists the trash's files subfolder, hidden entries included, without . and ..
QStringList trashEntries(const FixtureModel& fixture) {
    return QDir(fixture.trashFolder() + QStringLiteral("/files"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

class EmptyTrashFlow : public testing::Test {
protected:
    void SetUp() override {
        fixture.putInTrash(QStringLiteral("a.txt"), 4000);
        fixture.putInTrash(QStringLiteral("b & c.txt"), 9000);
        fixture.putInTrash(QStringLiteral("<b>d</b>.iso"), 30000);
        // The count is read from disk rather than assumed to be three, and the alert text is
        // compared against it.
        items = trashEntries(fixture).size();
        ASSERT_GE(items, 3);
        model = &fixture.started();
        model->refreshTrash();
        // Waiting for the measurement first means the button starts enabled, with counts in its
        // alert.
        ASSERT_TRUE(waitFor([this] { return model->trashContents().has_value(); }));
        // This constructor takes the model itself instead of a callback source. The window parents
        // and deletes the button.
        button = new EmptyTrashButton(*model, &window);
        window.show();
    }

    FixtureModel fixture;
    qsizetype items = 0;
    AppModel* model = nullptr;
    QWidget window;
    EmptyTrashButton* button = nullptr;
};

TEST_F(EmptyTrashFlow, ConfirmingEmptiesTheTrashAndRecordsIt) {
    EXPECT_EQ(button->text(), QStringLiteral("Empty the Trash\u2026"));
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isConfirming());
    EXPECT_TRUE(button->alert()->informativeText().startsWith(QString::number(items) +
                                                              QStringLiteral(" items, ")));

    QTest::mouseClick(button->alert()->confirmButton(), Qt::LeftButton);
    // The model's emptying shows on the button at once.
    EXPECT_TRUE(model->isEmptyingTrash());
    EXPECT_EQ(button->text(), QStringLiteral("Emptying the Trash\u2026"));
    EXPECT_FALSE(button->isEnabled());

    // The wait ends only once emptying has finished and the trash has been measured again at zero
    // items.
    ASSERT_TRUE(waitFor([this] {
        return !model->isEmptyingTrash() && model->trashContents() &&
               model->trashContents()->items == 0;
    }));
    EXPECT_TRUE(trashEntries(fixture).isEmpty());
    // A confirmed empty leaves exactly one history record, holding one entry whose item id is
    // "trash".
    ASSERT_EQ(model->history().size(), 1);
    ASSERT_EQ(model->history().first().entries.size(), 1);
    EXPECT_EQ(model->history().first().entries.first().itemID, QStringLiteral("trash"));
    // Measured empty: the button follows and can't be pressed.
    EXPECT_EQ(button->text(), QStringLiteral("Empty the Trash\u2026"));
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(EmptyTrashFlow, CancellingLeavesEverything) {
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isConfirming());
    QTest::mouseClick(button->alert()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(button->isConfirming());
    EXPECT_FALSE(model->isEmptyingTrash());
    // Lets any queued work run, so a wrongly started empty would show up in the checks below.
    QApplication::processEvents();
    EXPECT_EQ(trashEntries(fixture).size(), items);
    EXPECT_TRUE(model->history().isEmpty());
    EXPECT_TRUE(button->isEnabled());
}

} // namespace
