/*
 * Tests the desktop integration against a private D-Bus daemon started for each test. Objects on
 * that bus record what the code under test sends: a listener that collects launcher-entry Update
 * signals and answers as the file manager, a file manager that answers every ShowItems with an
 * error, and a URL handler that captures file addresses instead of opening them. waitFor runs the
 * Qt event loop until a condition holds, because replies and signals only arrive through it. The
 * suite without a bus passes a connection that never connected, to check the folder fallbacks and
 * that badges send nothing.
 */
#include "platform/LinuxDesktop.h"

#include "support/Subprocess.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;

namespace {

// A private message bus for one test, so nothing reaches the desktop's own.
class PrivateBus {
public:
    // Without the daemon binary no address is ever read, so isRunning() stays false and the
    // fixture skips its tests.
    PrivateBus() {
        if (!QFile::exists(QStringLiteral("/usr/bin/dbus-daemon")))
            return;
        Subprocess::Options options(QStringLiteral("/"));
        options.executable = QStringLiteral("/usr/bin/dbus-daemon");
        options.arguments = {QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")};
        options.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
        options.output = Subprocess::Target::pipe();
        daemon_ = std::make_unique<Subprocess>(options);
        // --print-address=1 makes the daemon write its address to standard output. interrupt() is
        // called on the first line so the read stops there, and the deadline bounds the wait if no
        // line comes.
        daemon_->readLines(
            [this](Subprocess::Channel, QByteArrayView line) {
                // The isEmpty check keeps only the first line if more arrive before the read
                // stops.
                if (address_.isEmpty())
                    address_ = QString::fromUtf8(line);
                daemon_->interrupt();
            },
            Subprocess::Clock::now() + std::chrono::seconds(10));
    }
    // Qt keeps named connections registered until disconnectFromBus, so each name handed out by
    // connect() is released here; the next test can then reuse the same names on its own bus.
    ~PrivateBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
    }

    bool isRunning() const { return !address_.isEmpty(); }

    // The name is recorded before connecting so the destructor releases it even if the connection
    // fails.
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    std::unique_ptr<Subprocess> daemon_;
    QString address_;
    QStringList names_;
};

// Listens for the launcher-entry signal and plays the file manager.
class Listener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Each Update signal is kept whole in arrival order, so a test can read its arguments; shown
    // and folders gather the URIs passed to ShowItems and ShowFolders.
    QList<QDBusMessage> updates;
    QStringList shown;
    QStringList folders;

public slots:
    void update(const QDBusMessage& message) { updates << message; }
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
    void ShowFolders(const QStringList& uris, const QString&) { folders << uris; }
};

// A file manager that refuses every request.
class RefusingFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public slots:
    // Answers with a Failed error, which the tests expect to lead to the folder being opened
    // instead.
    void ShowItems(const QStringList&, const QString&) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }
};

// Takes the place of the desktop's handler for file addresses, so a test
// sees which folder would have been opened and nothing is opened.
class OpenedFolders : public QObject {
    Q_OBJECT

public:
    // Registers this object for the file scheme, so QDesktopServices calls open() with the URL
    // rather than starting a program.
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unsetting the handler keeps later tests from reaching this object after it is destroyed.
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QStringList folders;

public slots:
    void open(const QUrl& url) { folders << url.toLocalFile(); }
};

// Processes events for up to 20 ms per pass for at most 10 seconds. The final done() call means a
// condition that became true during the last pass still counts.
bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class LinuxDesktopTest : public testing::Test {
protected:
    // argc and argv are static because QApplication keeps references to them for its whole life.
    // An application is created only if none exists yet, since a process can hold just one and
    // other suites may already have made it.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the program, never destroyed.
        [[maybe_unused]] static QApplication* app =
            QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }

    void SetUp() override {
        if (!bus_.isRunning())
            GTEST_SKIP() << "no dbus-daemon to run a private bus";
        // The listener gets its own connection, separate from the one handed to LinuxDesktop, so
        // signals and method calls really cross the bus.
        listenerBus_ = bus_.connect(QStringLiteral("listener"));
        ASSERT_TRUE(listenerBus_.isConnected());
        // Empty service and path subscribe to Update signals from any sender and object.
        ASSERT_TRUE(
            listenerBus_.connect({}, {}, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &listener_, SLOT(update(QDBusMessage))));
    }

    PrivateBus bus_;
    // QDBusConnection has no default constructor, so this starts as an unconnected named
    // connection until SetUp replaces it.
    QDBusConnection listenerBus_{QStringLiteral("none")};
    Listener listener_;
};

TEST_F(LinuxDesktopTest, BadgeIsTheLauncherEntrySignalNamingTheDesktopFile) {
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"), bus_.connect(QStringLiteral("app")));
    desktop.setBadge(QStringLiteral("1"));
    desktop.clearBadge();
    // setBadge and clearBadge each emit one Update, so exactly two signals are awaited.
    ASSERT_TRUE(waitFor([&] { return listener_.updates.size() == 2; }));

    const auto properties = [](const QDBusMessage& message) {
        // The second argument is a string-to-variant map that arrives as a QDBusArgument and has
        // to be demarshalled.
        return qdbus_cast<QVariantMap>(message.arguments().at(1));
    };
    const QDBusMessage shown = listener_.updates[0];
    EXPECT_EQ(shown.arguments().at(0).toString(), "application://quillmoor.desktop");
    EXPECT_EQ(properties(shown).value("count").toLongLong(), 1);
    EXPECT_TRUE(properties(shown).value("count-visible").toBool());
    EXPECT_FALSE(properties(listener_.updates[1]).value("count-visible").toBool());
}

TEST_F(LinuxDesktopTest, RevealAsksTheFileManagerForTheItem) {
    ASSERT_TRUE(listenerBus_.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(listenerBus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                            &listener_, QDBusConnection::ExportAllSlots));
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"), bus_.connect(QStringLiteral("app")));
    QList<bool> outcomes;
    // The paths contain spaces, a percent sign, a hash and a non-ASCII letter to check how they
    // are encoded in the URIs.
    desktop.reveal({QStringLiteral("/home/alice/My Files/a b.iso"),
                    QStringLiteral("/home/alice/50% #1/Über.txt")},
                   [&](bool shown) { outcomes << shown; });
    ASSERT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
    // Each space becomes %20, % becomes %25 and # becomes %23, while the non-ASCII letter is sent
    // as its percent-encoded UTF-8 bytes.
    EXPECT_EQ(listener_.shown, (QStringList{"file:///home/alice/My%20Files/a%20b.iso",
                                            "file:///home/alice/50%25%20%231/%C3%9Cber.txt"}));
    EXPECT_EQ(outcomes, QList<bool>{true});
}

TEST_F(LinuxDesktopTest, WithoutAFileManagerOrWhenItRefusesTheFolderIsOpened) {
    OpenedFolders opened;
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"), bus_.connect(QStringLiteral("app")));
    QList<bool> outcomes;
    const auto record = [&](bool shown) { outcomes << shown; };
    // No file manager is registered yet, so the folder of the first path is opened at once; the
    // check below needs no waitFor.
    desktop.reveal({QStringLiteral("/home/alice/My Files/a.iso"), QStringLiteral("/srv/b")},
                   record);
    EXPECT_EQ(opened.folders, QStringList{QStringLiteral("/home/alice/My Files")});

    RefusingFileManager refusing;
    ASSERT_TRUE(listenerBus_.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(listenerBus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                            &refusing, QDBusConnection::ExportAllSlots));
    // Now the request goes out over the bus and the error reply arrives later, so the fallback to
    // the parent folder is awaited.
    desktop.reveal({QStringLiteral("/srv/50% #1/Über")}, record);
    ASSERT_TRUE(waitFor([&] { return opened.folders.size() == 2; }));
    EXPECT_EQ(opened.folders.last(), QStringLiteral("/srv/50% #1"));
    EXPECT_EQ(outcomes, (QList<bool>{true, true}));
}

TEST_F(LinuxDesktopTest, OpenTrashAsksTheFileManagerForTheTrashFolder) {
    OpenedFolders opened;
    ASSERT_TRUE(listenerBus_.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(listenerBus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                            &listener_, QDBusConnection::ExportAllSlots));
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"), bus_.connect(QStringLiteral("app")));
    QList<bool> outcomes;
    desktop.openTrash(QStringLiteral("/home/alice/.local/share/Trash/files"),
                      [&](bool shown) { outcomes << shown; });
    ASSERT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(listener_.folders, QStringList{QStringLiteral("trash:///")});
    EXPECT_TRUE(opened.folders.isEmpty());
    EXPECT_EQ(outcomes, QList<bool>{true});
}

TEST_F(LinuxDesktopTest, OpenTrashOpensTheFilesFolderWhenTheFileManagerRefuses) {
    QTemporaryDir home;
    const QString files = home.path() + QStringLiteral("/Trash/files");
    // The folder is created first because the fallback only opens a files folder that exists, as
    // the test without a bus shows.
    ASSERT_TRUE(QDir().mkpath(files));
    OpenedFolders opened;
    RefusingFileManager refusing;
    ASSERT_TRUE(listenerBus_.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(listenerBus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                            &refusing, QDBusConnection::ExportAllSlots));
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"), bus_.connect(QStringLiteral("app")));
    QList<bool> outcomes;
    desktop.openTrash(files, [&](bool shown) { outcomes << shown; });
    ASSERT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(opened.folders, QStringList{files});
    EXPECT_EQ(outcomes, QList<bool>{true});
}

TEST(LinuxDesktopWithoutBus, OpenTrashOpensTheFilesFolderOnlyWhenItExists) {
    // Repeats the application setup of the fixture, since this suite has no SetUpTestSuite.
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    [[maybe_unused]] static QApplication* app =
        QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    QTemporaryDir home;
    OpenedFolders opened;
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"),
                         QDBusConnection(QStringLiteral("not connected")));
    QList<bool> outcomes;
    const auto record = [&](bool shown) { outcomes << shown; };
    // A files folder that does not exist is neither opened nor reported as shown.
    desktop.openTrash(home.path() + QStringLiteral("/missing/files"), record);
    EXPECT_TRUE(opened.folders.isEmpty());
    desktop.openTrash(home.path(), record);
    EXPECT_EQ(opened.folders, QStringList{home.path()});
    EXPECT_EQ(outcomes, (QList<bool>{false, true}));
}

// Where no program opens addresses or files (the offscreen platform has no
// opener at all, so nothing of the machine's is started), each request says
// it failed; with a handler for the kind, that it worked.
TEST(LinuxDesktopWithoutBus, OpeningSaysWhetherAProgramTookIt) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    [[maybe_unused]] static QApplication* app =
        QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    // Other platforms may have a program that takes the requests, so the first expectations would
    // not hold there.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "only where no desktop program can be started";
    QTemporaryDir home;
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"),
                         QDBusConnection(QStringLiteral("not connected")));
    QList<bool> outcomes;
    const auto record = [&](bool shown) { outcomes << shown; };
    // The https address gets no second try because the handler installed below covers only the
    // file scheme.
    EXPECT_FALSE(desktop.openUrl(QUrl(QStringLiteral("https://quillmoor.app/help"))));
    EXPECT_FALSE(desktop.openFile(home.path() + QStringLiteral("/What Quillmoor sends.json")));
    desktop.openTrash(home.path(), record);
    desktop.reveal({home.path() + QStringLiteral("/a.iso")}, record);
    EXPECT_EQ(outcomes, (QList<bool>{false, false}));

    // From here on file addresses are handled, so opening the file, the trash folder and the
    // revealed item's folder all report success.
    OpenedFolders opened;
    EXPECT_TRUE(desktop.openFile(home.path() + QStringLiteral("/What Quillmoor sends.json")));
    desktop.openTrash(home.path(), record);
    desktop.reveal({home.path() + QStringLiteral("/a.iso")}, record);
    EXPECT_EQ(outcomes, (QList<bool>{false, false, true, true}));
}

TEST(LinuxDesktopWithoutBus, RevealOpensTheFirstPathsFolderAndNothingForNoPaths) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    [[maybe_unused]] static QApplication* app =
        QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    OpenedFolders opened;
    LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"),
                         QDBusConnection(QStringLiteral("not connected")));
    QList<bool> outcomes;
    const auto record = [&](bool shown) { outcomes << shown; };
    // With no paths the callback is never invoked, not even with false.
    desktop.reveal({}, record);
    EXPECT_TRUE(opened.folders.isEmpty());
    EXPECT_TRUE(outcomes.isEmpty());
    desktop.reveal({QStringLiteral("/home/alice/a b/x.txt"), QStringLiteral("/other/y")}, record);
    // Only the folder of the first path is opened; the second path is ignored.
    EXPECT_EQ(opened.folders, QStringList{QStringLiteral("/home/alice/a b")});
    EXPECT_EQ(outcomes, QList<bool>{true});
}

// Where no session bus answers, the badge is left alone: nothing is sent on
// the connection, so it keeps the error it had from connecting (a send would
// leave "not connected" as its last error).
TEST(LinuxDesktopWithoutBus, TheBadgeSendsNothing) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    [[maybe_unused]] static QApplication* app =
        QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    QTemporaryDir folder;
    const QString connection = QStringLiteral("no bus");
    // Connecting to a socket path that does not exist yields a failed connection with a valid last
    // error to compare against.
    const QDBusConnection bus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + folder.path() + QStringLiteral("/missing-bus"), connection);
    ASSERT_FALSE(bus.isConnected());
    const QDBusError before = bus.lastError();
    ASSERT_TRUE(before.isValid());
    {
        LinuxDesktop desktop(QStringLiteral("quillmoor.desktop"), bus);
        desktop.setBadge(QStringLiteral("1"));
        desktop.clearBadge();
    }
    EXPECT_EQ(bus.lastError().type(), before.type());
    EXPECT_EQ(bus.lastError().message().toStdString(), before.message().toStdString());
    // Releases the named connection so the name can be used again in this process.
    QDBusConnection::disconnectFromBus(connection);
}

} // namespace

#include "LinuxDesktopTest.moc"
