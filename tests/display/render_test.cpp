// A window drawn by SDL's software renderer, photographed from the X server and compared with its
// reference: the path a rendering test takes, run on a display of its own through with_display.sh.
// GoogleTest first: Xlib's macros (None, Bool) that SDL_syswm.h brings in would break its headers.
#include "frame_compare.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

struct Box {
  SDL_Rect rect;
  SDL_Color colour;
};

// Runs SDL's events until the window has been shown, for at most two seconds.
void waitShown() {
  const Uint32 until = SDL_GetTicks() + 2000;
  SDL_Event event;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
    if (SDL_WaitEventTimeout(&event, 50) && event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
      return;
    }
  }
}

TEST(RenderTest, AWindowDrawnBySdlMatchesItsReference) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("zelm render test", 0, 0, 160, 100, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  waitShown();
  const Box boxes[] = {
      {{0, 0, 160, 100}, {30, 30, 40, 255}},
      {{10, 10, 140, 16}, {70, 130, 220, 255}},
      {{10, 40, 60, 50}, {60, 200, 90, 255}},
      {{100, 60, 40, 30}, {220, 60, 50, 255}},
  };
  for (const Box& box : boxes) {
    SDL_SetRenderDrawColor(renderer, box.colour.r, box.colour.g, box.colour.b, box.colour.a);
    SDL_RenderFillRect(renderer, &box.rect);
  }
  SDL_RenderPresent(renderer);

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  ASSERT_TRUE(captureWindow(info.info.x11.window, "sdl_window.png"));
  EXPECT_TRUE(framesMatch("sdl_window.png", ZELM_DISPLAY_FRAMES "/sdl_window.png"));

  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
