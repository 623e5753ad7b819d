// ZelmSDLWindow: the one SDL window of the 2D plugin. Its SDL calls run on the main thread (each
// through runOnMain); it keeps what event translation needs, so that the VM thread never asks SDL's
// video about it. Made by _CRwindow, deleted only by the window type's destroy callback.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "plugin_kernel.h"

// A position and a size in pixels.
struct WindowRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

class ZelmSDLWindow {
 public:
  // What the VM thread knows of the window: set on the main thread at creation and by every native
  // that changes it, and by the size events.
  struct Geometry {
    uint32_t sdlId = 0;
    int32_t width = 0, height = 0;
    bool fullScreen = false;
    int32_t modeWidth = 0, modeHeight = 0;  // the current display mode of display 0
  };

  ZelmSDLWindow(Mmachine* m, const std::string& title, int x, int y, int width, int height, uint32_t sdlFlags);
  ~ZelmSDLWindow();
  ZelmSDLWindow(const ZelmSDLWindow&) = delete;
  ZelmSDLWindow& operator=(const ZelmSDLWindow&) = delete;

  Mmachine* machine() const { return machine_; }
  // The serial that posted messages name the window by (its address may be taken by a later one).
  uint64_t serial() const { return serial_; }
  SDL_Window* getSdlWindow() const { return sdlWindow_; }
  uint32_t getNativeHandle() const { return geometry_.sdlId; }
  uintptr_t getX11Window() const { return x11Window_; }
  const Geometry& geometry() const { return geometry_; }
  void keepGeometry(const Geometry& g) { geometry_ = g; }
  void keepSize(int32_t width, int32_t height) {
    geometry_.width = width;
    geometry_.height = height;
  }

  void setWindowIcon(const std::string& path);
  void setZelmWindowFlags(int32_t flags);
  int32_t getZelmWindowFlags() const { return windowFlags_; }
  // 1 minimize, 2 maximize, 3 restore, 4 hide, 5 show; anything else does nothing.
  void setZelmWindowState(int state);
  void showVirtualKeyboard(bool show);
  // (0, 0, width, height) as the window was made.
  WindowRect getPixelSizeNoFrame() const { return {0, 0, createdWidth_, createdHeight_}; }
  // SDL's position and size of the window; false when there is no SDL window.
  bool getPixelSizeWithFrame(WindowRect& r) const;
  // Moves the window (unless it is full screen) and sizes it; the two are the same here.
  void setPixelSizeNoFrame(const WindowRect& r) { setPixelSizeWithFrame(r); }
  void setPixelSizeWithFrame(const WindowRect& r);
  void setTitle(const std::string& utf8);
  void setMinimumSize(int width, int height);
  void setMaximumSize(int width, int height);

  // Turns one SDL event into a window message posted to the VM thread (events.cpp).
  void handleEvent(const SDL_Event& e);
  int32_t lastKeyScancode() const { return lastKeyScancode_; }

 private:
  void create(const std::string& title, int x, int y, int width, int height, uint32_t sdlFlags);
  void refreshGeometry();

  Mmachine* machine_;
  SDL_Window* sdlWindow_ = nullptr;
  int32_t windowFlags_ = 0;
  int32_t lastKeyScancode_ = 0;
  const uint64_t serial_;
  Geometry geometry_;
  uintptr_t x11Window_ = 0;
  int32_t createdWidth_ = 0, createdHeight_ = 0;
  bool startedVideo_ = false;
};

// The bounds of a display; false when SDL cannot tell (no video, no such display).
bool displayBounds(int index, SDL_Rect& bounds);
// Sets what SDL must know before its video starts; the first main-thread call of the plugin.
void prepareSdlVideo();
