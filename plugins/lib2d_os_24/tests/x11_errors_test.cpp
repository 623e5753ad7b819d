// The X error handler of the windows on an X server of the test's own: an event sent to a window
// that another connection has just destroyed no longer ends the process, and every other error still
// reaches the handler installed before.
// GoogleTest first: Xlib's macros (None among them) would rename its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "x11_errors.h"

namespace {

int errorsSeenBefore = 0;
int recordError(Display*, XErrorEvent*) {
  errorsSeenBefore++;
  return 0;
}

class X11ErrorsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Stands for Xlib's default handler, which would end the process.
    XSetErrorHandler(recordError);
    tolerateEventsToVanishedWindows();
  }
  void SetUp() override {
    owner = XOpenDisplay(nullptr);
    sender = XOpenDisplay(nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(sender, nullptr);
    window = XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 16, 16, 0, 0, 0);
    XDestroyWindow(owner, window);
    XSync(owner, False);
    errorsSeenBefore = 0;
  }
  void TearDown() override {
    if (sender) XCloseDisplay(sender);
    if (owner) XCloseDisplay(owner);
  }
  Display* owner = nullptr;
  Display* sender = nullptr;
  Window window = 0;
};

TEST_F(X11ErrorsTest, AnEventSentToAVanishedWindowIsDropped) {
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = window;
  wake.xclient.format = 32;
  XSendEvent(sender, window, False, NoEventMask, &wake);
  XSync(sender, False);
  EXPECT_EQ(errorsSeenBefore, 0);
  // The connection goes on answering.
  XWindowAttributes root;
  EXPECT_NE(XGetWindowAttributes(sender, DefaultRootWindow(sender), &root), 0);
}

TEST_F(X11ErrorsTest, OtherErrorsReachThePreviousHandler) {
  XMapWindow(sender, window);
  XSync(sender, False);
  EXPECT_EQ(errorsSeenBefore, 1);
}

}  // namespace
