// The engine plugin library (see KQ7Plugin.h).
#include "KQ7Plugin.h"

#include <dlfcn.h>

namespace KQ7 {

// Gives a plugin object its file name and its place in the log, while its library handle stays
// null. Load logs and then throws, so the loaded flag stays false, and both the destructor and
// Unload pass over dlclose. A name lacking the ".so" ending gains it: "so" becomes "so.so".
SPlugin::SPlugin(const std::string& fileName) {
  infos.fileName = fileName;
  if (fileName.size() < 3 || fileName.compare(fileName.size() - 3, 3, ".so") != 0) infos.fileName += ".so";
}

SPlugin::~SPlugin() {
  // A destructor must not throw: a library that will not close stays open.
  try {
    if (loaded) Unload();
  } catch (const Ogre::Exception&) {
  }
}

void SPlugin::Load() {
  Ogre::LogManager::getSingleton().logMessage("Loading KQ7 plugin \"" + infos.fileName + "\"", Ogre::LML_CRITICAL);
  const char* error = dlerror();
  OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
              "Cannot load plugin \"" + infos.fileName + "\".  System error: " + std::string(error ? error : ""),
              "SPlugin::Load");
}

void SPlugin::Unload() {
  if (!loaded) return;
  Ogre::LogManager::getSingleton().logMessage("Unloading plugin \"" + infos.fileName + "\"", Ogre::LML_CRITICAL);
  if (dlclose(library) != 0) {
    const char* error = dlerror();
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                "Can not unload KQ7 plugin \"" + infos.fileName + "\". System error: " + std::string(error ? error : ""),
                "SPlugin::Unload");
  }
  loaded = false;
  library = nullptr;
}

// Without the test, glibc would take a null handle as RTLD_DEFAULT and search the whole process
// for the symbol.
void* SPlugin::GetSymbol(const char* symbol) const { return library ? dlsym(library, symbol) : nullptr; }

}  // namespace KQ7
