// The render window (see KQ7Window.h): made inside the SDL window it is given, sized by the window
// configuration and the frame loop, raising the buffer reflexes around its rendering.
#include "KQ7Window.h"

#include <memory>

#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"
#include "plugin_kernel.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL_syswm.h>

namespace KQ7 {

namespace {

// The handle is kept as const void* while SDL's calls take a mutable SDL_Window*, so the constness
// is cast away here and nowhere else.
SDL_Window* sdlWindowOf(const void* handle) { return static_cast<SDL_Window*>(const_cast<void*>(handle)); }

// The window parameters that put the OGRE window inside the native one, by windowing subsystem.
void nativeWindowParameters(const void* handle, Ogre::NameValuePairList& params) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version from the struct to learn which layout the caller was
  // built with, so it must be filled before the call.
  SDL_VERSION(&info.version);
  std::string error;
  const bool known = RunOnMain([&]() -> int {
                       if (SDL_GetWindowWMInfo(sdlWindowOf(handle), &info)) return 1;
                       // SDL keeps its error text per thread, so it has to be fetched inside the
                       // lambda, on the thread where the call failed.
                       error = SDL_GetError();
                       return 0;
                     }) == 1;
  if (!known) {
    ww->MMechostr(2, "SWindow creation in failed : %s\n", error.c_str());
    return;
  }
  switch (info.subsystem) {
    case SDL_SYSWM_X11:
      ww->MMechostr(2, "SWindow Creating X11 window\n");
      params[OgreBridge::X11ParentWindowKey()] = std::to_string(static_cast<unsigned long>(info.info.x11.window));
      break;
    case SDL_SYSWM_WAYLAND:
      ww->MMechostr(2, "SWindow Creating Wayland window\n");
      params["externalWlDisplay"] = std::to_string(reinterpret_cast<uintptr_t>(info.info.wl.display));
      params["externalWlSurface"] = std::to_string(reinterpret_cast<uintptr_t>(info.info.wl.surface));
      break;
#if SDL_VERSION_ATLEAST(2, 0, 15)
    case SDL_SYSWM_KMSDRM:
      ww->MMechostr(2, "SWindow Creating KMS DRM window\n");
      params["drm_fd"] = std::to_string(info.info.kmsdrm.drm_fd);
      params["gbm_dev"] = std::to_string(reinterpret_cast<uintptr_t>(info.info.kmsdrm.gbm_dev));
      break;
#endif
    default:
      ww->MMechostr(2, "SWindow Subsystem found: %d\n", static_cast<int>(info.subsystem));
      break;
  }
}

}  // namespace

SWindow::SWindow(SRoot* root, const void* windowHandle, const std::string& name, const int& width, const int& height,
                 const std::string& fsaa)
    : SData(name), root(root), windowHandle(windowHandle) {
  root->ParseConfigFile();
  Ogre::NameValuePairList params;
  nativeWindowParameters(windowHandle, params);
  // Multisampling is requested only for a setting the root accepts; otherwise neither FSAA key is
  // set and OGRE uses its default.
  if (root->checkFSAA(fsaa)) {
    size_t p = fsaa.find("[Quality]");
    if (p == std::string::npos) {
      params["FSAA"] = fsaa;
      params["FSAAHint"] = "";
    } else {
      params["FSAAHint"] = "Quality";
      // Cuts the two characters before the tag as well: in "8x [Quality]" the tag is at 3, so
      // substr(0, 1) leaves "8". The test on p keeps p - 2, which is unsigned, from wrapping
      // round.
      params["FSAA"] = p < 2 ? fsaa : fsaa.substr(0, p - 2);
    }
  }
  try {
    // OGRE gets a size of at least 1 by 1, even when the caller passes zero or a negative number.
    ogreWindow = root->GetOgreRootPointer()->createRenderWindow(name, static_cast<unsigned int>(std::max(width, 1)),
                                                                static_cast<unsigned int>(std::max(height, 1)),
                                                                false, &params);
  } catch (const Ogre::Exception& e) {
    OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "no OpenGL window could be made on this display: " + e.getDescription(),
                "SWindow::SWindow");
  }
  // C++ runs no destructor for an object whose constructor throws, so from here on the catch block
  // has to undo what has been made. Both pointers start as null, which makes deleting them
  // harmless at whatever step the failure came.
  try {
    ogreWindow->setPriority(0);
    if (ogreWindow->isPrimary()) root->InitRenderer(this);
    OgreBridge::MissingVertexColourIsWhite(root->GetOgreRenderSystem(), ogreWindow);
    root->UseMainContext();
    ogreWindow->addListener(this);
    stereo = new StereoManager(this);
    Ogre::PixelFormat format;
    // Without a usable render texture format selectorBuffer stays null, which is also its state
    // when picking is switched off, so its users test it first.
    if (root->GetRttPixelFormat(format, true, false)) {
      selectorBuffer = MakeSelectorBuffer(this, selectorMode == SELECTOR_DEPTH);
    }
    // The listener is already attached, so this first rendering raises the buffer reflexes too. No
    // viewport exists yet, so the pick after it finds nothing.
    Update();
  } catch (...) {
    // A window that fails half-made gives its OGRE window back (the primary one stays with OGRE).
    ogreWindow->removeListener(this);
    delete selectorBuffer;
    delete stereo;
    if (!ogreWindow->isPrimary()) root->GetOgreRenderSystem()->destroyRenderWindow(name);
    throw;
  }
}

// The order matters: the viewports go first because deleteViewportNow still uses the stereo
// manager, the selector buffer and the root. The listener is detached before the OGRE window is
// destroyed, so no event can reach a half-destroyed object.
SWindow::~SWindow() {
  ForgetVmObject(KQ7BUFFER, this);
  if (windowHandle) {
    const void* handle = windowHandle;
    RunOnMain([handle] { return SDL_SetWindowFullscreen(sdlWindowOf(handle), 0); });
  }
  // Viewports still here must not outlive the OGRE window they draw into.
  while (!viewports.empty()) {
    SViewPort* viewport = viewports.begin()->second;
    // Taken off the waiting list first, so that no pointer to a deleted viewport stays there.
    // deleteViewportNow then erases the map entry, which is what ends this loop.
    pendingDeletions.remove(viewport);
    deleteViewportNow(viewport);
  }
  ogreWindow->removeListener(this);
  delete selectorBuffer;
  delete stereo;
  ww->MMechostr(0, "Destroy window name : %s\n", GetName().c_str());
  if (!ogreWindow->isPrimary()) root->GetOgreRenderSystem()->destroyRenderWindow(GetName());
}

// Returns 0 whether or not anything changed. The resize here is the light part: sizeDirty stays
// set until WindowMovedOrResized has also refitted the environments, stereo output and selector
// buffer.
int SWindow::Size(const int& left, const int& top, const int& width, const int& height, const int&) {
  if (width == GetWidth() && height == GetHeight() && left == GetLeft() && top == GetTop()) return 0;
  ogreWindow->resize(static_cast<unsigned int>(std::max(width, 4)), static_cast<unsigned int>(std::max(height, 4)));
  ogreWindow->windowMovedOrResized();
  sizeDirty = true;
  fitViewports(false);
  return 0;
}

void SWindow::WindowMovedOrResized() {
  // Leaving early keeps sizeDirty set, so the refit is still owed once the device is back.
  if (root->isDeviceLost()) return;
  ogreWindow->windowMovedOrResized();
  // Stereo is taken down while the viewports and the buffer change size, and put back afterwards.
  // The manager is called directly, so the stereoMode field keeps the mode to return to.
  if (stereoMode != StereoManager::NONE) stereo->SetStereoMode(StereoManager::NONE);
  fitViewports(true);
  if (selectorBuffer) selectorBuffer->UpdateBufferSize(false);
  if (stereoMode != StereoManager::NONE) stereo->SetStereoMode(stereoMode);
  sizeDirty = false;
}

void SWindow::SetSizeDirty() {
  // Set before the OGRE call, so the request stands even when that call throws and the exception
  // is swallowed.
  sizeDirty = true;
  try {
    ogreWindow->windowMovedOrResized();
  } catch (const Ogre::Exception&) {
  }
}

int SWindow::GetWidth() const { return static_cast<int>(ogreWindow->getWidth()); }
int SWindow::GetHeight() const { return static_cast<int>(ogreWindow->getHeight()); }

int SWindow::GetLeft() const {
  unsigned int w, h, depth;
  int left, top;
  ogreWindow->getMetrics(w, h, depth, left, top);
  return left;
}

int SWindow::GetTop() const {
  unsigned int w, h, depth;
  int left, top;
  ogreWindow->getMetrics(w, h, depth, left, top);
  return top;
}

bool SWindow::SetFullScreen(const bool& on, const int& width, const int& height) {
  if (!windowHandle) return false;
  SDL_Window* window = sdlWindowOf(windowHandle);
  RunOnMain([&]() -> int {
    // Leaving full screen needs no display mode, so width and height are ignored when on is false.
    if (!on) return SDL_SetWindowFullscreen(window, 0);
    SDL_DisplayMode mode{0, width, height, 0, nullptr};
    SDL_SetWindowDisplayMode(window, &mode);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    bool kmsdrm = false;
#if SDL_VERSION_ATLEAST(2, 0, 15)
    // The subsystem is read only if the query succeeded, since info is otherwise unfilled. On
    // KMSDRM the window takes the display mode set above; elsewhere the desktop variant keeps the
    // desktop's own resolution.
    kmsdrm = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_KMSDRM;
#endif
    return SDL_SetWindowFullscreen(window, kmsdrm ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
  });
  return true;
}

// Searches the render system's mode texts for the width followed by the height. For 1920 and 1080,
// "1920 x 1080" gives positions 0 and 7 and matches; asking for 1080 by 1920 gives 7 and 0 and
// does not.
bool SWindow::CheckVideoMode(int width, int height) {
  const Ogre::ConfigOptionMap& options = root->GetOgreRenderSystem()->getConfigOptions();
  auto option = options.find("Video Mode");
  if (option == options.end()) return false;
  const std::string w = std::to_string(width), h = std::to_string(height);
  for (const std::string& value : option->second.possibleValues) {
    size_t at = value.find(w);
    if (at == std::string::npos) continue;
    size_t hat = value.find(h);
    if (hat != std::string::npos && hat > at) return true;
  }
  return false;
}

void SWindow::Update() {
  ogreWindow->update(true);
  // Rendering a window makes its own GL context current, so the main one is restored for the code
  // that follows.
  root->UseMainContext();
}

// Only the manager's stereo is switched off; stereoMode is kept. ResumeWindow marks the size
// dirty, and the WindowMovedOrResized that answers it switches stereo on again.
void SWindow::PauseWindow() {
  if (stereoMode != StereoManager::NONE) stereo->SetStereoMode(StereoManager::NONE);
  if (selectorBuffer) selectorBuffer->DestroyBuffers();
}

void SWindow::ResumeWindow() {
  sizeDirty = true;
  try {
    ogreWindow->windowMovedOrResized();
  } catch (const Ogre::Exception&) {
  }
  if (selectorBuffer) selectorBuffer->CreateBuffers();
}

void SWindow::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (event.source != ogreWindow || root->isDeviceLost()) return;
  getBufferPreRenderEvent(mm, reinterpret_cast<intptr_t>(this), 0);
}

void SWindow::postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (event.source != ogreWindow) return;
  // Picks before the reflex runs, so a script asking for the last ray cast there gets the one for
  // the frame just drawn.
  pickUnderMouse();
  getBufferPostRenderEvent(mm, reinterpret_cast<intptr_t>(this), 0);
}

void SWindow::WriteContentsToFile(const std::string& path) {
  if (!OgreBridge::CanSaveImage(path)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Can not find codec for image file " + path,
                "SWindow::WriteContentsToFile");
  }
  const unsigned int w = ogreWindow->getWidth(), h = ogreWindow->getHeight();
  // Four bytes a pixel with no row padding: 1920 by 1080 takes 8294400 bytes. Widening w first
  // makes the product size_t arithmetic instead of 32-bit.
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  Ogre::PixelBox box(w, h, 1, Ogre::PF_A8B8G8R8, pixels.data());
  // 1.12's GL read-back binds the window through its first viewport: a window without one lends
  // itself a viewport without camera for the read, which draws nothing.
  const bool lent = ogreWindow->getNumViewports() == 0;
  if (lent) ogreWindow->addViewport(nullptr);
  // Both ways out must take back the lent viewport and restore the main context. Removing all
  // viewports is right because lending happens only when the window had none.
  try {
    ogreWindow->copyContentsToMemory(Ogre::Box(0, 0, w, h), box, Ogre::RenderTarget::FB_AUTO);
  } catch (...) {
    if (lent) ogreWindow->removeAllViewports();
    root->UseMainContext();
    throw;
  }
  if (lent) ogreWindow->removeAllViewports();
  root->UseMainContext();
  OgreBridge::SaveImage(path, pixels.data(), static_cast<int>(w), static_cast<int>(h));
}

void SWindow::SetStereoMode(const StereoManager::StereoMode& mode) {
  // Remembered here as well as in the manager, because WindowMovedOrResized reads this field to
  // restore the mode after a resize.
  stereoMode = mode;
  stereo->SetStereoMode(mode);
}

}  // namespace KQ7
