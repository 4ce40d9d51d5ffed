// Panes that scroll down never scroll sideways: at the window's narrowest
// every such pane holds its content whole, and that narrowest still fits the
// window's default size, also with long names from the disk.
#include "FixtureModel.h"
#include "screens/panes/VerticalScrollArea.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct NarrowRow {
    const char* name;
    SidebarItem selection;
    // Done to the started model before the window is measured.
    std::function<void(FixtureModel&)> setUp;
};

void PrintTo(const NarrowRow& row, std::ostream* out) {
    *out << row.name;
}

// An item never to suggest again whose path is one long name.
void ignoreLongPath(FixtureModel& fixture) {
    AppModel& model = fixture.model();
    CleanupItem item = model.plan().items.first();
    item.paths = {fixture.home().home() + QLatin1Char('/') + QString(3000, u'n')};
    model.ignore(item);
}

class NarrowWindowTest : public testing::TestWithParam<NarrowRow> {};

TEST_P(NarrowWindowTest, PanesThatScrollDownNeverScrollSideways) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    if (GetParam().setUp)
        GetParam().setUp(fixture);
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    model.setSelection(GetParam().selection);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    // The narrowest the window allows, within its default size.
    const int narrowest = std::max(window.minimumSizeHint().width(), window.minimumWidth());
    EXPECT_LE(narrowest, 1280);
    window.resize(narrowest, 820);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    int seen = 0;
    for (auto* scroll : window.findChildren<VerticalScrollArea*>()) {
        if (!scroll->isVisible() || !scroll->widget())
            continue;
        ++seen;
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width())
            << scroll->parentWidget()->metaObject()->className();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    }
    EXPECT_GT(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, NarrowWindowTest,
    testing::Values(NarrowRow{"home", SidebarItem::home(), nullptr},
                    NarrowRow{"settings", SidebarItem::settings(), nullptr},
                    NarrowRow{"settings_with_a_long_path", SidebarItem::settings(), ignoreLongPath},
                    NarrowRow{"system_data", SidebarItem::systemData(), nullptr}),
    [](const testing::TestParamInfo<NarrowRow>& info) { return std::string(info.param.name); });

} // namespace
