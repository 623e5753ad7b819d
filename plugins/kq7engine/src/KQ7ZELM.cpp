// The 3D plugin's entry, hooks and shutdown (see KQ7ZELM.h): the kernel's loader calls the load
// entry once, the VM thread calls the main-loop hook every cycle, the unloader calls the unload
// entry after the machine is closed.
#include "KQ7ZELM.h"

#include <cctype>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "KQ7AnimNatives.h"
#include "KQ7BitmapWidgetNatives.h"
#include "KQ7BoneNatives.h"
#include "KQ7CameraNatives.h"
#include "KQ7EntityNatives.h"
#include "KQ7EnvironmentNatives.h"
#include "KQ7InactiveWidgetNatives.h"
#include "KQ7LightNatives.h"
#include "KQ7LightingNatives.h"
#include "KQ7LineNatives.h"
#include "KQ7LogNatives.h"
#include "KQ7MaterialNatives.h"
#include "KQ7MathsNatives.h"
#include "KQ7Natives.h"
#include "KQ7ObjectNatives.h"
#include "KQ7ObjectTypes.h"
#include "KQ7ParticleNatives.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7RenderTargetNatives.h"
#include "KQ7ResourceNatives.h"
#include "KQ7Root.h"
#include "KQ7SceneNatives.h"
#include "KQ7TerrainNatives.h"
#include "KQ7ViewportNatives.h"
#include "KQ7VirtualPointerNatives.h"
#include "KQ7VmObjects.h"
#include "KQ7WidgetNatives.h"
#include "KQ7Window.h"
#include "lib2d/window_record.h"

namespace KQ7 {

// Brings the engine root up when the plugin loads, ties it to the VM, drives it from the kernel's
// hooks and takes it down at unload. The load entry keeps the machine and callback table, builds
// the root through initKQ7, and registers the packages only if a root is there. The hooks find the
// root through its singleton, so they do nothing while there is none, and they call it inside
// guardedHook. KQ7ResetEngine swaps the root under packages that stay registered. Unload clears
// the machine pointer before it deletes the root, so that teardown finds no machine to work on.
Mmachine* mm = nullptr;
SRoot* zelmRoot = nullptr;
int64_t iLastMousePos = -1;

namespace {

// Written by initKQ7 alone: cleared once a root is constructed, filled when OGRE throws, and
// handed out by EngineStartFailure.
std::string startFailure;

// Strips trailing white space first, so that the display note stays on the same line: "No
// window\n" with DISPLAY unset becomes "No window (no display: DISPLAY is not set)". The cast
// matters because std::isspace is undefined for negative char values.
std::string startFailureText(std::string description) {
  while (!description.empty() && std::isspace(static_cast<unsigned char>(description.back()))) description.pop_back();
  // A DISPLAY that is set but empty counts as unset.
  const char* display = std::getenv("DISPLAY");
  return description + (display && *display ? "" : " (no display: DISPLAY is not set)");
}

// The binding packages' loaders, in the order they run; each package adds its row.
using Loader = int (*)(Mmachine*, CBmachine*);
// These run after loadingKQ7EngineMachine, so the engine package's type names and the object type
// registration come before any of them.
const std::vector<Loader> BINDING_LOADERS = {
    ZELMloadMaths,
    ZELMloadResources,
    ZELMloadViewport,
    ZELMloadLight,
    ZELMloadCamera,
    ZELMloadAnim,
    ZELMloadObject,
    ZELMloadScene,
    ZELMloadMaterial,
    ZELMloadPhysics,
    ZELMloadParticle,
    ZELMloadFlashControl,
    ZELMloadBitmapWidget,
    ZELMloadObjWindowWidget,
    ZELMloadBone,
    ZELMloadEntity,
    ZELMloadLineEntity,
    ZELMloadDynamicCubeMap,
    ZELMloadDynamicReflectionMap,
    ZELMloadRenderToTexture,
    ZELMloadEnvironment,
    ZELMloadLighting,
    ZELMloadTerrain,
    ZELMloadVirtualPointer,
    ZELMloadWidget,
    ZELMloadLogs};

// Turns a null answer into an empty string, since building a std::string from a null pointer is
// undefined.
std::string extraText(const char* name) {
  const char* text = static_cast<const char*>(ww->SCgetExtra(name));
  return text ? text : "";
}

// Hooks and reflex handlers are boundaries: no exception leaves them.
template <typename Body>
void guardedHook(Body&& body) noexcept {
  // Ogre::Exception derives from std::exception, so its handler has to stand first; otherwise the
  // general one would take it and print the longer what() text in place of the bare description.
  try {
    body();
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "An exception has occurred: %s\n", e.getDescription().c_str());
  } catch (const std::exception& e) {
    ww->MMechostr(16, "An exception has occurred: %s\n", e.what());
  } catch (...) {
    ww->MMechostr(16, "An exception has occurred: %s\n", "unknown exception");
  }
}

// Raises one callback slot of the buffer object that stands for `window`. An unregistered buffer
// type or a null machine answers 1, and a non-zero answer of OBJbeginreflex is passed on without
// the call being made.
int callBufferReflex(Mmachine* m, intptr_t window, int slot) {
  if (KQ7BUFFER < 0 || !m) return 1;
  int k = ww->OBJbeginreflex(m, KQ7BUFFER, window, slot);
  if (k) return k;
  return ww->OBJcallreflex(m, 0);
}

}  // namespace

const std::string& EngineStartFailure() { return startFailure; }

// Sets zelmRoot to null without deleting what it pointed to, so a caller that already has a root
// must delete it first, as KQ7ResetEngine does. Only OGRE's exceptions are turned into an answer
// here; others travel on to the caller.
bool initKQ7(std::string firstPack) {
  zelmRoot = nullptr;
  ww->MMechostr(16, " > Creating KQ7Engine Root\n");
  try {
    // The assignment happens only once the constructor has returned, so a throw inside it leaves
    // zelmRoot null, which is what the handler's return value tests.
    zelmRoot = new SRoot(firstPack);
    startFailure.clear();
    ww->MMechostr(16, " > Choosed Renderer\n");
    switch (zelmRoot->GetRenderSystem()) {
      case SRoot::RS_DIRECTX9: ww->MMechostr(16, " > Direct3D9 renderer selected\n"); break;
      case SRoot::RS_DIRECTX11: ww->MMechostr(16, " > Direct3D11 renderer selected\n"); break;
      case SRoot::RS_OPENGL: ww->MMechostr(16, " > OpenGL renderer selected\n"); break;
      case SRoot::RS_VULKAN: ww->MMechostr(16, " > Vulkan renderer selected\n"); break;
      case SRoot::RS_METAL: ww->MMechostr(16, " > Metal renderer selected\n"); break;
      case SRoot::RS_TINY: ww->MMechostr(16, " > Tiny software renderer selected\n"); break;
      default: break;
    }
    return true;
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "An exception has occurred: %s\n", e.getDescription().c_str());
    startFailure = startFailureText(e.getDescription());
    ww->MMechostr(2, "KQ7Engine did not start, its packages are not registered: %s\n", startFailure.c_str());
    return zelmRoot != nullptr;
  }
}

// The answer is that of the package registration alone; the object types and buffer events are
// registered whatever it was.
int loadingKQ7EngineMachine(Mmachine* m) {
  const int k = RegisterEnginePackage(m);
  RegisterObjectTypes();
  RegisterBufferEvents();
  return k;
}

// The five handlers differ only in the slot they raise, 0 to 4, so these numbers must agree with
// the slots under which the buffer callbacks are stored. The window pointer, as an integer, is the
// key by which the VM object is found.
int getBufferPreRenderEvent(Mmachine* m, intptr_t window, intptr_t) { return callBufferReflex(m, window, 0); }
int getBufferPostRenderEvent(Mmachine* m, intptr_t window, intptr_t) { return callBufferReflex(m, window, 1); }
int getBufferStereoBeforeUpdateEvent(Mmachine* m, intptr_t window, intptr_t) { return callBufferReflex(m, window, 2); }
int getBufferStereoUpdateParametersEvent(Mmachine* m, intptr_t window, intptr_t) {
  return callBufferReflex(m, window, 3);
}
int getBufferStereoUpdatedEvent(Mmachine* m, intptr_t window, intptr_t) { return callBufferReflex(m, window, 4); }

// Works in a fixed order: refuse during a frame, delete the VM objects, delete the root, build a
// new one, then attach the widget listener to it. The packages are not registered again, because
// they belong to the machine and not to the root.
int KQ7ResetEngine(Mmachine* m) {
  // The root's frame, and the callbacks it runs, would go on in a root deleted under them.
  if (zelmRoot && zelmRoot->IsUpdating()) {
    ww->MMechostr(2, "KQ7ResetEngine: Can not be called in a render callback\n");
    return ww->MMpush(m, NIL);
  }
  // The VM objects of the buffers and scenes go first, children with them, so that none is left
  // behind under the address of an engine object gone; the rest let go of theirs as the root
  // deletes them.
  if (zelmRoot) {
    // `auto` without a reference makes a copy, so the loop does not walk a container of the root
    // that the deletions might change.
    const auto windows = zelmRoot->GetRenderWindowList();
    for (const auto& entry : windows) ww->OBJdelTH(m, KQ7BUFFER, reinterpret_cast<intptr_t>(entry.second));
    const auto scenes = zelmRoot->GetSceneList();
    for (const auto& entry : scenes) ww->OBJdelTH(m, KQ7SCENETYPE, reinterpret_cast<intptr_t>(entry.second));
  }
  // The old root goes before the new one is built, as both would answer to the same singleton
  // pointer. Clearing zelmRoot keeps it from dangling if the new start fails.
  delete zelmRoot;
  zelmRoot = nullptr;
  if (initKQ7(extraText("FirstPack"))) {
    // The new root's widget manager reports to the widget package's listener as the old one did.
    AttachWidgetEventsListener();
    return ww->MMpush(m, ITOO(1));
  }
  ww->MMechostr(16, "[ERROR] >  Zelm window initialization fail!\n");
  return ww->MMpush(m, NIL);
}

int ZELMloadExternalComponent(int (*registration)(Mmachine*, CBmachine*)) {
  return registration ? registration(mm, ww) : -1;
}

std::string GetOSVersion() { return "OS_UNKNOW"; }

// Goes from window type to VM object, from its field 0 to the record block, and from there to the
// record. The outputs are written only after the last check, so a false answer leaves them as the
// caller set them.
bool ReadWindowRecord(Mmachine* m, intptr_t handle, void*& nativeWindow, int& width, int& height) {
  const int type = ww->OBJtypebyname("OBJTYPWINDOW");
  if (type < 0) return false;
  const int object = ww->OBJfindTH(m, type, handle);
  if (object < 0) return false;
  const int32_t block = lib2d::windowRecordBlock(m, ww->MMfetch(m, object, 0));
  if (block < 0) return false;
  // This points into the machine's memory, so it is read at once, with no further call on the
  // machine's objects in between.
  const int32_t* record = lib2d::windowRecord(m, block);
  width = record[lib2d::WINREC_WIDTH];
  height = record[lib2d::WINREC_HEIGHT];
  nativeWindow = lib2d::readRecordPointer(record, lib2d::WINREC_SDL_WINDOW);
  return true;
}

}  // namespace KQ7

using KQ7::SRoot;
using KQ7::SWindow;
using KQ7::zelmRoot;

int ZelmKq7engineLoadPlugin(Mmachine* m, CBmachine* table) {
  // This comes first because the lines below, extraText included, already call through `ww`.
  zelm::keepKernel(m, table);
  KQ7::mm = m;
  KQ7::iLastMousePos = -1;
  const std::string firstPack = KQ7::extraText("FirstPack");
  ww->MMechostr(16, " > Start loading Plugin KQ7Engine dll\n");
  try {
    // Without a root no package is registered, yet the entry still answers 0.
    if (KQ7::initKQ7(firstPack)) {
      KQ7::loadingKQ7EngineMachine(m);
      for (KQ7::Loader loader : KQ7::BINDING_LOADERS) loader(m, table);
      ww->MMechostr(16, " > Plugin KQ7Engine successfully loaded\n");
    } else {
      ww->MMechostr(16, "[ERROR] >  Zelm window initialization fail!\n");
    }
  } catch (const std::exception& e) {
    ww->MMechostr(16, "[ERROR] >  Zelm window initialization fail: %s \n", e.what());
  }
  return 0;
}

// The environment, widget and log parts are freed while the root still exists, and the root is
// deleted last.
int ZelmKq7engineUnloadPlugin() {
  ww->MMechostr(16, " > Destroy KQ7Engine Resources\n");
  KQ7::ZELMfreeEnvironment();
  ww->MMechostr(16, " > Deleting Root KQ7Engine\n");
  // The machine is closed: its objects are gone and must not be looked up.
  KQ7::mm = nullptr;
  KQ7::guardedHook([] {
    KQ7::ZELMfreeWidget();
    KQ7::ZELMfreeLogs();
    delete zelmRoot;
    zelmRoot = nullptr;
  });
  // Repeated outside the guard: if one of the calls above throws, the assignment inside the lambda
  // is skipped and the pointer would be left behind.
  zelmRoot = nullptr;
  return 0;
}

int ZelmKq7engineMainLoopPlugin(Mmachine*) {
  // After a failed start there is no singleton, so the cycle passes without work. An exception in
  // a frame is logged and the next cycle tries again.
  if (SRoot* root = SRoot::getSingletonPtr()) KQ7::guardedHook([root] { root->Update(); });
  return 0;
}

int ZelmKq7engineInitWindowPlugin(Mmachine*) {
  if (SRoot* root = SRoot::getSingletonPtr()) KQ7::guardedHook([root] { root->ReloadInternalRessources(); });
  return 0;
}

// The counterpart of the init hook: the internal resources are destroyed when the window goes and
// reloaded when one is back, while the root itself lives on.
int ZelmKq7engineTermWindowPlugin(Mmachine*) {
  if (SRoot* root = SRoot::getSingletonPtr()) KQ7::guardedHook([root] { root->DestroyInternalRessources(); });
  return 0;
}

int ZelmKq7enginePauseWindowPlugin(Mmachine*) {
  if (SRoot* root = SRoot::getSingletonPtr()) KQ7::guardedHook([root] { root->Pause(); });
  return 0;
}

int ZelmKq7engineResumeWindowPlugin(Mmachine*) {
  if (SRoot* root = SRoot::getSingletonPtr()) KQ7::guardedHook([root] { root->Resume(); });
  return 0;
}

int ZelmKq7engineImmediatePauseWindowPlugin(Mmachine*) { return 0; }
int ZelmKq7engineHandleWindowEventPlugin(Mmachine*) { return 0; }

// Does nothing when the handle names no 2D window or the root has no render window on that native
// handle. Each side is raised to at least 10 pixels, so a window collapsed to 640 by 0 is passed
// on as 640 by 10.
int ZelmKq7engineHandleWindowConfigurationPlugin(Mmachine* m, intptr_t window) {
  SRoot* root = SRoot::getSingletonPtr();
  if (!root || !m) return 0;
  KQ7::guardedHook([&] {
    void* native = nullptr;
    int width = 0, height = 0;
    if (!KQ7::ReadWindowRecord(m, window, native, width, height)) return;
    const void* handle = native;
    SWindow* renderWindow = root->GetRenderWindow(handle);
    if (!renderWindow) return;
    // Size marks the window dirty; the next frame fits the OGRE window to the SDL window.
    renderWindow->Size(0, 0, std::max(width, 10), std::max(height, 10), 1);
  });
  return 0;
}
