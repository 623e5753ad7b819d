// The remotes' shared part (see vrpn_Remote.h).
#include "vrpn_Remote.h"

#include "vrpn_Connection.h"

namespace vrpn {

Remote::Remote(const char* name) {
  std::string full = name ? name : "";
  size_t at = full.find('@');
  device_ = full.substr(0, at);
  connection_ = Connection::of(at == std::string::npos ? "localhost" : full.substr(at + 1));
}

Remote::~Remote() {
  for (int id : listeners_) connection_->removeListener(id);
}

void Remote::listen(const char* type, std::function<bool(const Message&)> decode) {
  listeners_.push_back(connection_->addListener(device_, type, std::move(decode)));
}

void Remote::mainloop() {
  // A handler may delete the last remote of the connection while it runs.
  std::shared_ptr<Connection> keep = connection_;
  keep->mainloop();
}

}  // namespace vrpn
