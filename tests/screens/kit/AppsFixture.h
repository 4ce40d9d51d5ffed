#pragma once

#include "FixtureModel.h"
#include "testkit/standins/FakeRunningApps.h"

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qm::test {

// Three apps of a report in a FixtureModel's fake home, largest first:
// - Editor: an AppImage in ~/Applications with a desktop entry (its icon a
//   PNG file), three leftovers (config, cache, the entry itself), opened
//   3 days ago, version 2.1;
// - a second AppImage whose name holds markup, "&" and a line break, opened
//   today, from the store, without entry or leftovers;
// - an app outside the Applications folders, without name, id or size, last
//   opened 400 days ago: it can't be uninstalled.
// With applyKinds(), four more, one of each kind a Linux package manager
// installs:
// - Notes: a Flatpak of the user's installation, its data in ~/.var/app;
// - Photos: a Flatpak of the system's installation;
// - Chat: a snap, its data in ~/snap;
// - Web Browser: a Debian package.
// Made before the model: it gives the model fake running apps, and a tool
// runner that records the commands instead of running them.
class AppsFixture {
public:
    explicit AppsFixture(FixtureModel& fixture);

    // The report of the three apps, applied to the (started) model.
    void apply();
    QByteArray reportJson(bool withKinds = false) const;
    // The report of all seven.
    void applyKinds();
    // The tool commands the model's cleanups ran, in order.
    const QList<ToolCommand>& toolRuns() const { return *toolRuns_; }

    FakeRunningApps& running() { return *running_; }
    QString editor;
    QString editorConfig;
    QString editorCache;
    QString editorEntry;
    QString editorIcon;
    QString paint;
    QString paintName;
    QString viewer;
    QString notes;
    QString notesData;
    QString photos;
    QString chat;
    QString chatData;
    QString browser;
    // Paint came from an app store (a macOS fact; a Linux picture leaves it
    // out). Read when the report is made.
    bool paintFromAppStore = true;

private:
    QString kinds() const;

    FixtureModel& fixture_;
    std::shared_ptr<FakeRunningApps> running_;
    std::shared_ptr<QList<ToolCommand>> toolRuns_;
};

// Holds leftover lookups until opened; opens itself when it goes, so a held
// lookup never outlives the test (the model's pool waits for it).
class LookupGate {
public:
    ~LookupGate() { open(); }
    void open();
    // Blocks until open.
    void wait();
    // How many lookups have come to the gate.
    int arrivals() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int arrivals_ = 0;
};

} // namespace qm::test
