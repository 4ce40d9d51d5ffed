/*
 * Runs X11Session against a virtual X display started with Manager::None, using windows from the
 * test helper program in its different modes. Connection is a separate raw xcb client that the
 * tests use to set root and window properties and to build frames. It syncs after each change so
 * that the session reads the new state. The tests cover opening a session with no display, with a
 * display no server uses and with the virtual one; when a _NET_SUPPORTING_WM_CHECK property counts
 * as a live manager; asking a window to close despite a stale check; and finding windows inside a
 * frame along with whether they accept WM_DELETE_WINDOW.
 */
#include "platform/X11Session.h"

#include "testkit/TestWindow.h"
#include "testkit/VirtualDisplay.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <xcb/xcb.h>

using namespace qm;
using namespace qm::test;

namespace {

const QString kWindowProgram = QStringLiteral(QM_TEST_WINDOW);

// A plain connection for changing what the session reads.
class Connection {
public:
    explicit Connection(const QString& display) {
        const QByteArray name = display.toLocal8Bit();
        connection_ = xcb_connect(name.constData(), nullptr);
        // Uses the root window of the first screen in the setup data.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Connection() { xcb_disconnect(connection_); }

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Interns the atom, creating it if it doesn't exist because only_if_exists is 0, and gives
    // XCB_ATOM_NONE when no reply comes back; free of a null reply does nothing.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // Replaces the property with a single 32-bit window id, then syncs so the change is on the
    // server before the session reads it.
    void setWindowProperty(xcb_window_t window, const char* name, xcb_window_t value) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_WINDOW,
                            32, 1, &value);
        sync();
    }

    // Waits until the server has done everything asked so far.
    void sync() {
        // GetInputFocus is a round trip, so its reply can only arrive after all earlier requests
        // have been handled; the reply itself is thrown away.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

class X11SessionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display_.started()) << display_.error().toStdString(); }

    VirtualDisplay display_{VirtualDisplay::Manager::None};
};

TEST_F(X11SessionTest, NoSessionWithoutADisplayOrAServer) {
    EXPECT_EQ(X11Session::open(QString()), nullptr);
    // A display number no server uses (displays stop far below it).
    EXPECT_EQ(X11Session::open(u":64999"_qs), nullptr);
    EXPECT_NE(X11Session::open(display_.name()), nullptr);
}

// A manager that has gone leaves its check property behind. Believing it
// would send every close request to nobody.
TEST_F(X11SessionTest, AManagerCountsOnlyWhileItsCheckWindowNamesItself) {
    TestWindow check(kWindowProgram, display_, TestWindow::Mode::Ignores);
    ASSERT_TRUE(check.ready());
    Connection connection(display_.name());
    const auto session = X11Session::open(display_.name());
    // With no check property on the root yet, there is no manager.
    EXPECT_FALSE(session->hasHintsManager());

    connection.setWindowProperty(connection.root(), "_NET_SUPPORTING_WM_CHECK", check.window());
    // The root names a check window, but that window doesn't yet name itself, so it still doesn't
    // count.
    EXPECT_FALSE(session->hasHintsManager());

    connection.setWindowProperty(check.window(), "_NET_SUPPORTING_WM_CHECK", check.window());
    // The root and the check window now both name the same window, so it counts as a manager.
    EXPECT_TRUE(session->hasHintsManager());

    // The check window is gone: the property on the root is stale.
    connection.setWindowProperty(connection.root(), "_NET_SUPPORTING_WM_CHECK", 0x1fffff);
    EXPECT_FALSE(session->hasHintsManager());
}

TEST_F(X11SessionTest, AStaleManagerCheckStillLetsTheWindowBeAskedDirectly) {
    TestWindow closes(kWindowProgram, display_, TestWindow::Mode::Closes);
    ASSERT_TRUE(closes.ready());
    Connection connection(display_.name());
    // The root's check property now points at no existing window; the session must still list the
    // test window and send it the request itself.
    connection.setWindowProperty(connection.root(), "_NET_SUPPORTING_WM_CHECK", 0x1fffff);

    const auto session = X11Session::open(display_.name());
    const auto windows = session->windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(session->requestClose(windows.front()));
    // In closes mode the helper exits with status 0 once the delete request reaches it.
    EXPECT_EQ(closes.waitForExit(), std::optional(Subprocess::Exit{false, 0}));
}

// A manager without a client list puts each window into a frame of its own;
// the window is then one level below the root.
TEST_F(X11SessionTest, FindsWindowsInsideFramesAndLeavesOutWindowsWithoutAProcess) {
    TestWindow framed(kWindowProgram, display_, TestWindow::Mode::Closes);
    TestWindow mute(kWindowProgram, display_, TestWindow::Mode::NoDelete);
    ASSERT_TRUE(framed.ready() && mute.ready());

    Connection connection(display_.name());
    // A bare frame created by this client holds the window, as a reparenting manager would. The
    // frame carries no _NET_WM_PID, so it must not be listed.
    const xcb_window_t frame = xcb_generate_id(connection.get());
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, frame, connection.root(), 0, 0, 300,
                      200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection.get(), frame);
    xcb_reparent_window(connection.get(), framed.window(), frame, 0, 20);
    connection.sync();

    const auto session = X11Session::open(display_.name());
    std::map<std::uint32_t, X11Session::Window> found;
    for (const X11Session::Window& window : session->windows())
        found[window.id] = window;
    // Exactly two windows are listed: the framed window and the mute one, with the frame left out.
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found.count(framed.window()));
    EXPECT_EQ(found[framed.window()].pid, framed.pid());
    EXPECT_TRUE(found[framed.window()].acceptsDelete);
    ASSERT_TRUE(found.count(mute.window()));
    EXPECT_FALSE(found[mute.window()].acceptsDelete);

    // A window that lists no WM_DELETE_WINDOW can't be asked, so requestClose returns false and
    // the window keeps running.
    EXPECT_FALSE(session->requestClose(found[mute.window()]));
    EXPECT_TRUE(session->requestClose(found[framed.window()]));
    EXPECT_EQ(framed.waitForExit(), std::optional(Subprocess::Exit{false, 0}));
    EXPECT_TRUE(mute.running());
}

} // namespace
