// SDL wakes its main thread, waiting for events, by sending an event to one of its windows over a
// second X connection of its own. When the main thread destroys that window at the same moment, the
// server may take the destruction first and answer the event with BadWindow, which Xlib's default
// handler turns into the end of the process. Nothing is lost by dropping that answer: the window is
// gone and the main thread is awake.
#include "x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace {

XErrorHandler previousHandler = nullptr;

int handleXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void tolerateEventsToVanishedWindows() {
  // Once: SDL keeps the handler it finds when its video starts and puts it back when it stops.
  static std::once_flag installed;
  std::call_once(installed, [] { previousHandler = XSetErrorHandler(handleXError); });
}
