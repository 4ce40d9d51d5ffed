#pragma once

#include "support/Subprocess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

namespace qm::test {

// An X server of the test's own (Xvfb on the first free display, which it
// picks itself), optionally with a window manager. Both end with the object.
// The children get a home of their own in a temporary folder, never the
// real one.
class VirtualDisplay {
public:
    enum class Manager { None, Openbox };

    // Starts the server (and the manager); check started() before use. The
    // manager may still be starting when this returns.
    explicit VirtualDisplay(Manager manager);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether the server runs; error() says why not.
    bool started() const { return !name_.isEmpty(); }
    const QString& error() const { return error_; }
    // The display name, ":N".
    const QString& name() const { return name_; }
    // An environment for a program on this display: DISPLAY, a temporary
    // HOME and XDG folders, and a fixed PATH.
    QStringList environment() const;

private:
    QTemporaryDir home_;
    QString name_;
    QString error_;
    std::unique_ptr<Subprocess> server_;
    std::unique_ptr<Subprocess> manager_;
};

inline void PrintTo(VirtualDisplay::Manager manager, std::ostream* out) {
    *out << (manager == VirtualDisplay::Manager::Openbox ? "Openbox" : "NoManager");
}

// Checks `ready` every few milliseconds until it holds or `limit` has passed;
// returns its last answer. For waiting on other processes, never for timing.
bool waitUntil(const std::function<bool()>& ready,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace qm::test
