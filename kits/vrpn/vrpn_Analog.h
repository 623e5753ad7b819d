// Analog channels of a VRPN device, as VRPN's analog remote offers them.
#pragma once

#include <vector>

#include "vrpn_Remote.h"

constexpr int vrpn_CHANNEL_MAX = 128;

struct vrpn_ANALOGCB {
  struct timeval msg_time;
  vrpn_int32 num_channel;
  vrpn_float64 channel[vrpn_CHANNEL_MAX];
};
typedef void(VRPN_CALLBACK* vrpn_ANALOGCHANGEHANDLER)(void* userdata, const vrpn_ANALOGCB info);

class vrpn_Analog_Remote : public vrpn::Remote {
 public:
  explicit vrpn_Analog_Remote(const char* name);
  int register_change_handler(void* userdata, vrpn_ANALOGCHANGEHANDLER handler);

 private:
  std::vector<std::pair<void*, vrpn_ANALOGCHANGEHANDLER>> handlers_;
};
