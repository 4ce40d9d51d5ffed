#pragma once

#include "app/AppModel.h"
#include "testkit/FakeHome.h"
#include "testkit/standins/RecordingDesktop.h"
#include "testkit/standins/RecordingSleeper.h"
#include "testkit/standins/SettableClock.h"

#include <QDateTime>
#include <memory>

namespace qm::test {

// The real model for screen tests and the gallery: a generated home folder
// (the Trash lives in it), its own data folder beside it, a recording
// desktop, and a clock and sleeper that move only when told. States are set
// up through the model's own paths: files in the data folder before start(),
// then the model's operations.
class FixtureModel {
public:
    // The fixed moment the gallery and the screen tests run at.
    static QDateTime fixedNow();

    explicit FixtureModel(const Platform& platform = Platform::forLinux());
    ~FixtureModel();
    FixtureModel(const FixtureModel&) = delete;
    FixtureModel& operator=(const FixtureModel&) = delete;

    // Made on first use with the environment as it is then.
    AppModel& model();
    // model() followed by its start().
    AppModel& started();

    // Before start(): the welcome marker, and a hand-written report
    // (tests/screens/fixtures) kept as the data folder's last scan.
    void markWelcomeDone();
    void storeLastScan(const QString& fixtureName);
    // Before start(): the data folder's history, newest record first.
    void storeHistory(const QList<CleanupRecord>& newestFirst);

    // Puts a file of `bytes` bytes into the home's Trash, with its record,
    // as a file manager does.
    void putInTrash(const QString& name, std::int64_t bytes);
    QString trashFolder() const;

    const Platform& platform() const { return *platform_; }
    FakeHome& home() { return home_; }
    const QString& dataFolder() const { return dataFolder_; }
    RecordingDesktop& desktop() { return *desktop_; }
    SettableClock& clock() { return *clock_; }
    RecordingSleeper& sleeper() { return *sleeper_; }
    // Before model(): what the model is made with.
    AppModel::Environment& environment() { return environment_; }

private:
    const Platform* platform_;
    FakeHome home_;
    QString dataFolder_;
    std::shared_ptr<RecordingDesktop> desktop_;
    std::shared_ptr<SettableClock> clock_;
    std::shared_ptr<RecordingSleeper> sleeper_;
    AppModel::Environment environment_;
    std::unique_ptr<AppModel> model_;
};

} // namespace qm::test
