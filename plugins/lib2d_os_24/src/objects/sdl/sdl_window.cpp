// The SDL side of ZelmSDLWindow (see sdl_window.h): creation, flags, states, geometry and the icon,
// each made on the main thread. Once the service is stopping the main thread takes no more work:
// such calls do nothing, and SDL_Quit closes the window at the end of the process.
#include "sdl_window.h"

#include <SDL_syswm.h>

#include "main_thread.h"
#include "posted_records.h"
#include "x11_errors.h"

namespace {

// The desktop variant contains the plain full-screen bit, so code must test this mask for
// non-zero, which catches both kinds.
constexpr uint32_t FULL_SCREEN_FLAGS = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;

// The style bits that setZelmWindowFlags acts on; other bits are stored with the flags but change
// nothing in SDL.
constexpr int32_t STYLE_MINIMIZE = 0x1;
constexpr int32_t STYLE_NOBORDER = 0x2;
constexpr int32_t STYLE_NOCAPTION = 0x4;
constexpr int32_t STYLE_SIZEBOX = 0x80;
constexpr int32_t STYLE_TOPMOST = 0x4000000;

}  // namespace

void prepareSdlVideo() {
  zelm::onMain("prepareSdlVideo", [] {
    // A close request on the last window must reach the window, not end the process.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    tolerateEventsToVanishedWindows();
  });
}

bool displayBounds(int index, SDL_Rect& bounds) {
  // Stays false when the main thread takes no more work, and bounds is then left as the caller
  // passed it.
  bool found = false;
  zelm::onMain("displayBounds", [&] {
    // Without a window the video subsystem is started for the question only.
    bool started = !SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    found = SDL_WasInit(SDL_INIT_VIDEO) && index >= 0 && index < SDL_GetNumVideoDisplays() &&
            SDL_GetDisplayBounds(index, &bounds) == 0;
    // Only a start made here is undone; video that was already running keeps running for its
    // window.
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  });
  return found;
}

// The object gets its serial before SDL is asked for a window. A failed creation is not reported
// to the caller: sdlWindow_ stays null, and the methods that need the window test it first.
ZelmSDLWindow::ZelmSDLWindow(Mmachine* m, const std::string& title, int x, int y, int width, int height,
                             uint32_t sdlFlags)
    : machine_(m), serial_(zelm::LiveObjects::instance().add(this)) {
  zelm::onMain("ZelmSDLWindow", [&] { create(title, x, y, width, height, sdlFlags); });
}

void ZelmSDLWindow::create(const std::string& title, int x, int y, int width, int height, uint32_t sdlFlags) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      // Remembered so that the destructor gives back exactly the start made here.
      startedVideo_ = true;
    } else {
      ww->MMechostr(2, "ZelmSDLWindow Error initializing SDL Video subsystem: %s\n", SDL_GetError());
    }
  }
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_StartTextInput();
  sdlWindow_ = SDL_CreateWindow(title.c_str(), x, y, width, height, sdlFlags);
  if (!sdlWindow_) {
    ww->MMechostr(2, "ZelmSDLWindow [%s @ %x] error: Window creation error %s\n", title.c_str(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), SDL_GetError());
    // Leaves the geometry, the created size and the X11 handle at zero.
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  int w = 0, h = 0;
  // The size is read back because SDL may grant another than the one asked for. A window of 800 by
  // 600 gets the pointer at 400, 300. This size is also kept for getPixelSizeNoFrame, which later
  // resizing does not change.
  SDL_GetWindowSize(sdlWindow_, &w, &h);
  SDL_WarpMouseInWindow(sdlWindow_, w / 2, h / 2);
  createdWidth_ = w;
  createdHeight_ = h;
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the query, since it tells which layout of the
  // structure the caller was built with.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow_, &info)) {
    ww->MMechostr(2, "ZelmSDLWindow could not get device infos : %s\n", SDL_GetError());
  } else if (info.subsystem == SDL_SYSWM_X11) {
    x11Window_ = static_cast<uintptr_t>(info.info.x11.window);
  } else if (info.subsystem == SDL_SYSWM_KMSDRM && !(sdlFlags & FULL_SCREEN_FLAGS)) {
    // KMSDRM draws straight to the display without a window manager, so a window not asked for as
    // full screen is made so. The geometry is read after this, so that it reports the final mode.
    SDL_SetWindowFullscreen(sdlWindow_, SDL_WINDOW_FULLSCREEN);
  }
  refreshGeometry();
}

// Must run on the main thread with a window that exists: it has no check of its own. When the
// display mode cannot be read, the previous mode values stay.
void ZelmSDLWindow::refreshGeometry() {
  geometry_.sdlId = SDL_GetWindowID(sdlWindow_);
  SDL_GetWindowSize(sdlWindow_, &geometry_.width, &geometry_.height);
  geometry_.fullScreen = (SDL_GetWindowFlags(sdlWindow_) & FULL_SCREEN_FLAGS) != 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
    geometry_.modeWidth = mode.w;
    geometry_.modeHeight = mode.h;
  }
}

ZelmSDLWindow::~ZelmSDLWindow() {
  // The serial goes first, so that a message still naming this window no longer finds it while the
  // window is being torn down.
  zelm::LiveObjects::instance().remove(serial_);
  zelm::onMain("~ZelmSDLWindow", [this] {
    // The window is destroyed before the video subsystem it belongs to may be shut down.
    if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
    if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  });
}

void ZelmSDLWindow::setWindowIcon(const std::string& path) {
  if (!sdlWindow_) return;
  zelm::onMain("setWindowIcon", [&] {
    // The final 1 makes SDL close the file stream itself, whether or not the bitmap loads.
    SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!icon) {
      ww->MMechostr(2, "Unable to load %s : %s", path.c_str(), SDL_GetError());
      return;
    }
    SDL_SetWindowIcon(sdlWindow_, icon);
    // SDL keeps its own copy of the icon, so the surface can be freed at once.
    SDL_FreeSurface(icon);
  });
}

void ZelmSDLWindow::setZelmWindowFlags(int32_t flags) {
  // Stored before the window check, so getZelmWindowFlags answers the latest flags even without an
  // SDL window.
  windowFlags_ = flags;
  if (!sdlWindow_) return;
  zelm::onMain("setZelmWindowFlags", [&] {
    SDL_SetWindowResizable(sdlWindow_, (flags & STYLE_SIZEBOX) ? SDL_TRUE : SDL_FALSE);
    // SDL has one switch for the whole frame, so either bit removes border and caption together.
    // Flags 0x84, for example, give a resizable window without a border.
    SDL_SetWindowBordered(sdlWindow_, (flags & (STYLE_NOBORDER | STYLE_NOCAPTION)) ? SDL_FALSE : SDL_TRUE);
    // Minimizing is a one-way action: clearing the bit later does not restore the window.
    if (flags & STYLE_MINIMIZE) SDL_MinimizeWindow(sdlWindow_);
    SDL_SetWindowAlwaysOnTop(sdlWindow_, (flags & STYLE_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    refreshGeometry();
  });
}

void ZelmSDLWindow::setZelmWindowState(int state) {
  // With the range checked here, the default branch below can only mean 5, show.
  if (!sdlWindow_ || state < 1 || state > 5) return;
  zelm::onMain("setZelmWindowState", [&] {
    switch (state) {
      case 1: SDL_MinimizeWindow(sdlWindow_); break;
      case 2: SDL_MaximizeWindow(sdlWindow_); break;
      case 3:
        SDL_RestoreWindow(sdlWindow_);
        // X has mapped a minimised window again, but SDL learns it only when the window manager's
        // state change arrives: until then it counts the window hidden and would ignore a hide.
        // Showing it brings SDL's view in line (X maps nothing twice).
        if (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(sdlWindow_);
        break;
      case 4: SDL_HideWindow(sdlWindow_); break;
      default: SDL_ShowWindow(sdlWindow_); break;
    }
  });
}

// No window check is needed, as text input in SDL is switched for the whole process and not per
// window.
void ZelmSDLWindow::showVirtualKeyboard(bool show) {
  zelm::onMain("showVirtualKeyboard", [&] {
    if (show) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  });
}

bool ZelmSDLWindow::getPixelSizeWithFrame(WindowRect& r) const {
  if (!sdlWindow_) return false;
  bool got = false;
  zelm::onMain("getPixelSizeWithFrame", [&] {
    SDL_GetWindowPosition(sdlWindow_, &r.x, &r.y);
    SDL_GetWindowSize(sdlWindow_, &r.width, &r.height);
    // Set inside the call, so that the answer is false when the main thread did not run it and r
    // was not filled.
    got = true;
  });
  return got;
}

void ZelmSDLWindow::setPixelSizeWithFrame(const WindowRect& r) {
  if (!sdlWindow_) return;
  zelm::onMain("setPixelSizeWithFrame", [&] {
    if (!(SDL_GetWindowFlags(sdlWindow_) & FULL_SCREEN_FLAGS)) SDL_SetWindowPosition(sdlWindow_, r.x, r.y);
    SDL_SetWindowSize(sdlWindow_, r.width, r.height);
    // Reads back what SDL made of the request, so that the VM thread does not work with the size
    // merely asked for.
    refreshGeometry();
  });
}

void ZelmSDLWindow::setTitle(const std::string& utf8) {
  if (!sdlWindow_) return;
  // The title is captured by reference, which relies on onMain returning only after the call is
  // done.
  zelm::onMain("setTitle", [&] { SDL_SetWindowTitle(sdlWindow_, utf8.c_str()); });
}

void ZelmSDLWindow::setMinimumSize(int width, int height) {
  if (!sdlWindow_) return;
  zelm::onMain("setMinimumSize", [&] { SDL_SetWindowMinimumSize(sdlWindow_, width, height); });
}

void ZelmSDLWindow::setMaximumSize(int width, int height) {
  if (!sdlWindow_) return;
  zelm::onMain("setMaximumSize", [&] { SDL_SetWindowMaximumSize(sdlWindow_, width, height); });
}
