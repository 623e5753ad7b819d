// The engine plugin registry (see KQ7PluginManager.h).
#include "KQ7PluginManager.h"

#include <memory>

// Keeps plugins in a map by the name they report and owns each one it holds. Load registers a
// plugin only after its own Load returns; both Unload by name and the destructor end in Unload by
// pointer, which calls KQ7_Stop, erases the entry and deletes the object.
template <>
KQ7::SPluginManager* Ogre::Singleton<KQ7::SPluginManager>::msSingleton = nullptr;

namespace KQ7 {

SPluginManager::~SPluginManager() {
  // A copy of the names, because Unload erases from the map while the loop runs.
  std::vector<std::string> names = GetPluginList();
  for (auto it = names.rbegin(); it != names.rend(); ++it) Unload(*it);
  plugins.clear();
}

void SPluginManager::Load(const std::string& fileName) {
  auto plugin = std::make_unique<SPlugin>(fileName);
  plugin->Load();
  const std::string name = plugin->GetInfo().name;
  plugins[name] = plugin.release();
}

void SPluginManager::Unload(SPlugin* plugin) {
  if (!plugin) return;
  std::unique_ptr<SPlugin> owned;
  auto it = plugins.find(plugin->GetInfo().name);
  // Names may repeat, so the pointer must match too.
  if (it != plugins.end() && it->second == plugin) {
    using Stop = void (*)();
    auto stop = reinterpret_cast<Stop>(plugin->GetSymbol("KQ7_Stop"));
    if (!stop) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                  "Cannot find the \"Stop\" symbol in KQ7 plugin " + plugin->GetInfo().name, "SPluginManager::Unload");
    }
    stop();
    plugins.erase(it);
  }
  owned.reset(plugin);
}

void SPluginManager::Unload(const std::string& name) {
  auto it = plugins.find(name);
  if (it != plugins.end()) Unload(it->second);
}

std::vector<std::string> SPluginManager::GetPluginList() const {
  std::vector<std::string> names;
  for (const auto& entry : plugins) names.push_back(entry.first);
  return names;
}

}  // namespace KQ7
