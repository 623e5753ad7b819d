// The 2D plugin booted in the test program, with a window made by _CRwindow (no display is used:
// the service is not running, so no SDL call is made and the window has no SDL window) and script
// callbacks that write what they receive into the text `seen`.
#pragma once

#include <SDL.h>

#include "plugin_fixture.h"
#include "sdl_window.h"

class Lib2DTest : public PluginTest {
 protected:
  void SetUp() override;
  // The window goes with its object; the machine is freed without deleting its objects.
  void TearDown() override;
  // The window of `win`, with the geometry the SDL window would have given it.
  ZelmSDLWindow* window() const;
  void giveGeometry(int32_t width, int32_t height, bool fullScreen = false, int32_t modeWidth = 0,
                    int32_t modeHeight = 0);
  // Hands the event to the plugin's window-event hook and runs the messages it posted.
  void deliver(const SDL_Event& e);
  // The text the callbacks wrote since the last call, then cleared.
  std::string seen();

  static constexpr uint32_t SDL_ID = 7;
};
