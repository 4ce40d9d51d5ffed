/*
 * Tests the full disk access probe against fake directory trees. Each tree holds an optional
 * privacy database file and a home whose Library/Safari entry is one of four kinds: missing, an
 * empty folder, a folder with a file, or a plain file. The parameterized cases call
 * probeFullDiskAccessAt directly. RefusedForAnotherUser reruns the disabled child test as another
 * user, passing the paths through environment variables and reading back its printed answer. The
 * remaining cases cover the platform-level probe, the settings URL and the opener callback on
 * Linux and macOS.
 */
#include "scanning/FullDiskAccess.h"

#include "testkit/ChildCase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

enum class Database { Missing, Present };
enum class Safari { Missing, EmptyFolder, FolderWithFiles, File };

// A fake root holding a privacy database and a home folder, reachable for
// user nobody.
struct FakeSystem {
    // Created on construction and removed with the object, so each fake tree lives only as long as
    // its FakeSystem.
    QTemporaryDir dir;
    QString database;
    QString home;

    FakeSystem(Database db, Safari safari) {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        database = dir.filePath(QStringLiteral("TCC.db"));
        home = dir.filePath(QStringLiteral("Users/alex"));
        const QString folder = home + QStringLiteral("/Library/Safari");
        QDir().mkpath(home + QStringLiteral("/Library"));
        // Without a database, only the Library/Safari entry decides the probe's answer.
        if (db == Database::Present)
            write(database);
        switch (safari) {
        case Safari::Missing:
            break;
        case Safari::EmptyFolder:
            QDir().mkpath(folder);
            break;
        case Safari::FolderWithFiles:
            QDir().mkpath(folder);
            write(folder + QStringLiteral("/History.db"));
            break;
        // A plain file where the folder should be; the SafariNotAFolder case expects this to count
        // as no access.
        case Safari::File:
            write(folder);
            break;
        }
    }

    static void write(const QString& path) {
        QFile file(path);
        // ASSERT_TRUE returns from this void function on failure, so a failed open records a fatal
        // failure and skips the write.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SQLite format 3");
    }
};

struct ProbeCase {
    const char* name;
    Database database;
    Safari safari;
    bool expected;
};

class FullDiskAccessProbeTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(FullDiskAccessProbeTest, Probe) {
    const ProbeCase& c = GetParam();
    const FakeSystem system(c.database, c.safari);
    EXPECT_EQ(probeFullDiskAccessAt(system.database, system.home), c.expected);
}

// The lambda names each generated test after its case's name field. Note that an empty Safari
// folder still counts as access, while a file at that path does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskAccessProbeTest,
    testing::Values(ProbeCase{"DatabaseOpens", Database::Present, Safari::Missing, true},
                    ProbeCase{"SafariListed", Database::Missing, Safari::FolderWithFiles, true},
                    ProbeCase{"EmptySafariListed", Database::Missing, Safari::EmptyFolder, true},
                    ProbeCase{"NoSafari", Database::Missing, Safari::Missing, false},
                    ProbeCase{"SafariNotAFolder", Database::Missing, Safari::File, false}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

// The probe run as user nobody by DISABLED_ProbeInChild.
test::ChildCase probeAsNobody(const FakeSystem& system) {
    // The DISABLED_ prefix keeps the child case out of normal runs, so it is started here by its
    // full name and finds the paths in QM_PROBE_DATABASE and QM_PROBE_HOME.
    return {.test = QStringLiteral("FullDiskAccessChild.DISABLED_ProbeInChild"),
            .environment = {QStringLiteral("QM_PROBE_DATABASE=") + system.database,
                            QStringLiteral("QM_PROBE_HOME=") + system.home},
            .reachable = {system.dir.path()}};
}

// The child's answer, when it gave one as nobody.
std::optional<bool> answerOf(const test::ChildRun& run) {
    // An answer counts only if the child passed and printed the checked uid. A child that crashed
    // or ran as the test's own user therefore yields nullopt rather than a false that would look
    // like a refusal.
    if (!run.passed() || !run.output.contains("uid=65534"))
        return std::nullopt;
    if (run.output.contains("probe=1"))
        return true;
    if (run.output.contains("probe=0"))
        return false;
    // The child passed as the expected uid but printed no probe marker.
    return std::nullopt;
}

TEST(FullDiskAccessTest, RefusedForAnotherUser) {
    // Both guarded places exist but belong to root alone.
    const FakeSystem refused(Database::Present, Safari::FolderWithFiles);
    ::chmod(QFile::encodeName(refused.database).constData(), 0600);
    ::chmod(QFile::encodeName(refused.home + "/Library/Safari").constData(), 0700);
    // With the database at mode 0600 and the Safari folder at 0700, the other user can neither
    // open the one nor list the other, so the probe must answer false.
    QM_RUN_CHILD_CASE(first, probeAsNobody(refused));
    EXPECT_EQ(answerOf(first), false) << first.output.toStdString();

    // The database refused, the Safari folder readable: access.
    const FakeSystem listable(Database::Present, Safari::FolderWithFiles);
    ::chmod(QFile::encodeName(listable.database).constData(), 0600);
    // Only the database is narrowed here; the Safari folder keeps its default mode, so being able
    // to list it is enough for true.
    QM_RUN_CHILD_CASE(second, probeAsNobody(listable));
    EXPECT_EQ(answerOf(second), true) << second.output.toStdString();
}

// The child half of RefusedForAnotherUser; run only by it.
TEST(FullDiskAccessChild, DISABLED_ProbeInChild) {
    const QString database = qEnvironmentVariable("QM_PROBE_DATABASE");
    const QString home = qEnvironmentVariable("QM_PROBE_HOME");
    // Without both variables the child was not started by probeAsNobody; the assertion stops it
    // before printing, so answerOf sees a failed run.
    ASSERT_FALSE(database.isEmpty() || home.isEmpty());
    // This line is the whole output answerOf parses: the effective uid, and 1 or 0 for the probe.
    std::printf("uid=%u probe=%d\n", static_cast<unsigned>(::geteuid()),
                probeFullDiskAccessAt(database, home) ? 1 : 0);
}

TEST(FullDiskAccessTest, LinuxHasNoPermissionToProbe) {
    // On Linux the probe answers true even for a home that does not exist, there is no settings
    // URL, and opening the settings never calls the opener.
    EXPECT_TRUE(probeFullDiskAccess(Platform::forLinux(), QStringLiteral("/nonexistent")));
    EXPECT_FALSE(fullDiskAccessSettingsUrl(Platform::forLinux()));
    int calls = 0;
    openFullDiskAccessSettings([&](const QUrl&) { return ++calls, true; }, Platform::forLinux());
    EXPECT_EQ(calls, 0);
}

// The home is an input: the probe lists the Safari folder of the home it is
// given (the real privacy database is absent on this machine).
TEST(FullDiskAccessTest, ProbesTheHomeItIsGiven) {
    // If the real database exists, the probe may answer true from it whatever home is passed,
    // which would hide the effect of the home.
    if (QFile::exists(privacyDatabasePath()))
        GTEST_SKIP() << "this machine has the privacy database";
    const FakeSystem withSafari(Database::Missing, Safari::EmptyFolder);
    const FakeSystem without(Database::Missing, Safari::Missing);
    EXPECT_TRUE(probeFullDiskAccess(Platform::forMacOS(), withSafari.home));
    EXPECT_FALSE(probeFullDiskAccess(Platform::forMacOS(), without.home));
}

TEST(FullDiskAccessTest, SettingsPaneOnMacOS) {
    const std::optional<QUrl> url = fullDiskAccessSettingsUrl(Platform::forMacOS());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

    std::vector<QUrl> opened;
    // A refusal to open is not reported.
    openFullDiskAccessSettings(
        [&](const QUrl& u) {
            opened.push_back(u);
            return false;
        },
        Platform::forMacOS());
    // The opener is called exactly once, with the settings URL, even though it returns false.
    EXPECT_EQ(opened, std::vector<QUrl>{*url});
}

} // namespace
} // namespace qm
