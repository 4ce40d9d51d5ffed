#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qm::test {

class FixtureModel;

// A test-written scanner script for a FixtureModel (set before model()): it
// reports one progress line, "@progress 42 Measuring caches", then waits
// until release(); it then exits with the given status, or, with a fixture
// report named, writes that report and succeeds.
class HeldScanner {
public:
    explicit HeldScanner(FixtureModel& fixture);

    // Lets the waiting run end with `status`.
    void release(int status);
    // Lets it end by writing the fixture report `fixtureName`.
    void finishWith(const QString& fixtureName);
    // The next run waits again.
    void hold();

private:
    QTemporaryDir folder_;
};

} // namespace qm::test
