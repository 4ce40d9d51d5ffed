/*
 * Finds running apps by name, asks them to quit, then polls until they end. runningApps drops this
 * process and apps that have already ended. It takes each name once, orders the names by their NFC
 * form and pairs each name with every app it matches. quit sends one request per distinct process
 * and then sleeps in kPollInterval steps until a monotonic deadline. It reports the names whose
 * app is still alive. Every name comparison uses the NFC form and ignores case.
 */
#include "cleanup/AppQuitter.h"

#include "support/TextList.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Names are compared as the desktop shows them: composed and decomposed
// accents count as the same text.
QString canonical(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

bool sameText(const QString& a, const QString& b) {
    return QString::compare(canonical(a), canonical(b), Qt::CaseInsensitive) == 0;
}

// The bundle's file name without its extension: "/opt/Tool.AppImage" gives
// "Tool"; a leading dot does not start an extension.
QString bundleStem(QString path) {
    // Trailing slashes are dropped first, so "/opt/Tool.app/" still gives "Tool"; a lone "/" is
    // kept.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps ".hidden" whole, and dot + 1 < size keeps a trailing dot, so "Tool." stays
    // "Tool.".
    if (dot > 0 && dot + 1 < name.size())
        name.truncate(dot);
    return name;
}

bool matches(const RunningApps::App& app, const QString& name) {
    if (app.localizedName && sameText(*app.localizedName, name))
        return true;
    return app.bundlePath && sameText(bundleStem(*app.bundlePath), name);
}

Clock::Instant::duration timeoutDuration(double seconds) {
    // Longer than any caller waits, and far from the clock's limits.
    constexpr double kLongest = 365.0 * 24 * 3600;
    // The negated test also sends NaN to zero, because any comparison with NaN is false.
    if (!(seconds > 0))
        return Clock::Instant::duration::zero();
    // Clamping before the cast keeps huge or infinite inputs from overflowing the integer
    // duration.
    return std::chrono::duration_cast<Clock::Instant::duration>(
        std::chrono::duration<double>(std::min(seconds, kLongest)));
}

} // namespace

std::vector<AppQuitter::Match> AppQuitter::runningApps(const QStringList& names) const {
    std::vector<RunningApps::App> running;
    const pid_t own = apps_.ownPid();
    for (RunningApps::App& app : apps_.list()) {
        if (app.pid != own && !apps_.isTerminated(app))
            running.push_back(std::move(app));
    }

    QStringList unique;
    QSet<QString> seen;
    for (const QString& name : names) {
        // The first spelling given is the one kept, so a decomposed copy of an earlier composed
        // name is dropped.
        if (!seen.contains(canonical(name))) {
            seen.insert(canonical(name));
            unique << name;
        }
    }
    std::stable_sort(unique.begin(), unique.end(), [](const QString& a, const QString& b) {
        return scalarLess(canonical(a), canonical(b));
    });

    std::vector<Match> result;
    // Names form the outer loop, so the matches are grouped by name, and within a name they follow
    // the order of the running list.
    for (const QString& name : unique) {
        for (const RunningApps::App& app : running) {
            if (matches(app, name))
                result.push_back({name, app});
        }
    }
    return result;
}

QCoro::Task<QSet<QString>> AppQuitter::quit(std::vector<Match> matches,
                                            double timeoutSeconds) const {
    // An app listed under two names is asked once.
    std::vector<RunningApps::App> asked;
    for (const Match& match : matches) {
        const bool already = std::any_of(asked.begin(), asked.end(), [&](const auto& app) {
            return app.sameProcess(match.app);
        });
        if (already)
            continue;
        asked.push_back(match.app);
        // An app that ended after runningApps stays in asked without a request; the wait loop then
        // counts it as gone.
        if (!apps_.isTerminated(match.app))
            apps_.requestQuit(match.app);
    }

    const Clock::Instant deadline = clock_.monotonic() + timeoutDuration(timeoutSeconds);
    const auto anyRunning = [&] {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const auto& app) { return !apps_.isTerminated(app); });
    };
    // With a zero timeout the deadline has already passed, so the loop neither looks nor sleeps,
    // and the scan below is the only check.
    while (clock_.monotonic() < deadline && anyRunning())
        co_await sleeper_.sleep(kPollInterval);

    QSet<QString> stillRunning;
    // Every match is checked, not only the ones asked, so a process listed under two names gives
    // both names while it runs.
    for (const Match& match : matches) {
        if (!apps_.isTerminated(match.app))
            stillRunning.insert(match.name);
    }
    co_return stillRunning;
}

} // namespace qm
