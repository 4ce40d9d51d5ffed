#pragma once

#include "FixtureModel.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace qm {
class MainWindow;
}

namespace qm::test {

// The whole program on a generated home, for tests that walk a road through
// the window as a user does: the real MainWindow (offscreen) over the real
// model, the shipped scanner run on the fake home and its system tree, and
// cleanups acting on the home's files and its own Trash.
//
// The home holds the fake home's usual tree (an AppImage with its desktop
// entry, a Trash with one file, developer caches, projects) plus, large
// enough for the plan to offer them, an item in each risk group the road
// picks from, several of them named with markup, "&", a line break or
// right-to-left text.
//
// Two gates hold work where a test must see a screen that would otherwise
// pass too quickly to look at: the scanner waits before it writes its report
// until releaseScan(), and, after holdTrash(), each move to the Trash waits
// until releaseTrash(). Both act on the real script and the real Trash.
//
// For the plan road, set environment() before window(): the plan server's
// address (`planServer`), the running apps a plan cleanup asks to quit
// (`runningApps`); the window and model are made on first use from it.
class EndToEndFixture {
public:
    // The names planted in the home. The first three must show literally
    // wherever the road shows them; the scanner leaves out a path with a line
    // break, so that one must show nowhere and break nothing.
    static QString markupName();      // an app's data folder under ~/.local/share
    static QString rightToLeftName(); // a project with build output
    static QString lineBreakName();   // a folder under ~/.local/share

    EndToEndFixture();
    ~EndToEndFixture();
    EndToEndFixture(const EndToEndFixture&) = delete;
    EndToEndFixture& operator=(const EndToEndFixture&) = delete;

    // What the model is made with (before window()).
    AppModel::Environment& environment() { return fixture_.environment(); }
    FixtureModel& fixture() { return fixture_; }
    const QString& home() const { return home_; }
    QString trashFiles() const;

    // The window, made and shown on first use (which starts the model).
    MainWindow& window();
    AppModel& model() { return fixture_.model(); }

    // The program started again: the window closed, a new model (with the
    // same clock and sleeper, no plan server) and a new window over the same
    // home and data folder.
    MainWindow& reopen();
    AppModel& reopenedModel() { return *secondModel_; }

    // The scanner has reached its report step and waits.
    bool scanIsHeld() const;
    // Lets the waiting scanner (and every later one) go on.
    void releaseScan();

    // From now on each move to the Trash waits for releaseTrash().
    void holdTrash();
    // A move to the Trash waits at the gate.
    bool trashIsHeld() const;
    void releaseTrash();

    // The planted items' folders.
    QString safeCache() const;    // usually safe: a build cache
    QString markupData() const;   // could hold your data: the app folder named markupName()
    QString projectBuild() const; // the right-to-left project's build output

private:
    struct Gate;

    void plantItems();
    void useHeldScanner();

    FixtureModel fixture_;
    QString home_;
    QTemporaryDir scripts_;
    std::shared_ptr<Gate> trashGate_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AppModel> secondModel_;
    std::unique_ptr<MainWindow> secondWindow_;
};

} // namespace qm::test
