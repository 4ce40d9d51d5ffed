/*
 * Tests realHomePath, which takes the home folder from the account's password entry rather than
 * from HOME, plus the UUID text helpers. lookUpHomePath prefers the entry's folder and falls back
 * to the process home only when that field is null or empty. Every thread gets the very same
 * stored QString. The long-entry case needs root: it runs a child in its own mount namespace with
 * a temporary password file bound over /etc/passwd, and the disabled child test prints what it
 * finds.
 */
#include "support/RealHome.h"

#include "support/Uuid.h"
#include "testkit/ChildCase.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qm;

TEST(RealHome, PasswordEntryWinsOverTheProcessHome) {
    EXPECT_EQ(detail::lookUpHomePath("/home/alice", "/tmp/elsewhere"),
              QStringLiteral("/home/alice"));
    // An empty field counts as missing, the same as null.
    EXPECT_EQ(detail::lookUpHomePath("", "/tmp/elsewhere"), QStringLiteral("/tmp/elsewhere"));
    EXPECT_EQ(detail::lookUpHomePath(nullptr, "/tmp/elsewhere"), QStringLiteral("/tmp/elsewhere"));
}

TEST(RealHome, IgnoresHomeVariableAndIsTheSameOnEveryThread) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // A folder that doesn't exist, so a result taken from the variable would show.
    qputenv("HOME", "/nowhere/at/all");
    std::vector<const QString*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &realHomePath(); });
    for (auto& t : threads)
        t.join();
    for (const QString* value : seen) {
        // Same address: the value is computed once and shared by all threads.
        EXPECT_EQ(value, seen.front());
        EXPECT_EQ(*value, QString::fromLocal8Bit(entry->pw_dir));
    }
}

// An account whose password entry is longer than the size the system suggests
// for the lookup buffer (a long comment field, as directory services give)
// still gets its own home, not the process's.
TEST(RealHome, LongPasswordEntryStillGivesItsHome) {
    // Binding a file over /etc/passwd needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to replace the password file in a mount namespace";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString passwdFile = dir.filePath(QStringLiteral("passwd"));
    {
        QFile file(passwdFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The entry is for uid 0, which the child runs as, with a 4000-character comment field.
        // The home is a path found nowhere else, so seeing it proves it came from this file.
        file.write("root:x:0:0:" + QByteArray(4000, 'x') + ":/qm-long-entry-home:/bin/sh\n");
    }
    // The mount happens only inside the child's namespace, so the system's /etc/passwd is
    // untouched. HOME points elsewhere, so a fallback to the process home would show.
    QM_RUN_CHILD_CASE(run,
                      {.test = QStringLiteral("RealHomeChild.DISABLED_Print"),
                       .as = test::ChildCase::As::OwnMountNamespace,
                       .environment = {QStringLiteral("HOME=/nowhere/at/all"),
                                       QStringLiteral("QM_PASSWD=") + passwdFile},
                       .mountScript = QStringLiteral("mount --bind \"$QM_PASSWD\" /etc/passwd")});
    ASSERT_TRUE(run.passed()) << run.output.toStdString();
    // Matched with its newline, so a longer path that merely starts the same doesn't pass.
    EXPECT_TRUE(run.output.contains("home=/qm-long-entry-home\n")) << run.output.toStdString();
}

// The child half of LongPasswordEntryStillGivesItsHome; run only by it.
TEST(RealHomeChild, DISABLED_Print) {
    std::printf("home=%s\n", realHomePath().toLocal8Bit().constData());
}

TEST(Uuid, UpperAndLowerCaseForms) {
    const QString upper = newUuidText();
    const QString lower = newLowercaseUuidText();
    // 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(upper.size(), 36);
    EXPECT_EQ(upper, upper.toUpper());
    EXPECT_EQ(lower, lower.toLower());
    EXPECT_TRUE(isUuidText(upper));
    EXPECT_TRUE(isUuidText(lower));
    // The two calls give different UUIDs, not one UUID in two cases.
    EXPECT_NE(upper.toLower(), lower);
    EXPECT_FALSE(isUuidText(u"not-a-uuid"));
    // Braces are refused; only the bare 36-character form counts.
    EXPECT_FALSE(isUuidText(QString("{" + upper + "}")));
}

TEST(Uuid, TextFormNeedsHexDigitsAndHyphensInPlace) {
    struct Case {
        const char* name;
        const char* text;
        bool uuid;
    };
    // Hex digits of either case are accepted. A non-hex digit, a hyphen moved or replaced, or a
    // text one character short is refused.
    for (const Case& c : {
             Case{"Nil", "00000000-0000-0000-0000-000000000000", true},
             Case{"Mixed case", "0f8E4a2C-1b3d-4C5e-9f60-A1b2c3D4e5F6", true},
             Case{"Not hex", "0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5G6", false},
             Case{"Hyphen moved", "0F8E4A2C1-B3D-4C5E-9F60-A1B2C3D4E5F6", false},
             Case{"Hyphen missing", "0F8E4A2C-1B3D-4C5E-9F60xA1B2C3D4E5F6", false},
             Case{"Too short", "0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F", false},
         })
        EXPECT_EQ(isUuidText(QString::fromLatin1(c.text)), c.uuid) << c.name;
}
