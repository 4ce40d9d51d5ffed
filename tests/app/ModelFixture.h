/*
 * Builds an AppModel over a temporary folder. The constructor fills an Environment with a home, a
 * data folder, the platform and a shared desktop, clock and sleeper. model() moves that
 * Environment into the model on its first call.
 */
#pragma once

#include "app/AppModel.h"
#include "testkit/TestRoot.h"
#include "testkit/standins/RecordingDesktop.h"
#include "testkit/standins/RecordingSleeper.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace qm::test {

// A model over a fresh data folder in the test root, with a recording
// desktop and a clock that moves only when the test says.
struct ModelFixture {
    explicit ModelFixture(const Platform& platform = Platform::forLinux())
        : dir(testRoot() + QStringLiteral("/model-XXXXXX")) {
        home = dir.path() + QStringLiteral("/home/alice");
        QDir().mkpath(home);
        dataFolder = dir.path() + QStringLiteral("/data");
        environment.platform = &platform;
        environment.home = home;
        environment.files = AppFiles(dataFolder);
        environment.desktop = desktop;
        environment.clock = clock;
        environment.sleeper = sleeper;
    }

    // Made lazily so derived fixtures can set more environment fields in their constructors. After
    // the first call environment is moved-from, and later edits reach no model.
    AppModel& model() {
        if (!made)
            made = std::make_unique<AppModel>(std::move(environment));
        return *made;
    }

    QTemporaryDir dir;
    QString home;
    QString dataFolder;
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    std::shared_ptr<SettableClock> clock = std::make_shared<SettableClock>();
    // The sleeper takes the clock by reference, so clock must stay declared before it.
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>(*clock);
    AppModel::Environment environment;
    std::unique_ptr<AppModel> made;
};

} // namespace qm::test
