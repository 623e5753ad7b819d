// The registry of engine plugins (KQ7::SPluginManager), one per engine root; it stays empty, since
// no plugin ever loads here.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <string>
#include <vector>

#include "KQ7Plugin.h"

namespace KQ7 {

class SPluginManager : public Ogre::Singleton<SPluginManager> {
 public:
  SPluginManager() = default;
  virtual ~SPluginManager();

  void Load(const std::string& fileName);
  void Unload(SPlugin* plugin);
  void Unload(const std::string& name);
  std::vector<std::string> GetPluginList() const;

 private:
  std::map<std::string, SPlugin*> plugins;
};

}  // namespace KQ7
