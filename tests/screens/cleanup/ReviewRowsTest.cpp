/*
 * Tests ReviewView on plans where every item is picked: the password line, which appears only for
 * macOS picks outside the home and words one pick differently from several, and names from outside
 * that must reach the list rows and the group line unchanged. Each case builds a fresh
 * FixtureModel, applies a known report, picks all and shows the view. It then settles before
 * reading any widget.
 */
#include "FixtureModel.h"
#include "KnownReport.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/components/QA.h"
#include "screens/panes/SectionedListModel.h"

#include <QImage>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Picks every item of the resulting plan, not just the known entries. The returned model belongs
// to the fixture, so the fixture must outlive it.
AppModel& pickedAll(FixtureModel& fixture, const QList<Known>& known) {
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, known));
    for (const CleanupItem& item : model.plan().items)
        model.setPicked(item, true);
    return model;
}

// Picks outside the home ask for the administrator's password once; the
// line counts them. Only the macOS profile has such picks.
TEST(ReviewView, PasswordLineCountsThePicksOutsideTheHome) {
    const Known inside{"safe", "delete", ".cache/inside", 100'000'000};
    // Absolute paths under /Library/Caches; shared(1) to shared(3) give three distinct picks
    // outside the home. Relative paths such as inside's are taken under the fixture's home.
    const auto shared = [](int n) {
        return Known{"safe", "delete", QStringLiteral("/Library/Caches/com.example.%1").arg(n),
                     50'000'000};
    };
    struct Row {
        const char* name;
        const Platform* platform;
        QList<Known> known;
        const char* answer; // null: no password line
    };
    // The first macOS case words the count as "One pick" and the second as the digit "3 picks".
    // The Linux case has a pick outside the home under /var/cache, yet still expects no line.
    const Row rows[] = {
        {"nothing outside the home", &Platform::forMacOS(), {inside}, nullptr},
        {"one pick outside",
         &Platform::forMacOS(),
         {inside, shared(1)},
         "One pick is outside your home folder, so macOS asks for your administrator "
         "password once."},
        {"three picks outside",
         &Platform::forMacOS(),
         {shared(1), shared(2), shared(3)},
         "3 picks are outside your home folder, so macOS asks for your administrator "
         "password once."},
        {"Linux never asks",
         &Platform::forLinux(),
         {inside, Known{"safe", "delete", "/var/cache/app", 50'000'000}},
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture(*row.platform);
        AppModel& model = pickedAll(fixture, row.known);
        ReviewView view(model);
        view.resize(1100, 700);
        view.show();
        settle(2);
        // isVisibleTo(&view) checks whether the line is shown within the view rather than on
        // screen.
        EXPECT_EQ(view.password()->isVisibleTo(&view), row.answer != nullptr);
        if (row.answer) {
            EXPECT_EQ(view.password()->questionLabel()->text(), QStringLiteral("Your password"));
            EXPECT_EQ(view.password()->answerLabel()->text(), QString::fromUtf8(row.answer));
        }
    }
}

// Outside names reach the review's real rows as they are: right-to-left,
// very long, above U+FFFF, markup; the group line names them as plain text.
TEST(ReviewView, OutsideNamesShowLiterallyInRealRows) {
    const QString rtl = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627");
    const QString astral = QStringLiteral("\U0001F600 \U00020000 \U0001D49C");
    const QString markup = QStringLiteral("<b>R&D</b>");
    const QString longName = QString(3000, u'x');
    FixtureModel fixture;
    // The sixth Known field carries the app name; the fifth is left empty.
    AppModel& model = pickedAll(
        fixture, {{"safe", "delete", ".cache/rtl", 400'000'000, std::nullopt, rtl},
                  {"safe", "delete", ".cache/astral", 300'000'000, std::nullopt, astral},
                  {"safe", "delete", ".cache/markup", 200'000'000, std::nullopt, markup},
                  {"safe", "delete", ".cache/long", 100'000'000, std::nullopt, longName}});
    // Guards that all four entries became picks, so the loops below cover each name.
    ASSERT_EQ(model.pickedItems().size(), 4);
    ReviewView view(model);
    view.resize(1100, 700);
    view.show();
    settle(2);
    for (const CleanupItem& item : model.pickedItems()) {
        // Cut to 40 characters so the 3000-character name keeps the trace readable.
        SCOPED_TRACE(item.name.left(40).toStdString());
        // The kind follows the app's name; the app's text comes through whole.
        const int row = view.rows()->rowOf(item.id);
        ASSERT_GE(row, 0);
        const QModelIndex index = view.rows()->index(row);
        EXPECT_EQ(index.data().toString(), item.name);
        // Accessible text starts with the name and may add more after it.
        EXPECT_TRUE(index.data(Qt::AccessibleTextRole).toString().startsWith(item.name));
    }
    for (const QString& app : {rtl, astral, markup, longName}) {
        bool found = false;
        for (const CleanupItem& item : model.pickedItems())
            found = found || item.name.startsWith(app + u' ');
        EXPECT_TRUE(found) << app.left(40).toStdString();
    }
    // Plain text keeps the markup name from being rendered as bold.
    EXPECT_EQ(view.safeNames()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view.safeNames()->text().contains(markup));
    // The rows paint (the check for Qt warnings runs after every test).
    const QImage image = view.list()->viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
}

} // namespace
