// The engine root's lifetime, window registry, full screen, log forwarding, manual resource groups,
// pause and internal resources (see KQ7Root.h).
#include "KQ7Root.h"

#include <algorithm>
#include <memory>

#include "KQ7PluginManager.h"
#include "KQ7PostProcessSeams.h"
#include "KQ7ResourceChecks.h"
#include "KQ7ResourceLoader.h"
#include "KQ7RootShaders.h"
#include "KQ7Scene.h"
#include "KQ7ShaderGenerator.h"
#include "KQ7ShadowCompositor.h"
#include "KQ7Widgets.h"
#include "KQ7Window.h"
#include "OgreBridge.h"
#include "plugin_kernel.h"

// OGRE's Singleton template leaves its static pointer to be defined once per class; its
// constructor sets the pointer and its destructor clears it.
template <>
KQ7::SRoot* Ogre::Singleton<KQ7::SRoot>::msSingleton = nullptr;

namespace KQ7 {

namespace {

// Destroyed by teardown while OGRE's root still stands, each only if it exists.
const char* const ENGINE_GROUPS[] = {"KQ7/Internal", "KQ7/Internal/DynResource", "KQ7/Internal/GlobalPool",
                                     "Hydrax", "SkyX", "KQ7/Internal/EntitySelector"};

void cleanupLine(const char* what) { ww->MMechostr(16, "KQ7Root cleanup : %s\n", what); }

}  // namespace

// The constructing thread is taken as the VM thread; messageLogged compares against it to decide
// whether listeners may be called directly.
SRoot::SRoot(const std::string&) : vmThread(std::this_thread::get_id()) {
  // A root that does not start leaves nothing of OGRE behind: a later start builds anew. OGRE's
  // exception may belong to a plugin the teardown unloads (its text, even its destructor), so
  // only a copy of what it says outlives the catch.
  std::string description, source;
  try {
    start();
    return;
  } catch (const Ogre::Exception& e) {
    description = e.getDescription();
    source = e.getSource();
  } catch (...) {
    // C++ runs no destructor for an object whose constructor throws, so teardown has to be called
    // by hand here.
    teardown();
    throw;
  }
  teardown();
  // Thrown only after teardown, as a new exception made from the copied strings. Its number is the
  // same whatever the original was.
  OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, description, source);
}

// The order matters: the log exists before OGRE's root, the plugins are loaded before the
// configuration selects a render system, and teardown undoes the steps from whatever point was
// reached.
void SRoot::start() {
  engineLog.Open();
  // Ogre::Root makes a log manager of its own when it finds none, so this one has to exist first.
  OgreBridge::CreateSilentLog();
  ogreRoot = new Ogre::Root("", "", "");
  // In milliseconds: the time one frame may spend on finished background work before the rest
  // waits for the next frame.
  ogreRoot->getWorkQueue()->setResponseProcessingTimeLimit(4);
  pluginManager = new SPluginManager();
  widgetManager = new SWidgetManager();
  bitmapWidgetFactory = new SBitmapWidgetFactory();
  widgetManager->AddWidgetFactory(bitmapWidgetFactory);
  keyboardHook = new SKeyboardHook();
  LoadOgrePlugins();
  logForwarding = false;
  // From here on OGRE's lines pass through messageLogged; those of the steps above do not.
  Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
  resourceLoader = new SResourceLoader();
  Ogre::ScriptCompilerManager::getSingleton().setListener(resourceLoader);
  ParseConfigFile();
  overlaySystem = new Ogre::OverlaySystem();
  // The generator registers itself as a singleton, so no pointer is kept; teardown deletes it
  // through getSingletonPtr.
  new Ogre::MeshLodGenerator();
}

SRoot::~SRoot() { teardown(); }

// Serves both the destructor and a failed start, so a member may still be null at any step, and
// deleted ones are set to null.
void SRoot::teardown() {
  // Widgets go first, while the scenes, viewports, materials and overlay system they use stand;
  // then the scenes, while everything they use of OGRE still stands.
  if (widgetManager) widgetManager->DeleteAllWidgets();
  deletePendingScenes();
  // The loop erases from the registry, so it walks a copy.
  const auto registered = scenes;
  for (const auto& entry : registered) {
    entry.second->GetOgreScenePointer()->removeRenderQueueListener(overlaySystem);
    scenes.erase(entry.first);
    // Empties the render queues before the scene's objects go, so that none keeps pointers to
    // them.
    ClearSceneManagerPassMaps();
    delete entry.second;
  }
  // Windows still registered go before OGRE's root, so that none outlives its OGRE window.
  std::unordered_map<std::string, SWindow*> windows;
  // Leaves the registry empty before the first delete, so nothing a window does to it can disturb
  // this loop.
  windows.swap(renderWindows);
  fullScreenWindow = nullptr;
  for (auto& entry : windows) delete entry.second;
  delete Ogre::MeshLodGenerator::getSingletonPtr();
  // OGRE 1.12 crashes at exit when a shared pointer outlives its root.
  slicePlaneParams.reset();
  cameraParams.reset();
  destroyRTShaderSystem();
  CSMGpuConstants::destroy();
  ShadowCompositorPass::Unregister();
  SSsaoHandler::Reset();
  SHdrHandler::Reset();
  // Each program leaves the manager that made it (1.12 keeps high-level programs in a manager of
  // their own).
  for (Ogre::GpuProgramPtr& program : SShaderGenerator::mGeneratedShaders) {
    program->unload();
    if (Ogre::ResourceManager* creator = program->getCreator()) creator->remove(program);
  }
  // Drops the shared pointers held here while OGRE's root still exists.
  SShaderGenerator::mGeneratedShaders.clear();
  if (ogreRenderSystem) ogreRenderSystem->removeListener(this);
  delete overlaySystem;
  overlaySystem = nullptr;
  cleanupLine("keyboardHook");
  delete keyboardHook;
  keyboardHook = nullptr;
  cleanupLine("pluginManager");
  delete pluginManager;
  pluginManager = nullptr;
  cleanupLine("widgetManager");
  delete widgetManager;
  widgetManager = nullptr;
  cleanupLine("bitmapWidgetFactory");
  delete bitmapWidgetFactory;
  bitmapWidgetFactory = nullptr;
  cleanupLine("LogListener");
  // A start that failed early may have left no log manager, and getSingleton would not tolerate
  // that.
  if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr()) {
    if (Ogre::Log* log = logs->getDefaultLog()) log->removeListener(this);
  }
  cleanupLine("dummyWindow");
  if (primaryWindow && ogreRenderSystem) ogreRenderSystem->destroyRenderWindow(primaryWindow->getName());
  primaryWindow = nullptr;
  if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
    ClearManualRessourceGroups();
    for (const char* group : ENGINE_GROUPS) {
      if (groups->resourceGroupExists(group)) groups->destroyResourceGroup(group);
    }
  }
  cleanupLine("resourceLoader");
  if (Ogre::ScriptCompilerManager* compilers = Ogre::ScriptCompilerManager::getSingletonPtr()) {
    // Detached before the loader is deleted, or the compiler manager would keep a dangling
    // pointer.
    compilers->setListener(nullptr);
  }
  delete resourceLoader;
  resourceLoader = nullptr;
  cleanupLine("W7Root");
  SResourceChecks::Remove();
  delete ogreRoot;
  ogreRoot = nullptr;
  // The render system belongs to a plugin, so the pointer must not outlive the unloading below.
  ogreRenderSystem = nullptr;
  cleanupLine("UnloadOgrePlugins");
  // Must follow the deletion of the root, whose destructor still runs code that lives in the
  // plugin libraries.
  UnloadOgrePlugins();
  OgreBridge::DestroySilentLog();
  // Closed near the very end, so lines OGRE logged earlier in the teardown still had a file.
  engineLog.Close();
  cleanupLine("Done");
}

SWindow* SRoot::CreateRenderWindow(const void* handle, const std::string& name, const int& width, const int& height,
                                   const std::string& fsaa) {
  // The counter keeps repeated names apart: two requests for "view" on a new root give "view_1"
  // and "view_2". Callers must look a window up by the numbered name. A failed creation uses up
  // its number too.
  const std::string windowName = name + "_" + std::to_string(++windowCounter);
  const std::string aa = fsaa == "default" ? defaultFSAA : fsaa;
  try {
    // Until release, the unique_ptr deletes the window if registering it throws. Afterwards the
    // registry entry is what lets teardown delete it.
    auto window = std::make_unique<SWindow>(this, handle, windowName, width, height, aa);
    AddRenderWindow(window.get());
    return window.release();
  } catch (const Ogre::Exception& e) {
    // Kept for GetRenderFailure, since the caller sees the exception only once.
    renderFailure = e.getDescription();
    throw;
  }
}

void SRoot::AddRenderWindow(SWindow* window) {
  const std::string name = window->GetName();
  // Without this check the assignment below would replace the entry, and teardown would no longer
  // reach the earlier window.
  if (renderWindows.count(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add Window named \"" + name + "\", an element with the same name already exist!",
                "SRoot::AddWindow");
  }
  renderWindows[name] = window;
}

SWindow* SRoot::GetRenderWindow(const std::string& name) {
  auto it = renderWindows.find(name);
  return it == renderWindows.end() ? nullptr : it->second;
}

// A linear search that asks each window for its handle; null when none matches.
SWindow* SRoot::GetRenderWindow(const void*& handle) {
  const auto windows = renderWindows;
  for (const auto& entry : windows) {
    if (entry.second->GetWindowHandle() == handle) return entry.second;
  }
  return nullptr;
}

// Only takes the window out of the registry; deleting it is left to the caller or to
// DeleteRenderWindow.
void SRoot::RemoveRenderWindow(const std::string& name) {
  auto it = renderWindows.find(name);
  if (it == renderWindows.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Can not remove Window named \"" + name + "\", element not found!", "SRoot::RemoveWindow");
  }
  renderWindows.erase(it);
}

void SRoot::RemoveRenderWindow(SWindow* window) { RemoveRenderWindow(window->GetName()); }

void SRoot::DeleteRenderWindow(SWindow* window) {
  if (window == fullScreenWindow) fullScreenWindow = nullptr;
  // Unregistering comes before the delete because the name is read from the window itself.
  RemoveRenderWindow(window->GetName());
  delete window;
}

// Returns true only when the state really changed. One window at a time can be full screen: a
// second request is refused, even for the window that already is, and only that window can leave
// the mode.
bool SRoot::SetFullScreenState(SWindow* window, const bool& fullscreen, const int& width, const int& height) {
  if (renderSystem == RS_DIRECTX11 || !window) return false;
  Ogre::RenderWindow* ogreWindow = window->GetOgreRenderWindowPointer();
  if (!ogreWindow->isPrimary()) {
    Ogre::LogManager::getSingleton().logMessage(
        "An exception has occurred: Can not set a DirectX window in fullscreen if this this not the first created "
        "window.",
        Ogre::LML_NORMAL);
    return false;
  }
  if (!fullscreen) {
    if (window != fullScreenWindow) return false;
    ogreWindow->setFullscreen(false, width, height);
    ogreWindow->update(true);
    // The update made the window's context current; without this, render textures made next would
    // live in the wrong one.
    UseMainContext();
    fullScreenWindow = nullptr;
    return true;
  }
  if (fullScreenWindow) return false;
  ogreWindow->update(true);
  UseMainContext();
  ogreWindow->setFullscreen(true, width, height);
  fullScreenWindow = window;
  return true;
}

void SRoot::AddLogListener(SLogListener* listener) {
  // A listener is registered once at most, so it gets each message once and a single removal is
  // enough.
  if (logListeners.count(listener)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "Cannot add this listener, it already exists in the listener list!",
                "SRoot::AddLogListener");
  }
  logListeners.insert(listener);
}

void SRoot::RemoveLogListener(SLogListener* listener) {
  if (!logListeners.erase(listener)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Cannot remove listener, this listener does not exists in the listener list!",
                "SRoot::RemoveLogListener");
  }
}

void SRoot::SetLogMask(const Ogre::LogMessageLevel& level) {
  OgreBridge::SetMinLogLevel(*Ogre::LogManager::getSingleton().getDefaultLog(), level);
}

// May run on any thread that logs. The file and the machine's log get the message split into
// lines, while listeners get it whole, and only while forwarding is on.
void SRoot::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool, const Ogre::String&, bool&) {
  // Every line goes to the file of OGRE's lines, one stamped line each, so that none reads as a
  // script's; the diagnostics among them are the application's business too and reach the
  // machine's log as well.
  size_t start = 0;
  // With "<=", an empty message still gives one line, and "a\n" gives "a" followed by an empty
  // line.
  while (start <= message.size()) {
    // find returns npos for the last line, and min turns that into the end of the message.
    const size_t end = std::min(message.find('\n', start), message.size());
    const std::string line = message.substr(start, end - start);
    engineLog.Write(line);
    // The level belongs to the whole message, so each line of a warning passes the test, whatever
    // its words.
    if (IsDiagnosticLine(line, lml)) ww->MMechostr(2, "%s\n", line.c_str());
    start = end + 1;
  }
  if (!logForwarding) return;
  if (std::this_thread::get_id() == vmThread) {
    forwardToListeners(message);
  } else {
    std::lock_guard<std::mutex> hold(foreignLinesLock);
    // Listeners are not called from a foreign thread; drainForeignLogLines delivers the message
    // later.
    foreignLines.push_back(message);
  }
}

void SRoot::forwardToListeners(const std::string& message) {
  // A copy, so a listener may add or remove listeners during the call without breaking the loop.
  const auto listeners = logListeners;
  for (SLogListener* listener : listeners) listener->messageLogged(message);
}

void SRoot::drainForeignLogLines() {
  std::deque<std::string> lines;
  {
    std::lock_guard<std::mutex> hold(foreignLinesLock);
    // Swapping keeps the lock short: worker threads can go on logging while the listeners run.
    lines.swap(foreignLines);
  }
  // Lines already taken are dropped when forwarding has been switched off in the meantime.
  if (!logForwarding) return;
  for (const std::string& line : lines) forwardToListeners(line);
}

// The render system's listener interface demands this method; the root does nothing with the
// events.
void SRoot::eventOccurred(const Ogre::String&, const Ogre::NameValuePairList*) {}

void SRoot::AddManualRessourceGroup(std::string name) {
  try {
    // False keeps the group out of the global pool, so its resources are found only by naming the
    // group.
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(name, false);
    // Reached only when OGRE made the group. A duplicate name throws above, is logged and isn't
    // recorded twice.
    manualGroups.push_back(name);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(2, "AddManualRessourceGroup error: %s\n", e.getFullDescription().c_str());
  }
}

void SRoot::RemoveManualRessourceGroup(std::string name) {
  try {
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(name);
    manualGroups.remove(name);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(2, "RemoveManualRessourceGroup error: %s\n", e.getFullDescription().c_str());
  }
}

void SRoot::ClearManualRessourceGroups() {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  for (const std::string& name : manualGroups) {
    // A group may have been destroyed by other means since it was recorded, and destroying an
    // unknown group throws.
    if (groups.resourceGroupExists(name)) groups.destroyResourceGroup(name);
  }
  manualGroups.clear();
}

void SRoot::Resume() {
  // Without a window the pause stays in force.
  if (renderWindows.empty()) return;
  const auto windows = renderWindows;
  for (const auto& entry : windows) entry.second->SetSizeDirty();
  // Forgets the frame times from before the pause, so the pause doesn't count as one very long
  // frame.
  ogreRoot->clearEventTimes();
  paused = false;
}

void SRoot::DestroyInternalRessources() {
  if (internalDestroyed) return;
  // Set before the window check, so the root is paused even when there is nothing to destroy.
  paused = true;
  if (shaderGenerator) shaderGenerator->removeAllShaderBasedTechniques();
  // Returns before internalDestroyed is set, so a later call, once a window exists, still does the
  // work.
  if (renderWindows.empty()) return;
  forEachScene([](SScene* scene) { scene->DestroyInternalRessources(); });
  const auto windows = renderWindows;
  for (const auto& entry : windows) {
    ww->MMechostr(16, ">>> DestroyInternalRessources\n");
    // Caught per window, so one that fails doesn't keep the others from being paused.
    try {
      entry.second->PauseWindow();
    } catch (const Ogre::Exception& e) {
      Ogre::LogManager::getSingleton().logMessage(
          "DestroyInternalRessources : An exception has occurred: " + e.getDescription(), Ogre::LML_NORMAL);
    }
  }
  internalDestroyed = true;
}

void SRoot::ReloadInternalRessources() {
  // Only resets the flag, which allows another destruction; the pause lasts until Resume.
  if (!renderWindows.empty() && internalDestroyed) internalDestroyed = false;
}

void SRoot::ClearSceneManagerPassMaps() {
  // The false argument removes the queued objects but keeps the pass maps themselves for reuse.
  for (const auto& entry : ogreRoot->getSceneManagers()) entry.second->getRenderQueue()->clear(false);
}

}  // namespace KQ7
