/*
 * Talks to an X server through xcb to list client windows with their process ids and to ask
 * windows to close. open() connects, finds the root window of the display's screen and interns the
 * six atoms the other methods use; the session owns the connection and closes it when destroyed.
 * windows() and requestClose() read window properties through property() and children(), and
 * requestClose() picks its message by whether a window manager following the shared hints is
 * running.
 */
#include "platform/X11Session.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <xcb/xcb.h>

namespace qm {

namespace {

// xcb replies are allocated with malloc and must be released with free, which Reply does when it
// goes out of scope.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Longest property read, in 32-bit items: far above any window list.
constexpr std::uint32_t kMaxPropertyItems = 1u << 16;

// On the user's behalf, as a pager or taskbar would send it.
constexpr std::uint32_t kSourceUser = 2;

} // namespace

std::unique_ptr<X11Session> X11Session::open(const QString& display) {
    if (display.isEmpty())
        return nullptr;
    const QByteArray name = display.toLocal8Bit();
    int screen = 0;
    // xcb_connect returns a connection object even on failure, so it still has to be disconnected.
    xcb_connection_t* connection = xcb_connect(name.constData(), &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen number xcb_connect chose; a number beyond the available screens leaves
    // none.
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (roots.rem <= 0) {
        xcb_disconnect(connection);
        return nullptr;
    }

    const char* names[] = {"_NET_CLIENT_LIST",  "_NET_WM_PID",  "_NET_SUPPORTING_WM_CHECK",
                           "_NET_CLOSE_WINDOW", "WM_PROTOCOLS", "WM_DELETE_WINDOW"};
    // All six requests go out before any reply is awaited, so interning costs one round trip.
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::uint32_t values[std::size(names)] = {};
    bool complete = true;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        if (reply)
            values[i] = reply->atom;
        else
            complete = false;
    }
    if (!complete) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // values[i] follows names[i], so the order here must match both the names array and the Atoms
    // fields.
    const Atoms atoms{values[0], values[1], values[2], values[3], values[4], values[5]};
    return std::unique_ptr<X11Session>(new X11Session(connection, roots.data->root, atoms));
}

X11Session::X11Session(xcb_connection_t* connection, std::uint32_t root, const Atoms& atoms)
    : connection_(connection), root_(root), atoms_(atoms) {}

X11Session::~X11Session() {
    xcb_disconnect(connection_);
}

std::optional<std::vector<std::uint32_t>> X11Session::property(std::uint32_t window,
                                                               std::uint32_t name) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, name,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyItems),
                               nullptr));
    // Missing properties come back with type NONE; only properties stored as 32-bit items are
    // read, as window ids, pids and atoms are.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return std::nullopt;
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes give three items.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(items, items + count);
}

std::vector<std::uint32_t> X11Session::children(std::uint32_t window) {
    Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    // An error, such as a window that no longer exists, gives no children.
    if (!reply)
        return {};
    const xcb_window_t* list = xcb_query_tree_children(reply.get());
    return std::vector<std::uint32_t>(list, list + xcb_query_tree_children_length(reply.get()));
}

std::vector<X11Session::Window> X11Session::windows() {
    // Without a manager's list, top-level windows are the root's children;
    // a manager without the list puts a frame around each, so look one level
    // down where a child names no process.
    std::vector<std::uint32_t> candidates;
    if (auto clients = property(root_, atoms_.clientList)) {
        candidates = std::move(*clients);
    } else {
        for (std::uint32_t child : children(root_)) {
            // A child naming a process is taken as the client itself; otherwise it is treated as a
            // frame and its children are taken instead.
            if (property(child, atoms_.wmPid)) {
                candidates.push_back(child);
                continue;
            }
            for (std::uint32_t grandchild : children(child))
                candidates.push_back(grandchild);
        }
    }

    std::vector<Window> result;
    for (std::uint32_t id : candidates) {
        const auto pid = property(id, atoms_.wmPid);
        // A pid of 0, or one too large for pid_t, names no usable process.
        if (!pid || pid->empty() || pid->front() == 0 ||
            pid->front() > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()))
            continue;
        Window window;
        window.id = id;
        window.pid = static_cast<pid_t>(pid->front());
        // acceptsDelete is set only when WM_PROTOCOLS lists WM_DELETE_WINDOW.
        if (const auto protocols = property(id, atoms_.protocols)) {
            for (std::uint32_t protocol : *protocols)
                window.acceptsDelete = window.acceptsDelete || protocol == atoms_.deleteWindow;
        }
        result.push_back(window);
    }
    return result;
}

bool X11Session::hasHintsManager() {
    // A manager that has gone leaves its property behind; its check window
    // then no longer exists or no longer names itself.
    const auto check = property(root_, atoms_.supportingCheck);
    if (!check || check->empty())
        return false;
    const auto self = property(check->front(), atoms_.supportingCheck);
    return self && !self->empty() && self->front() == check->front();
}

bool X11Session::requestClose(const Window& window) {
    // Without WM_DELETE_WINDOW there is no polite close, so nothing is sent.
    if (!window.acceptsDelete)
        return false;
    xcb_client_message_event_t event;
    // Zeroed so the unused data words and padding go out as 0.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window.id;
    xcb_void_cookie_t cookie;
    if (hasHintsManager()) {
        // _NET_CLOSE_WINDOW goes to the root with the substructure masks, so the manager, which
        // listens there, receives it and closes the window its own way.
        event.type = atoms_.closeWindow;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = kSourceUser;
        cookie = xcb_send_event_checked(connection_, 0, root_,
                                        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                        reinterpret_cast<const char*>(&event));
    } else {
        // Without a manager, WM_PROTOCOLS with WM_DELETE_WINDOW goes straight to the window; an
        // empty event mask delivers it to the client that created the window.
        event.type = atoms_.protocols;
        event.data.data32[0] = atoms_.deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        cookie = xcb_send_event_checked(connection_, 0, window.id, XCB_EVENT_MASK_NO_EVENT,
                                        reinterpret_cast<const char*>(&event));
    }
    // The checked send plus xcb_request_check waits for the server, so a failure such as a
    // vanished window shows up as false here.
    Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    return !error && !xcb_connection_has_error(connection_);
}

} // namespace qm
