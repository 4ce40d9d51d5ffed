#pragma once

#include "platform/DirectoryLister.h"
#include "platform/Platform.h"
#include "scanning/LastProgress.h"
#include "scanning/ScanChannel.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace qm {

// Runs scans of the disk. A scan has three phases, one after another: the
// scanner script prints the walk spec ("--walk-spec"), the disk walker
// measures what it lists into a private walk folder, and the script runs again
// to write the report ("--out", with "--walked" when the walk succeeded). When
// the walk spec or the walk fails, the second run measures everything itself.
// The walk folder is removed whatever happens; the report file is left for
// the consumer.
// A home the scanner cannot carry through its line-based files, or one that
// is the whole system, is refused before anything runs; a report run that
// writes no line for the silence limit ends as failed, and one that ends with
// kIncompleteStatus (a part or a table of the scanner is missing or can't be
// read) as the incomplete scanner, whose message asks to reinstall.
class ScanService {
public:
    // The scanner's exit status for an installation it can't run from.
    static constexpr int kIncompleteStatus = 3;

    struct Settings {
        // `home` is the home folder to measure; `platform` the profile that
        // judges whether it can be scanned and whose $XDG_DATA_HOME the
        // scripts get (none when the profile's is empty).
        Settings(QString home, const Platform& platform)
            : home(std::move(home)), platform(&platform) {}

        QString home;
        const Platform* platform;
        // The scanner script; absent when it is not installed.
        std::optional<QString> scriptPath;
        // Everything below has the program's own value by default; tests
        // change it.
        QString shell = QStringLiteral("/bin/bash");
        // All the scripts get but $XDG_DATA_HOME, which is the profile's;
        // default: this process's environment.
        std::optional<QStringList> environment;
        // Default: the environment's $TMPDIR when it is an absolute folder
        // that can be written, else /tmp. The scripts get it as $TMPDIR.
        QString temporaryFolder;
        std::chrono::milliseconds walkSpecLimit{std::chrono::seconds(30)};
        double stallLimit = 600.0;
        // The report run ends as failed when it writes no line for this long.
        std::chrono::milliseconds reportSilenceLimit{std::chrono::seconds(600)};
        // How long a script that was asked to end may take to do so before
        // the scan goes on without it.
        std::chrono::milliseconds terminationGrace{std::chrono::seconds(5)};
        DirectoryLister::Factory makeLister; // default: the system's
    };

    explicit ScanService(Settings settings);

    const Settings& settings() const { return settings_; }

    // Starts a scan on a thread of its own and returns at once. Its events
    // reach `channel`; when the consumer stops listening, the scan is
    // cancelled: the running script is asked to end, the walk stops at its
    // next tick, and the stream ends cancelled once the walk folder is gone.
    void scan(std::shared_ptr<ScanChannel> channel) const;

    // Where the scanner is: `<prefix>/share/quillmoor/scan.sh` for a program
    // in `<prefix>/bin`; in a build tree (`executableDir` inside `buildTree`),
    // the source tree's `resources/scan.sh`. Nothing when neither exists.
    static std::optional<QString> locateScript(const QString& executableDir,
                                               const QString& buildTree,
                                               const QString& sourceResources);
    // The same for the running program.
    static std::optional<QString> locateScript();

    // Walker threads: min(max(2 x cores, 4), 16), where cores are the CPUs
    // this thread may run on (a taskset pin lowers it).
    static int walkerThreadCount();
    static int walkerThreadCount(int cores);

    // Why `home` cannot be scanned, or nothing when it can: a path with a tab
    // or a line break, or that is not UTF-8 (its name came with the
    // replacement character), would come back wrong through the scanner's
    // line-based files; "/" or a system folder (resolved through links) would
    // measure the whole system as the home; a folder that holds another
    // account's home (the profile's home forms under `systemRoot`, "" for the
    // real system) would offer that account's files as the user's.
    static std::optional<QString> homeRefusal(const QString& home, const Platform& platform,
                                              const QString& systemRoot = {});

    // One line of the report run's standard error. "@progress N [message]"
    // maps N (clamped to 0...100) onto from...to and reports it; "@done..."
    // is dropped; any other non-empty line is a diagnostic, of which only the
    // last three are kept.
    static void handleScannerLine(QByteArrayView line, int from, int to, LastProgress& progress,
                                  std::deque<QString>& diagnostics);

private:
    Settings settings_;
};

} // namespace qm
