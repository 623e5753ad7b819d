// The selection textures and the one-pixel GPU read-back shared by the window and camera selection
// buffers (see KQ7SelectionTargets.h).
#include "KQ7SelectionTargets.h"

#include <OgreRectangle2D.h>

#include "KQ7Root.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"
#include "OgreBridge.h"

namespace KQ7 {

const std::string SELECTION_GROUP = "KQ7/Internal/EntitySelector";

namespace {

const std::string MOUSE_MATERIAL = "KQ7/Internal/EntitySelector/Material/MouseColor";

// The smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 stays 0.
unsigned nextPow2(unsigned v) {
  if (v == 0) return 0;
  unsigned p = 1;
  while (p < v) p <<= 1;
  return p;
}

Ogre::PixelFormat rttFormat(bool alpha, Ogre::PixelFormat fallback) {
  Ogre::PixelFormat format = fallback;
  // The format already holds the fallback, which stands when there is no root.
  if (SRoot* root = SRoot::getSingletonPtr()) root->GetRttPixelFormat(format, alpha, false);
  return format;
}

Ogre::TexturePtr renderTexture(const std::string& name, unsigned width, unsigned height, Ogre::PixelFormat format) {
  // The texture goes into the common selection group, not the group named after the buffer, so
  // destroying the buffer's group doesn't remove it; removeTexture has to.
  return Ogre::TextureManager::getSingleton().createManual(name, SELECTION_GROUP, Ogre::TEX_TYPE_2D, width, height, 1,
                                                           0, format, Ogre::TU_RENDERTARGET);
}

void removeTexture(Ogre::TexturePtr& texture) {
  if (!texture) return;
  // The manager must forget the texture, not just this pointer: the same names are used again at
  // the next creation, and OGRE refuses a duplicate.
  Ogre::TextureManager::getSingleton().remove(texture);
  texture.reset();
}

void logFailure(const std::string& where, const Ogre::Exception& e) {
  Ogre::LogManager::getSingleton().logMessage("An exception has occurred in " + where + " : " + e.getDescription());
}

}  // namespace

bool SelectionTexturesPowerOfTwoOnly() {
  Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  // Without a render system or capabilities the answer is false, and the buffers then keep the
  // shrunk size.
  return caps && !caps->hasCapability(Ogre::RSC_NON_POWER_OF_2_TEXTURES);
}

unsigned SquareSelectionSide(unsigned width, unsigned height) {
  // For 1920 x 1080 the thirds are 640 and 360, rounded up to 1024 and 512 and halved to 512 and
  // 256, so the side is 512. A third of 0 or 1 halves to 0, which the 1 catches.
  return std::max({nextPow2(width / 3) / 2, nextPow2(height / 3) / 2, 1u});
}

float DecodeSelectionDepth(const Ogre::ColourValue& p) {
  // The smallest parts are added first, so less of them is lost to float rounding. With r and g at
  // 0.5 and the others 0, the result is 0.5 + 0.001953125 = 0.501953125.
  float depth = p.a * (1.0f / 16777216.0f) + p.b * (1.0f / 65536.0f);
  depth += p.g * (1.0f / 256.0f);
  return depth + p.r;
}

SSelectionTargets::SSelectionTargets(const std::string& name, bool depth) : name(name), useDepth(depth) {
  Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  // Depth mode binds two surfaces to one multiple render target, whose formats are chosen
  // separately and may differ. Unknown capabilities alone don't turn it off.
  if (!system || system->getName() == "Vulkan Rendering Subsystem" ||
      (caps && !OgreBridge::MultiTargetSurfacesMayDiffer(*caps))) {
    // The mode can thus differ from the one asked for, so callers have to go by DepthMode and not
    // by their own argument.
    useDepth = false;
  }
  mouseColourMaterial = SelectionMaterial(MOUSE_MATERIAL);
}

SSelectionTargets::~SSelectionTargets() {
  // No listener is known here, so an owner that listens to the targets must call DeleteTextures
  // with itself first.
  DeleteTextures(nullptr);
  DeletePicker();
}

void SSelectionTargets::CreateTextures(unsigned width, unsigned height, bool autoUpdate, const std::string& owner) {
  // The size is stored before the test for 0 and stays after a failure, so HasColourTarget, not
  // Width or Height, tells whether a texture exists.
  bufferWidth = width;
  bufferHeight = height;
  if (width == 0 || height == 0) return;
  try {
    // Kept in a member because CreatePicker later uses it for its texture and its memory. Depth
    // mode asks for a format with alpha.
    colourFormat = rttFormat(useDepth, Ogre::PF_A8R8G8B8);
    colourTexture = renderTexture(name + "/Texture", width, height, colourFormat);
    colourTarget = colourTexture->getBuffer()->getRenderTarget();
    colourTarget->setAutoUpdated(autoUpdate);
    colourTarget->setPriority(100);
    if (useDepth) {
      depthTexture = renderTexture(name + "/Texture/Depth", width, height, rttFormat(true, colourFormat));
      depthTarget = depthTexture->getBuffer()->getRenderTarget();
      depthTarget->setAutoUpdated(false);
      depthTarget->setPriority(100);
      // In depth mode only the multiple render target may update by itself; otherwise the scene
      // would be drawn again for each surface. This overrides the setting made above.
      colourTarget->setAutoUpdated(false);
      multiTarget = Ogre::Root::getSingleton().getRenderSystem()->createMultiRenderTarget(name + "/Texture/MRT");
      multiTarget->bindSurface(0, colourTarget);
      multiTarget->bindSurface(1, depthTarget);
      multiTarget->setAutoUpdated(autoUpdate);
    }
  } catch (const Ogre::Exception& e) {
    logFailure(owner + "::CreateTexture", e);
    // A failure may come after the colour target exists. Dropping everything makes HasColourTarget
    // false, and the buffer then adds no viewports or listener.
    dropTextures();
  }
}

void SSelectionTargets::dropTextures() {
  if (multiTarget) {
    Ogre::Root::getSingleton().getRenderSystem()->destroyRenderTarget(multiTarget->getName());
    multiTarget = nullptr;
  }
  // The two render targets belong to their textures' buffers, so they are only forgotten here and
  // go with the textures.
  colourTarget = nullptr;
  depthTarget = nullptr;
  removeTexture(colourTexture);
  removeTexture(depthTexture);
}

// May be called repeatedly, or after a failed creation: dropTextures nulls each pointer, and every
// step tests its own.
void SSelectionTargets::DeleteTextures(Ogre::RenderTargetListener* listener) {
  // The multiple render target holds the two surfaces: it goes before them.
  if (multiTarget) {
    if (listener) multiTarget->removeListener(listener);
    multiTarget->removeAllViewports();
  }
  if (colourTarget) {
    if (listener) colourTarget->removeListener(listener);
    colourTarget->removeAllViewports();
  }
  // The depth target is never the one DrawnTarget answers, so there is no listener to take off.
  if (depthTarget) depthTarget->removeAllViewports();
  dropTextures();
}

Ogre::Viewport* SSelectionTargets::AddViewports(Ogre::Camera* camera, int zOrder, float left, float top, float width,
                                                float height, unsigned buffers, uint32_t visibilityMask) {
  Ogre::Viewport* onColour = nullptr;
  for (Ogre::RenderTarget* target :
       {static_cast<Ogre::RenderTarget*>(colourTarget), static_cast<Ogre::RenderTarget*>(depthTarget),
        static_cast<Ogre::RenderTarget*>(multiTarget)}) {
    // Outside depth mode only the colour target exists. With no targets at all the method answers
    // null.
    if (!target) continue;
    Ogre::Viewport* viewport = target->addViewport(camera, zOrder, left, top, width, height);
    viewport->setClearEveryFrame(true, buffers);
    // Black with alpha 0: no colour and, in the depth target, depth 0.
    viewport->setBackgroundColour(Ogre::ColourValue::ZERO);
    viewport->setOverlaysEnabled(false);
    viewport->setSkiesEnabled(false);
    viewport->setShadowsEnabled(false);
    // The scheme is the buffer's own name, under which its material switcher is registered; with
    // another name the switcher would not be asked for these viewports.
    viewport->setMaterialScheme(name);
    viewport->setVisibilityMask(visibilityMask);
    if (target == colourTarget) onColour = viewport;
  }
  return onColour;
}

Ogre::RenderTarget* SSelectionTargets::DrawnTarget() const {
  return multiTarget ? static_cast<Ogre::RenderTarget*>(multiTarget) : colourTarget;
}

bool SSelectionTargets::IsDrawnTarget(const Ogre::RenderTarget* target) const {
  // The null test matters: outside depth mode multiTarget is null and would equal a null argument.
  return target && (target == colourTarget || target == multiTarget);
}

void SSelectionTargets::SetDrawing(bool on) {
  // The setting lasts only as long as the textures: CreateTextures sets it afresh from its
  // autoUpdate argument.
  if (Ogre::RenderTarget* target = DrawnTarget()) target->setAutoUpdated(on);
}

void SSelectionTargets::CreatePicker(const std::string& owner) {
  // Frees the names of the old texture and scene manager, which are used again below.
  DeletePicker();
  try {
    pickerTexture = renderTexture(name + "/Picker", 1, 1, colourFormat);
    pickerTarget = pickerTexture->getBuffer()->getRenderTarget();
    pickerTarget->setAutoUpdated(false);
    // The pixel box below only points into this memory and doesn't own it, so DeletePicker frees
    // the two separately. The brackets at the end zero the bytes.
    pickerData = new uint8_t[Ogre::PixelUtil::getMemorySize(1, 1, 1, colourFormat)]();
    pickerPixelBox = new Ogre::PixelBox(1, 1, 1, colourFormat, pickerData);

    Ogre::Root& root = Ogre::Root::getSingleton();
    pickerSceneManager = root.createSceneManager(OgreBridge::DefaultSceneManagerType(), name + "/Picker/Scene");
    // Options differ between scene manager types, so each is set only where it is known.
    if (pickerSceneManager->hasOption("Size")) {
      const Ogre::AxisAlignedBox box(-1, -1, -1, 1, 1, 1);
      pickerSceneManager->setOption("Size", &box);
    }
    if (pickerSceneManager->hasOption("Depth")) {
      const int depth = 0;
      pickerSceneManager->setOption("Depth", &depth);
    }
    for (uint8_t group : {25, 75, 50, 49}) {
      pickerSceneManager->getRenderQueue()->getQueueGroup(group)->setShadowsEnabled(false);
    }
    pickerCamera = pickerSceneManager->createCamera(name + "/Picker/Camera");
    pickerSceneManager->getRootSceneNode()->attachObject(pickerCamera);
    pickerCamera->setFarClipDistance(100);
    pickerCamera->setNearClipDistance(0.1f);
    Ogre::Viewport* viewport = pickerTarget->addViewport(pickerCamera, 0, 0, 0, 1, 1);
    viewport->setOverlaysEnabled(false);
    viewport->setShadowsEnabled(false);

    // The first argument asks for texture coordinates, which the read-back needs to sample a
    // texture.
    pickerRectangle = new Ogre::Rectangle2D(true, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    pickerRectangle->setCastShadows(false);
    if (mouseColourMaterial) pickerRectangle->setMaterial(mouseColourMaterial);
    pickerRectangle->setRenderQueueGroup(0);
    // These corners span the whole viewport in screen space from -1 to 1, so the rectangle covers
    // the single pixel whatever the camera does.
    pickerRectangle->setCorners(-1, 1, 1, -1);
    pickerRectangle->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    pickerSceneManager->getRootSceneNode()->attachObject(pickerRectangle);
  } catch (const Ogre::Exception& e) {
    logFailure(owner + "::CreatePicker", e);
    // Clearing a half-built picker can throw as well; catching that keeps OGRE exceptions inside
    // this method. ReadPixel then answers false for want of a picker.
    try {
      DeletePicker();
    } catch (const Ogre::Exception& again) {
      Ogre::LogManager::getSingleton().logMessage("An exception has occurred: " + again.getDescription());
    }
  }
}

void SSelectionTargets::DeletePicker() {
  if (pickerRectangle) {
    // The rectangle is owned here, not by the scene manager, so it must leave its node before the
    // delete. It may be unattached if CreatePicker failed midway.
    if (pickerRectangle->isAttached()) pickerRectangle->detachFromParent();
    delete pickerRectangle;
    pickerRectangle = nullptr;
  }
  if (pickerSceneManager) {
    pickerSceneManager->destroyAllCameras();
    Ogre::Root::getSingleton().destroySceneManager(pickerSceneManager);
    pickerSceneManager = nullptr;
    // The camera was destroyed with its scene manager's cameras, so only the pointer is left to
    // clear.
    pickerCamera = nullptr;
  }
  if (pickerTarget) {
    pickerTarget->removeAllViewports();
    pickerTarget = nullptr;
  }
  removeTexture(pickerTexture);
  delete pickerPixelBox;
  pickerPixelBox = nullptr;
  delete[] pickerData;
  pickerData = nullptr;
}

bool SSelectionTargets::ReadPixel(bool depth, int x, int y, Ogre::ColourValue& pixel) {
  // Outside depth mode the depth texture is null, so a depth read ends in false below.
  const Ogre::TexturePtr& texture = depth ? depthTexture : colourTexture;
  if (!mouseColourMaterial || !pickerTarget || !pickerRectangle || !texture || x < 0 || y < 0) return false;
  if (static_cast<unsigned>(x) >= bufferWidth || static_cast<unsigned>(y) >= bufferHeight) return false;
  Ogre::Technique* technique = mouseColourMaterial->getTechnique(0);
  Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
  // The steps below use the fragment program's parameters and texture unit 0, so both must exist.
  if (!pass || !pass->hasFragmentProgram() || pass->getNumTextureUnitStates() == 0) return false;
  // The shader gets the position as a fraction of the texture: pixel (50, 75) of a 200 x 150
  // buffer becomes (0.25, 0.5).
  pass->getFragmentProgramParameters()->setNamedConstant(
      "inMouse", Ogre::Vector4(static_cast<float>(x) / static_cast<float>(bufferWidth),
                               static_cast<float>(y) / static_cast<float>(bufferHeight), 0.0f, 0.0f));
  // Setting the same texture again would have the pass recompiled for nothing.
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
  if (unit->_getTexturePtr() != texture) unit->setTexture(texture);
  // The rectangle alone, drawn with the read-back pass: a whole update of the 1 x 1 target would run
  // the picker's scene manager (its graph, culling, queues and listeners) for the one object it holds
  // and clear a pixel that the rectangle covers anyway, every pick.
  Ogre::RenderOperation operation;
  pickerRectangle->getRenderOperation(operation);
  pickerSceneManager->manualRender(&operation, pass, pickerTarget->getViewport(0), Ogre::Affine3::IDENTITY,
                                   Ogre::Affine3::IDENTITY, Ogre::Matrix4::IDENTITY, true);
  // Copies the pixel just drawn into pickerData through the box; the CPU waits for the GPU here,
  // so each read has a cost.
  pickerTarget->copyContentsToMemory(Ogre::Box(0, 0, 1, 1), *pickerPixelBox, Ogre::RenderTarget::FB_AUTO);
  pixel = pickerData ? pickerPixelBox->getColourAt(0, 0, 0) : Ogre::ColourValue::White;
  // In a depth pixel alpha carries the finest part of the depth and must stay. For a colour it is
  // forced to 1, so the switcher's lookup doesn't depend on the alpha in the texture.
  pixel.a = depth ? pixel.a : 1.0f;
  return true;
}

}  // namespace KQ7
