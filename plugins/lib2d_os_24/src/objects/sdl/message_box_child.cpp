// The child process of a message box (`zelmvm --message-box SET TITLE MESSAGE [PARENT_X11_ID]`):
// SDL wants its box on the main thread and blocks that thread until it is answered, so the box
// gets a process of its own. It prints the chosen button's number, or SDL's error on stderr.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "dialog.h"

namespace {

constexpr Uint32 RETURN_KEY = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
constexpr Uint32 ESCAPE_KEY = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

struct ButtonSet {
  int count;
  SDL_MessageBoxButtonData buttons[3];
};

const ButtonSet buttonSets[] = {
    {1, {{RETURN_KEY, 1, "OK"}}},
    {2, {{RETURN_KEY, 1, "OK"}, {ESCAPE_KEY, 0, "Cancel"}}},
    {2, {{RETURN_KEY, 1, "Yes"}, {ESCAPE_KEY, 0, "No"}}},
    {3, {{RETURN_KEY, 1, "Yes"}, {RETURN_KEY, 0, "No"}, {ESCAPE_KEY, 2, "Cancel"}}},
};

int failed() {
  fprintf(stderr, "%s\n", SDL_GetError());
  fflush(stderr);
  // The X connection and SDL's state go with the process.
  _exit(1);
}

}  // namespace

extern "C" int lib2dMessageBoxMain(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s --message-box SET TITLE MESSAGE [PARENT_X11_ID]\n", argv[0]);
    return 2;
  }
  int set = atoi(argv[2]);
  if (set < 0 || set > 3) set = 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed();
  SDL_Window* parent = nullptr;
  if (argc > 5) {
    uintptr_t id = static_cast<uintptr_t>(strtoull(argv[5], nullptr, 0));
    if (id) parent = SDL_CreateWindowFrom(reinterpret_cast<void*>(id));
  }
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = parent;
  data.title = argv[3];
  data.message = argv[4];
  data.numbuttons = buttonSets[set].count;
  data.buttons = buttonSets[set].buttons;
  int button = -1;
  if (SDL_ShowMessageBox(&data, &button) < 0) return failed();
  printf("%d\n", button);
  fflush(stdout);
  _exit(0);
}
