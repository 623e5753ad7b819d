// The one engine root of the 3D plugin (KQ7::SRoot): OGRE's root and plugins, the render-window
// registry, the engine-wide managers, the shared shader parameters, the renderer settings and the
// frame loop's flags. The plugin entry makes and deletes it; the rest of the engine reaches it as
// the singleton. Its methods live in KQ7Root.cpp (lifetime, registries, logs), KQ7RootConfig.cpp,
// KQ7RootRenderer.cpp (render system and first-window set-up), KQ7RootShaders.cpp and
// KQ7RootUpdate.cpp (frame loop).
#pragma once

#include "KQ7Prerequisites.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "KQ7Config.h"
#include "KQ7EngineLogFile.h"

namespace KQ7 {

class SWindow;
class SViewPort;
class SScene;
class SEntity;
class SPluginManager;
class SWidgetManager;
class SBitmapWidgetFactory;
class SKeyboardHook;
class SResourceLoader;
class ShaderGeneratorTechniqueResolverListener;
class KQ7ZelmFileSystemArchiveFactory;

// Receives the OGRE log lines the root forwards.
class SLogListener {
 public:
  virtual ~SLogListener() = default;
  virtual void messageLogged(const std::string& message) = 0;
};

class SRoot : public Ogre::Singleton<SRoot>, public Ogre::LogListener, public Ogre::RenderSystem::Listener {
 public:
  enum RenderSystem {
    RS_NONE = -1,
    RS_DIRECTX9 = 0,
    RS_DIRECTX11 = 1,
    RS_OPENGL = 2,
    RS_VULKAN = 4,
    RS_METAL = 5,
    RS_TINY = 6,
  };

  explicit SRoot(const std::string& path);
  ~SRoot() override;

  Ogre::Root* GetOgreRootPointer() const { return ogreRoot; }
  Ogre::RenderSystem* GetOgreRenderSystem() const { return ogreRenderSystem; }
  RenderSystem GetRenderSystem() const { return renderSystem; }
  bool IsRenderInitialised() const { return renderInitialised; }
  // Why the last render window could not be made (no OpenGL window, missing resources); empty
  // while none failed.
  const std::string& GetRenderFailure() const { return renderFailure; }
  bool IsUpdating() const { return updating; }
  bool IsRendering() const { return rendering; }
  bool IsPaused() const { return paused; }
  bool GetVSyncEnable() const { return vsync; }
  float GetQuadBufferFocalLength() const { return focalLength; }
  float GetQuadBufferEyesSeparation() const { return eyeSeparation; }
  const std::string& GetDefaultFSAA() const { return defaultFSAA; }
  bool GetQuadBufferEnable() const { return false; }
  bool isDeviceLost() const { return false; }
  int CheckDirectxVersion() const { return 0; }
  Ogre::RenderWindow* GetPrimaryOgreWindow() const { return primaryWindow; }

  // Render windows.
  SWindow* CreateRenderWindow(const void* handle, const std::string& name, const int& width, const int& height,
                              const std::string& fsaa);
  void AddRenderWindow(SWindow* window);
  SWindow* GetRenderWindow(const std::string& name);
  SWindow* GetRenderWindow(const void*& handle);
  void RemoveRenderWindow(const std::string& name);
  void RemoveRenderWindow(SWindow* window);
  void DeleteRenderWindow(SWindow* window);
  const std::unordered_map<std::string, SWindow*>& GetRenderWindowList() const { return renderWindows; }
  bool SetFullScreenState(SWindow* window, const bool& fullscreen, const int& width, const int& height);
  SWindow* GetFullScreenWindow() const { return fullScreenWindow; }

  // Scenes. A scene deleted during a frame leaves the registry at once and goes after the frame.
  SScene* CreateScene(const std::string& name);
  void AddScene(SScene* scene);
  SScene* GetScene(const std::string& name);
  void RemoveScene(const std::string& name);
  void RemoveScene(SScene* scene);
  void DeleteScene(SScene* scene);
  const std::unordered_map<std::string, SScene*>& GetSceneList() const { return scenes; }
  void RegisterViewport(SViewPort* viewport);
  void UnregisterViewport(SViewPort* viewport);
  void UpdateCamera(SViewPort* viewport);
  void SetDebugDisplay(const int& colour, const int& x, const int& y, const int& width, const int& height,
                       const int& charHeight);
  void SetDebugText(const std::string& text);

  // Log forwarding.
  void AddLogListener(SLogListener* listener);
  void RemoveLogListener(SLogListener* listener);
  void SetLogEnable(const bool& enable) { logForwarding = enable; }
  bool GetLogEnable() const { return logForwarding; }
  void SetLogMask(const Ogre::LogMessageLevel& level);
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool maskDebug,
                     const Ogre::String& logName, bool& skipThisMessage) override;
  void eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList* parameters) override;

  // Manual resource groups.
  void AddManualRessourceGroup(std::string name);
  void RemoveManualRessourceGroup(std::string name);
  void ClearManualRessourceGroups();
  const std::list<std::string>& GetManualRessourceGroups() const { return manualGroups; }

  // Debug switches, forwarded to the scenes once they exist.
  void SetDebugEnable(const bool& enable);
  bool GetDebugEnable() const { return debugEnabled; }

  // Pause, resume and internal resources (the plugin's hooks).
  void Pause() { paused = true; }
  void Resume();
  void DestroyInternalRessources();
  void ReloadInternalRessources();
  bool AreInternalRessourcesDestroyed() const { return internalDestroyed; }
  void ClearSceneManagerPassMaps();

  // Frame loop.
  bool Update();
  // Makes the main GL context current again after a window's has been made current (a frame, a
  // read-back of a window), so that render textures made next live in the context every other
  // render texture lives in.
  void UseMainContext();
  // Entities' deferred mesh loads, run at the start of the next frame in the order queued.
  void QueueEntityLoad(SEntity* entity);
  void CancelEntityLoad(SEntity* entity);
  // Live entities per mesh (by resource handle): an entity frees its mesh when it was the last.
  void AddMeshUser(Ogre::ResourceHandle mesh) { meshUsers[mesh].entities++; }
  // The users left.
  int RemoveMeshUser(Ogre::ResourceHandle mesh);
  // Whether an entity already completed this load of the mesh (tangents built, or OGRE's refusal
  // logged): OGRE's answer does not change until the mesh loads again, and its refusal is an
  // exception, so the mesh's later entities ask nothing. Only a mesh with users is marked.
  bool IsMeshCompleted(const Ogre::Mesh& mesh) const;
  void SetMeshCompleted(const Ogre::Mesh& mesh);

  // Configuration keys.
  void ParseConfigFile();
  void WriteConfigFile(const std::string& path);

  // Render system and renderer start-up.
  void SetRenderSystem(const RenderSystem& type, const bool& quadBuffer);
  bool LoadOgrePlugins();
  bool UnloadOgrePlugins();
  void InitRenderer(SWindow* window);
  void CreateBoneHelperMesh();
  bool checkFSAA(const std::string& fsaa);
  std::vector<std::string> GetMultisamplingMode(const RenderSystem& type);
  bool GetRttPixelFormat(Ogre::PixelFormat& format, bool alpha, bool floatingPoint);
  // The test GetRttPixelFormat asks of each format; tests put their own in place.
  using FormatSupport = std::function<bool(Ogre::PixelFormat)>;
  void SetRttFormatSupport(FormatSupport support) { rttFormatSupport = std::move(support); }

  // Shader generation and global shader parameters.
  bool initialiseRTShaderSystem();
  void destroyRTShaderSystem();
  void RemoveGeneratedMaterial(Ogre::Material* material);
  void InvalidateGeneratedMaterial(Ogre::Material* material);
  void RebuildAllShaders();
  void SetSlicePlaneState(bool state);
  bool GetSlicePlaneState() const { return slicePlaneEnabled; }
  void SetSlicePlane(Ogre::Vector4 plane);
  Ogre::Vector4 GetSlicePlane() const { return slicePlane; }
  void SetProgramCameraParameter(float fovY, float nearClip, float farClip, float focalLength);
  Ogre::RTShader::ShaderGenerator* GetShaderGenerator() const { return shaderGenerator; }
  const Ogre::GpuSharedParametersPtr& GetSlicePlaneParameters() const { return slicePlaneParams; }
  const Ogre::GpuSharedParametersPtr& GetCameraParameters() const { return cameraParams; }

 private:
  // The construction steps, in order.
  void start();
  // Releases what exists, in the destruction order; also ends a construction that failed.
  void teardown();
  void forwardToListeners(const std::string& message);
  void deletePendingScenes();
  void runEntityLoads();
  // Calls `step` on every scene of a copy of the registry still registered when reached.
  void forEachScene(const std::function<void(SScene*)>& step);
  void drainForeignLogLines();
  ConfigState configState() const;
  void takeConfigState(const ConfigState& state);

  ShaderGeneratorTechniqueResolverListener* techniqueResolver = nullptr;
  bool renderInitialised = false;
  std::string renderFailure;
  SEngineLogFile engineLog;
  int windowCounter = 0;
  RenderSystem renderSystem = RS_NONE;
  std::string defaultFSAA = "2";
  Ogre::RenderSystem* ogreRenderSystem = nullptr;
  Ogre::Root* ogreRoot = nullptr;
  Ogre::RTShader::ShaderGenerator* shaderGenerator = nullptr;
  // The generator does not own the factories added to it: they go after it.
  std::vector<Ogre::RTShader::SubRenderStateFactory*> shaderFactories;
  std::list<std::string> manualGroups;
  std::unordered_map<std::string, SWindow*> renderWindows;
  std::unordered_map<std::string, SScene*> scenes;
  // Scenes deleted while a frame ran, deleted when it ends.
  std::vector<SScene*> scenesToDelete;
  SPluginManager* pluginManager = nullptr;
  KQ7ZelmFileSystemArchiveFactory* archiveFactory = nullptr;
  Ogre::SceneManager* shaderDummyScene = nullptr;
  Ogre::OverlaySystem* overlaySystem = nullptr;
  SWidgetManager* widgetManager = nullptr;
  SBitmapWidgetFactory* bitmapWidgetFactory = nullptr;
  SKeyboardHook* keyboardHook = nullptr;
  SWindow* fullScreenWindow = nullptr;
  std::set<SLogListener*> logListeners;
  bool logForwarding = false;
  bool debugEnabled = false;
  bool boneHelperCreated = false;
  bool paused = false;
  Ogre::RenderWindow* primaryWindow = nullptr;
  SResourceLoader* resourceLoader = nullptr;
  float focalLength = 1.0f;
  float eyeSeparation = 0.06f;
  bool vsync = false;
  bool internalDestroyed = false;
  Ogre::GpuSharedParametersPtr slicePlaneParams;
  Ogre::GpuSharedParametersPtr cameraParams;
  bool slicePlaneEnabled = false;
  Ogre::Vector4 slicePlane{1, 0, 0, 0};
  bool updating = false;
  bool rendering = false;

  // OGRE may log from its worker threads: their lines wait here for the VM thread's next frame.
  const std::thread::id vmThread;
  std::mutex foreignLinesLock;
  std::deque<std::string> foreignLines;
  FormatSupport rttFormatSupport;
  std::vector<SEntity*> entityLoads;
  struct MeshUse {
    int entities = 0;
    // The mesh's state count (one more at each load and unload) when it was completed.
    size_t completedState = SIZE_MAX;
  };
  std::unordered_map<Ogre::ResourceHandle, MeshUse> meshUsers;
};

}  // namespace KQ7
