// The requested-plugins set, filled by the configuration reader before the machine exists.
#include "plugin_requests.h"

#include "log.h"

std::set<std::string> requestedPlugins;

int SCregistStaticPlugin(const char* name) {
  if (!requestedPlugins.insert(name).second) {
    MMechostr(2, "[SCregistStaticPlugin] Plugin already requested: %s\n", name);
  }
  return 0;
}
