// One engine-level plugin library (KQ7::SPlugin). No plugin library is ever opened in this system:
// Load always fails; the class exists because the plugin manager's shutdown goes through it.
#pragma once

#include <string>

namespace KQ7 {

struct SPluginInfos {
  std::string fileName;
  std::string name = "Unknow";
  std::string author = "Unknow";
  std::string description = "Unknow";
  std::string version = "Unknow";
  std::string date = "Unknow";
  std::string license = "Unknow";
};

class SPlugin {
 public:
  explicit SPlugin(const std::string& fileName);
  virtual ~SPlugin();
  virtual void Load();
  virtual void Unload();
  virtual void* GetSymbol(const char* symbol) const;

  bool IsLoaded() const { return loaded; }
  SPluginInfos GetInfo() const { return infos; }

 private:
  SPluginInfos infos;
  bool loaded = false;
  void* library = nullptr;
};

}  // namespace KQ7
