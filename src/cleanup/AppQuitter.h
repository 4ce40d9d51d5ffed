#pragma once

#include "platform/RunningApps.h"
#include "support/Clock.h"
#include "support/Sleeper.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

namespace qm {

// Finds the running apps that a list of names means and asks them to quit,
// politely: each app may ask about unsaved work, and nothing is ever forced.
// Main thread only; it keeps no state between calls.
class AppQuitter {
public:
    // A running app and the name it was found under, as that name was asked for.
    struct Match {
        QString name;
        RunningApps::App app;
        bool operator==(const Match&) const = default;
    };

    // How often quit() looks whether the apps have gone.
    static constexpr std::chrono::milliseconds kPollInterval{300};

    // `apps`, `clock` and `sleeper` must outlive the quitter and every quit()
    // still running.
    AppQuitter(RunningApps& apps, const Clock& clock, Sleeper& sleeper)
        : apps_(apps), clock_(clock), sleeper_(sleeper) {}

    // The running apps that `names` mean, leaving out this program and apps
    // that have ended. The names are taken once each, in Unicode scalar order;
    // under each name come the apps that match it in the order they started.
    // An app matches when its name, or its bundle's file name without the
    // extension, equals the name ignoring case; an app that matches two names
    // is listed under both.
    std::vector<Match> runningApps(const QStringList& names) const;

    // Asks every matched app to quit, once each, then looks every 0.3 s
    // until all have ended or `timeoutSeconds` have passed (measured on the
    // monotonic clock; zero or less gives up after the first look). A wait
    // that ends early only brings the next look sooner. Returns the names
    // of the matches whose app is still running.
    QCoro::Task<QSet<QString>> quit(std::vector<Match> matches, double timeoutSeconds) const;

private:
    RunningApps& apps_;
    const Clock& clock_;
    Sleeper& sleeper_;
};

} // namespace qm
