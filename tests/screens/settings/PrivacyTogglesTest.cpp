#include "FixtureModel.h"
#include "app/AppModel.h"
#include "plan/TessaryState.h"
#include "plan/TessaryStore.h"
#include "screens/settings/SettingsView.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The two plan settings: the toggles show what "tessary.json" holds at
// start-up, a click writes the file at once, and a change made elsewhere
// moves the toggle in place.
TEST(SettingsView, PrivacyTogglesWriteThePlanSettings) {
    FixtureModel fixture;
    QDir().mkpath(fixture.dataFolder());
    const TessaryStore store(fixture.dataFolder());
    TessaryStore::Saved stored;
    stored.replaceFileNames = false;
    stored.askBeforeEach = true;
    store.saveSettings(stored);
    AppModel& model = fixture.started();
    SettingsView view(model);
    view.resize(900, 1400);
    view.show();
    QCoreApplication::processEvents();
    QCheckBox* replace = view.replaceFileNamesToggle();
    QCheckBox* ask = view.askBeforeEachToggle();
    ASSERT_TRUE(replace->isEnabled());
    ASSERT_TRUE(ask->isEnabled());
    EXPECT_FALSE(replace->isChecked());
    EXPECT_TRUE(ask->isChecked());

    struct Step {
        const char* name;
        QCheckBox* toggle;
        bool replaceAfter;
        bool askAfter;
    };
    const Step steps[] = {{"replace on", replace, true, true},
                          {"ask off", ask, true, false},
                          {"replace off", replace, false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // On the box, at the leading end.
        QTest::mouseClick(step.toggle, Qt::LeftButton, {}, QPoint(8, step.toggle->height() / 2));
        const std::optional<TessaryStore::Saved> written = store.loadSettings();
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->replaceFileNames, step.replaceAfter);
        EXPECT_EQ(written->askBeforeEach, step.askAfter);
        // The device id is the one already stored.
        EXPECT_EQ(written->deviceID, stored.deviceID);
        EXPECT_EQ(model.tessary().saved().replaceFileNames, step.replaceAfter);
        EXPECT_EQ(model.tessary().saved().askBeforeEach, step.askAfter);
    }

    model.setAskBeforeEach(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ask->isChecked());
    EXPECT_FALSE(replace->isChecked());
}

// Without a plan server the plan settings do nothing: the toggles are shown
// off-limits, with the reason under them, and a click writes nothing.
TEST(SettingsView, WithoutAPlanServerThePlanTogglesAreOffLimits) {
    FixtureModel fixture;
    fixture.environment().planServer.reset();
    AppModel& model = fixture.started();
    SettingsView view(model);
    view.resize(900, 1400);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.replaceFileNamesToggle()->isEnabled());
    EXPECT_FALSE(view.askBeforeEachToggle()->isEnabled());
    const QString reason = QStringLiteral(
        "Personal plans need a plan server, and this copy of Quillmoor has none set.");
    bool said = false;
    for (const QLabel* label : view.findChildren<QLabel*>())
        said = said || (label->text() == reason && label->isVisibleTo(&view));
    EXPECT_TRUE(said);
    const bool before = model.tessary().saved().askBeforeEach;
    QTest::mouseClick(view.askBeforeEachToggle(), Qt::LeftButton, {},
                      QPoint(8, view.askBeforeEachToggle()->height() / 2));
    EXPECT_EQ(model.tessary().saved().askBeforeEach, before);
}

} // namespace
