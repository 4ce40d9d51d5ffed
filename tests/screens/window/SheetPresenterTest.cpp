/*
 * Tests SheetPresenter, which ties boolean flags on a QObject (getter, setter and change signal)
 * to dialogs it shows window-modal over a host widget, one at a time. Each test raises or lowers
 * Flags and then checks the shown sheet, its slot, the waiting queue and how many dialogs the
 * factory has built. Closing a sheet by key, by accept or by the model lowers its flag, and the
 * dialog is deleted later, so tests call settle() before checking that a QPointer went null. Flags
 * raised while a sheet shows, or while the host is hidden, wait in the order they were raised;
 * replacing() lets a newly raised sheet take the shown one's place.
 */
#include "screens/window/SheetPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Two flags with a change signal each, as the model's plan state has them.
class Flags : public QObject {
    Q_OBJECT
public:
    bool first() const { return first_; }
    bool second() const { return second_; }
    // Emits only on a real change, so setting a flag to the value it already has gives the
    // presenter no signal to act on.
    void setFirst(bool on) {
        if (first_ != on) {
            first_ = on;
            emit firstChanged();
        }
    }
    void setSecond(bool on) {
        if (second_ != on) {
            second_ = on;
            emit secondChanged();
        }
    }

signals:
    // The presenter is handed these signals in add() and reacts to them as the model's own change
    // signals.
    void firstChanged();
    void secondChanged();

private:
    bool first_ = false;
    bool second_ = false;
};

// A host window with a presenter for two test dialogs, named after their
// slots; every dialog made is counted.
class SheetPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 300);
        presenter = new SheetPresenter(&host);
        // add() takes the object, getter, setter, change signal and a factory, and returns the
        // slot number that shownSlot() and waiting() report.
        first = presenter->add(&flags, &Flags::first, &Flags::setFirst, &Flags::firstChanged,
                               [this](QWidget* parent) { return make("first", parent); });
        second = presenter->add(&flags, &Flags::second, &Flags::setSecond, &Flags::secondChanged,
                                [this](QWidget* parent) { return make("second", parent); });
        // The host is shown only after both slots exist; with both flags false nothing opens yet.
        host.show();
    }

    // Every dialog built goes through here, so `made` tells a fresh dialog from a reused one; the
    // fixed 200x100 size leaves the sheet smaller than the host for the centring test.
    QDialog* make(const char* name, QWidget* parent) {
        auto* dialog = new QDialog(parent);
        dialog->setObjectName(QString::fromLatin1(name));
        dialog->resize(200, 100);
        ++made;
        return dialog;
    }

    QString shownName() const {
        QDialog* shown = presenter->shownSheet();
        // An empty name when nothing shows lets comparisons fail plainly instead of dereferencing
        // null.
        return shown ? shown->objectName() : QString();
    }

    // Sheets are deleted later, by the loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget host;
    Flags flags;
    SheetPresenter* presenter = nullptr;
    // Stays -1 until SetUp stores the slot numbers that add() returns.
    int first = -1;
    int second = -1;
    int made = 0;
};

TEST_F(SheetPresenterTest, ARaisedFlagOpensItsSheetWindowModalOnTheHost) {
    flags.setFirst(true);
    QDialog* sheet = presenter->shownSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shownName(), "first");
    EXPECT_EQ(presenter->shownSlot(), first);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &host);
    // Raising it again changes nothing.
    flags.setFirst(false);
    // Lowering closes the first dialog and raising builds another, so two were made; sync() with
    // the flag already shown must not build a third.
    flags.setFirst(true);
    settle();
    EXPECT_EQ(made, 2);
    presenter->sync();
    EXPECT_EQ(made, 2);
}

TEST_F(SheetPresenterTest, UserAndModelCloses) {
    struct Row {
        const char* name;
        std::function<void(QDialog*, Flags&)> close;
    };
    const Row rows[] = {
        {"Escape", [](QDialog* sheet, Flags&) { QTest::keyClick(sheet, Qt::Key_Escape); }},
        {"accepted", [](QDialog* sheet, Flags&) { sheet->accept(); }},
        {"the model lowers the flag", [](QDialog*, Flags& f) { f.setFirst(false); }},
    };
    // All rows share one fixture, so each starts from the flag the previous row lowered.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        flags.setFirst(true);
        // A QPointer, so deletion after settle() shows as null rather than leaving a dangling
        // pointer.
        const QPointer<QDialog> sheet = presenter->shownSheet();
        ASSERT_NE(sheet, nullptr);
        row.close(sheet, flags);
        EXPECT_FALSE(flags.first());
        EXPECT_EQ(presenter->shownSheet(), nullptr);
        EXPECT_FALSE(presenter->shownSlot().has_value());
        settle();
        EXPECT_TRUE(sheet.isNull());
    }
}

TEST_F(SheetPresenterTest, ASecondFlagWaitsForTheShownSheet) {
    flags.setFirst(true);
    QDialog* shown = presenter->shownSheet();
    flags.setSecond(true);
    EXPECT_EQ(presenter->shownSheet(), shown);
    EXPECT_EQ(presenter->waiting(), QList<int>{second});
    // Only one dialog so far: a waiting sheet is not built until its turn.
    EXPECT_EQ(made, 1);

    // The model lowering a waiting flag drops it from the queue.
    flags.setSecond(false);
    EXPECT_TRUE(presenter->waiting().isEmpty());
    flags.setSecond(true);

    // Closing the first by key lowers its flag and opens the waiting second in the same call.
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_FALSE(flags.first());
    EXPECT_TRUE(flags.second());
    EXPECT_EQ(shownName(), "second");
    EXPECT_TRUE(presenter->shownSheet()->isVisible());
    EXPECT_TRUE(presenter->waiting().isEmpty());

    // The model closing the shown sheet lets the next one in as well.
    flags.setFirst(true);
    EXPECT_EQ(presenter->waiting(), QList<int>{first});
    // Lowering the shown second from the model lets the queued first in.
    flags.setSecond(false);
    EXPECT_EQ(shownName(), "first");
}

TEST_F(SheetPresenterTest, ReplacingClosesTheShownSheetAsAUserWould) {
    flags.setFirst(true);
    const QPointer<QDialog> old = presenter->shownSheet();
    // A flag raised inside the callback takes the shown sheet's place at once, and the old sheet's
    // flag is lowered as if the user closed it.
    presenter->replacing([this] { flags.setSecond(true); });
    EXPECT_FALSE(flags.first());
    EXPECT_TRUE(flags.second());
    EXPECT_EQ(shownName(), "second");
    EXPECT_TRUE(presenter->waiting().isEmpty());
    settle();
    EXPECT_TRUE(old.isNull());

    // Nothing raised: the shown sheet stays.
    QDialog* shown = presenter->shownSheet();
    presenter->replacing([] {});
    EXPECT_EQ(presenter->shownSheet(), shown);
    EXPECT_TRUE(flags.second());

    // Outside replacing() the next flag waits again.
    flags.setFirst(true);
    EXPECT_EQ(presenter->shownSheet(), shown);
    EXPECT_EQ(presenter->waiting(), QList<int>{first});
}

TEST_F(SheetPresenterTest, FlagsRaisedWhileTheHostIsHiddenWaitForItsShow) {
    host.hide();
    flags.setSecond(true);
    flags.setFirst(true);
    EXPECT_EQ(presenter->shownSheet(), nullptr);
    EXPECT_EQ(made, 0);
    host.show();
    // The first raised opens first.
    EXPECT_EQ(shownName(), "second");
    EXPECT_EQ(presenter->waiting(), QList<int>{first});
}

// Deleting the presenter closes the dialog but leaves the flag raised.
TEST_F(SheetPresenterTest, AGoingPresenterClosesItsSheetAndLeavesTheFlag) {
    flags.setFirst(true);
    const QPointer<QDialog> sheet = presenter->shownSheet();
    delete presenter;
    presenter = nullptr;
    EXPECT_TRUE(flags.first());
    settle();
    EXPECT_TRUE(sheet.isNull());
    // A new presenter on the host shows it again.
    presenter = new SheetPresenter(&host);
    presenter->add(&flags, &Flags::first, &Flags::setFirst, &Flags::firstChanged,
                   [this](QWidget* parent) { return make("first", parent); });
    // No change signal fires for a flag that is already raised, so sync() is what lets the new
    // presenter find it.
    presenter->sync();
    EXPECT_EQ(shownName(), "first");
}

TEST_F(SheetPresenterTest, ASheetOpenedWithItsWindowStaysCentredWhereverTheWindowGoes) {
    // Raised before the window shows, as a sheet due at start-up is; the
    // window manager then places the window, and later the user moves and
    // resizes it, and the sheet grows.
    host.hide();
    host.move(0, 0);
    flags.setFirst(true);
    host.show();
    QDialog* sheet = presenter->shownSheet();
    ASSERT_NE(sheet, nullptr);
    const auto centred = [&] {
        const QPoint off = sheet->frameGeometry().center() - host.frameGeometry().center();
        // Up to one pixel of slack for rounding when centres of odd sizes are compared.
        return qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1;
    };
    EXPECT_TRUE(centred());
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"placed by the window manager", [&] { host.move(300, 200); }},
        {"moved", [&] { host.move(120, 80); }},
        {"resized", [&] { host.resize(700, 500); }},
        {"the sheet grows", [&] { sheet->resize(260, 180); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Lets the move and resize events be delivered before the position is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(centred()) << sheet->frameGeometry().x() << "," << sheet->frameGeometry().y();
    }
}

} // namespace

#include "SheetPresenterTest.moc"
