// Text messages that a VRPN device sends, with their severity, as VRPN's text receiver offers them.
#pragma once

#include <vector>

#include "vrpn_Remote.h"

constexpr int vrpn_MAX_TEXT_LEN = 1024;

enum vrpn_TEXT_SEVERITY { vrpn_TEXT_NORMAL = 0, vrpn_TEXT_WARNING = 1, vrpn_TEXT_ERROR = 2 };

struct vrpn_TEXTCB {
  struct timeval msg_time;
  vrpn_TEXT_SEVERITY type;
  vrpn_uint32 level;
  char message[vrpn_MAX_TEXT_LEN];
};
typedef void(VRPN_CALLBACK* vrpn_TEXTHANDLER)(void* userdata, const vrpn_TEXTCB info);

class vrpn_Text_Receiver : public vrpn::Remote {
 public:
  explicit vrpn_Text_Receiver(const char* name);
  int register_message_handler(void* userdata, vrpn_TEXTHANDLER handler);

 private:
  std::vector<std::pair<void*, vrpn_TEXTHANDLER>> handlers_;
};
