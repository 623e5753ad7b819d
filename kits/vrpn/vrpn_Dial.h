// Dials of a VRPN device, as VRPN's dial remote offers them.
#pragma once

#include <vector>

#include "vrpn_Remote.h"

struct vrpn_DIALCB {
  struct timeval msg_time;
  vrpn_int32 dial;
  vrpn_float64 change;
};
typedef void(VRPN_CALLBACK* vrpn_DIALCHANGEHANDLER)(void* userdata, const vrpn_DIALCB info);

class vrpn_Dial_Remote : public vrpn::Remote {
 public:
  explicit vrpn_Dial_Remote(const char* name);
  int register_change_handler(void* userdata, vrpn_DIALCHANGEHANDLER handler);

 private:
  std::vector<std::pair<void*, vrpn_DIALCHANGEHANDLER>> handlers_;
};
