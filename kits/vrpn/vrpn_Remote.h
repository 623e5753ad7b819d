// What every remote of the kit shares: the device and host of its "device@host[:port]" name, the
// connection it shares with the other remotes of that host, and the message types it listens to.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vrpn_Message.h"
#include "vrpn_Shared.h"

namespace vrpn {

class Connection;

class Remote {
 public:
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;
  // Runs the shared connection: connects when due, reads what arrived and hands every message to
  // the remotes of the connection that listen to it.
  void mainloop();

 protected:
  explicit Remote(const char* name);
  ~Remote();
  // Hands the payloads of `type` sent by this device to `decode`, which answers false when the
  // payload does not fit the type.
  void listen(const char* type, std::function<bool(const Message&)> decode);

 private:
  std::string device_;
  std::shared_ptr<Connection> connection_;
  std::vector<int> listeners_;
};

}  // namespace vrpn
