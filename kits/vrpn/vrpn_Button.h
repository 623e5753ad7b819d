// Buttons of a VRPN device, as VRPN's button remote offers them: single changes and whole states.
#pragma once

#include <vector>

#include "vrpn_Remote.h"

// Declares the records and handler types through which a button device reports either one button's
// change or all states at once, and the remote that keeps a separate handler list for each.
constexpr int vrpn_BUTTON_MAX_BUTTONS = 256;

struct vrpn_BUTTONCB {
  struct timeval msg_time;
  vrpn_int32 button;
  vrpn_int32 state;
};
typedef void(VRPN_CALLBACK* vrpn_BUTTONCHANGEHANDLER)(void* userdata, const vrpn_BUTTONCB info);

struct vrpn_BUTTONSTATESCB {
  struct timeval msg_time;
  vrpn_int32 num_buttons;
  vrpn_int32 states[vrpn_BUTTON_MAX_BUTTONS];
};
// `info` is passed by value, so each call copies the full array, 256 states of 4 bytes, whatever
// `num_buttons` says.
typedef void(VRPN_CALLBACK* vrpn_BUTTONSTATESHANDLER)(void* userdata, const vrpn_BUTTONSTATESCB info);

class vrpn_Button_Remote : public vrpn::Remote {
 public:
  explicit vrpn_Button_Remote(const char* name);
  int register_change_handler(void* userdata, vrpn_BUTTONCHANGEHANDLER handler);
  int register_states_handler(void* userdata, vrpn_BUTTONSTATESHANDLER handler);

 private:
  std::vector<std::pair<void*, vrpn_BUTTONCHANGEHANDLER>> changeHandlers_;
  std::vector<std::pair<void*, vrpn_BUTTONSTATESHANDLER>> statesHandlers_;
};
