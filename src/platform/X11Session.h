#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

namespace qm {

// One connection to an X server, for finding the top-level windows that
// processes own and asking those windows to close. Blocking round trips; one
// thread at a time.
class X11Session {
public:
    struct Window {
        std::uint32_t id = 0;
        pid_t pid = 0; // from the window's _NET_WM_PID
        // The window lists WM_DELETE_WINDOW among its protocols: it can be
        // asked to close and decide for itself.
        bool acceptsDelete = false;
    };

    // Connects to `display` (as in DISPLAY, ":1"). Nothing when it is empty
    // or no server answers there.
    static std::unique_ptr<X11Session> open(const QString& display);
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // The top-level windows that name their process: the window manager's
    // client list when it keeps one (_NET_CLIENT_LIST), else the root's
    // children, looking one level down under frames a manager put around
    // them. Windows without _NET_WM_PID are left out.
    std::vector<Window> windows();

    // Whether a window manager that follows the extended hints runs: the
    // root names a check window that names itself.
    bool hasHintsManager();

    // Asks the window to close the way its close button does: through the
    // window manager (_NET_CLOSE_WINDOW) when one follows the extended hints,
    // else with WM_DELETE_WINDOW sent to the window. A window that does not
    // accept WM_DELETE_WINDOW gets nothing, because a manager closes such a
    // window by cutting its connection, which ends the app without asking.
    // Returns whether the request went out.
    bool requestClose(const Window& window);

private:
    struct Atoms {
        std::uint32_t clientList = 0;
        std::uint32_t wmPid = 0;
        std::uint32_t supportingCheck = 0;
        std::uint32_t closeWindow = 0;
        std::uint32_t protocols = 0;
        std::uint32_t deleteWindow = 0;
    };

    X11Session(xcb_connection_t* connection, std::uint32_t root, const Atoms& atoms);
    // A property of 32-bit items (windows, cardinals, atoms); nothing when
    // the window or the property is missing or has another format.
    std::optional<std::vector<std::uint32_t>> property(std::uint32_t window, std::uint32_t name);
    std::vector<std::uint32_t> children(std::uint32_t window);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    Atoms atoms_;
};

} // namespace qm
