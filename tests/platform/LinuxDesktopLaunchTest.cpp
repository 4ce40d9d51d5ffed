/*
 * Tests that LinuxDesktop starts an entry by id through the launcher program set by setLauncher,
 * passing it "launch" and the path of the entry in the first folder that has one. The launcher
 * used is a shell script that appends each argument, one per line, to a "calls" file beside it, so
 * the test reads back exactly what ran. Launches run on the global thread pool, so the test waits
 * for it before every check. The D-Bus connection is looked up by a name that was never connected.
 */
#include "platform/LinuxDesktop.h"
#include "testkit/FakeHome.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FakeHome;

namespace {

// A stand-in for gio that writes its arguments, one a line, beside itself.
QString writeFakeGio(const QString& folder) {
    const QString gio = folder + QStringLiteral("/gio");
    // printf '%s\n' prints each argument on its own line, and >> appends, so several launches pile
    // up in order.
    FakeHome::writeText(gio, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/calls\"\n");
    QFile::setPermissions(gio, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return gio;
}

QByteArray readCalls(const QString& folder) {
    QFile file(folder + QStringLiteral("/calls"));
    // When no launch happened, the missing calls file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LinuxDesktopLaunch, GioStartsTheEntryOfAKnownIdAndNothingElse) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString first = root.path() + QStringLiteral("/first/applications");
    const QString second = root.path() + QStringLiteral("/second/applications");
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n";
    FakeHome::writeText(first + QStringLiteral("/org.example.Notes.desktop"), entry);
    FakeHome::writeText(second + QStringLiteral("/org.example.Notes.desktop"), entry);
    FakeHome::writeText(second + QStringLiteral("/org.example.Other.desktop"), entry);
    // This entry lies outside the application folders, so "../outside" must not reach it.
    FakeHome::writeText(root.path() + QStringLiteral("/first/outside.desktop"), entry);

    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"),
                         QDBusConnection(QStringLiteral("not connected")));
    desktop.setLauncher(writeFakeGio(root.path()), {first, second});
    // Refused ids: unknown, holding a path part, carrying the suffix, holding ';', empty and "..".
    for (const char* refused : {"org.example.Missing", "../outside", "org.example.Notes.desktop",
                                "org.example.Notes;reboot", "", ".."})
        desktop.launchDesktopEntry(QString::fromLatin1(refused));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(readCalls(root.path()), QByteArray());

    // The most important folder's entry; a later folder's only when it alone has one.
    desktop.launchDesktopEntry(QStringLiteral("org.example.Notes"));
    QThreadPool::globalInstance()->waitForDone();
    desktop.launchDesktopEntry(QStringLiteral("org.example.Other"));
    QThreadPool::globalInstance()->waitForDone();
    // Notes comes from the first folder although the second also has it; Other comes from the
    // second, which alone has it.
    EXPECT_EQ(readCalls(root.path()), ("launch\n" + first + "/org.example.Notes.desktop\nlaunch\n" +
                                       second + "/org.example.Other.desktop\n")
                                          .toUtf8());
}

TEST(LinuxDesktopLaunch, WithoutGioNothingHappensAndNothingFails) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString apps = root.path() + QStringLiteral("/applications");
    FakeHome::writeText(apps + QStringLiteral("/org.example.Notes.desktop"), "[Desktop Entry]\n");
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"),
                         QDBusConnection(QStringLiteral("not connected")));
    // The launcher path does not exist, so the launch must do nothing, without failing and without
    // a calls file.
    desktop.setLauncher(root.path() + QStringLiteral("/no-gio"), {apps});
    desktop.launchDesktopEntry(QStringLiteral("org.example.Notes"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/calls")));
}

} // namespace
