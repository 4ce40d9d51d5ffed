/*
 * Starts an X server on a display it picks itself and reads the display number back, then, when
 * asked, starts a window manager there, giving both environment(). Any failure leaves name_ empty
 * and a reason in error_.
 */
#include "testkit/VirtualDisplay.h"

#include <QFileInfo>
#include <thread>

namespace qm::test {

namespace {

const QString kServer = QStringLiteral("/usr/bin/Xvfb");
const QString kOpenbox = QStringLiteral("/usr/bin/openbox");

} // namespace

VirtualDisplay::VirtualDisplay(Manager manager) {
    if (!QFileInfo(kServer).isExecutable() ||
        (manager == Manager::Openbox && !QFileInfo(kOpenbox).isExecutable())) {
        error_ = QStringLiteral("Xvfb or openbox is missing: run scripts/install-deps");
        return;
    }
    if (!home_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }

    // The server writes the display it took to descriptor 1, our pipe.
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = kServer;
    // -noreset keeps the server from resetting when its last client disconnects, and -nolisten tcp
    // leaves it only local connections.
    options.arguments = {"-displayfd", "1",       "-nolisten", "tcp",
                         "-noreset",   "-screen", "0",         "800x600x24"};
    // name_ is still empty at this point, so the server itself gets DISPLAY with no value.
    options.environment = environment();
    options.output = Subprocess::Target::pipe();
    try {
        server_ = std::make_unique<Subprocess>(options);
    } catch (const Error& error) {
        error_ = error.message();
        return;
    }
    QByteArray number;
    server_->readLines(
        [&](Subprocess::Channel, QByteArrayView line) {
            // Only the first line is kept: a line "5\n" trims to "5", and the display becomes
            // ":5".
            if (number.isEmpty())
                number = line.toByteArray().trimmed();
            server_->interrupt();
        },
        Subprocess::Clock::now() + std::chrono::seconds(60));
    bool ok = false;
    // An empty or non-numeric reply fails here, and the server is stopped at once, so started()
    // stays false.
    number.toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb did not name its display");
        server_.reset();
        return;
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(number);

    if (manager == Manager::Openbox) {
        Subprocess::Options wm(QStringLiteral("/"));
        wm.executable = kOpenbox;
        wm.arguments = {"--sm-disable"};
        wm.environment = environment();
        try {
            manager_ = std::make_unique<Subprocess>(wm);
        } catch (const Error& error) {
            error_ = error.message();
            // Clearing the name makes started() false, though the server keeps running until
            // destruction.
            name_.clear();
        }
    }
}

VirtualDisplay::~VirtualDisplay() {
    // The manager first, so it does not see its server vanish.
    manager_.reset();
    server_.reset();
}

QStringList VirtualDisplay::environment() const {
    const QString home = home_.path();
    return {QStringLiteral("PATH=/usr/bin:/bin"),
            QStringLiteral("HOME=") + home,
            QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config"),
            QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
            QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
            QStringLiteral("XDG_RUNTIME_DIR=") + home,
            QStringLiteral("DISPLAY=") + name_};
}

bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        // Past the deadline the condition gets one last check, so a state reached during the final
        // 5 ms sleep still counts as success.
        if (std::chrono::steady_clock::now() >= end)
            return ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace qm::test
