// A small X11 app for the tests: one top-level window that names its process
// and reacts to the close request in the way its first argument says.
//   closes     lists WM_DELETE_WINDOW and exits (status 0) when asked
//   ignores    lists WM_DELETE_WINDOW, prints "asked" when asked and stays
//   no-delete  lists no protocols, so it cannot be asked
// It prints "ready <window id>" once the window is mapped, "managed" when a
// window manager has put a frame around it, and exits with status 3 when its
// connection is cut.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply)
        std::exit(2);
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "closes" && mode != "ignores" && mode != "no-delete") {
        std::fprintf(stderr, "usage: %s closes|ignores|no-delete\n", argv[0]);
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    const xcb_atom_t wmPid = atom(connection, "_NET_WM_PID");
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmPid, XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    const std::string title = "Test window (" + mode + ")";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, title.size(), title.data());
    if (mode != "no-delete")
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                            1, &deleteWindow);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::printf("ready %u\n", window);
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
            const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (reparent->window == window && reparent->parent != screen->root) {
                std::printf("managed\n");
                std::fflush(stdout);
            }
        }
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == protocols && message->data.data32[0] == deleteWindow) {
                if (mode == "closes") {
                    std::free(event);
                    xcb_disconnect(connection);
                    return 0;
                }
                std::printf("asked\n");
                std::fflush(stdout);
            }
        }
        std::free(event);
    }
    // The connection was cut (by a window manager, or the server went away).
    return 3;
}
