// The render to texture: what a scene camera sees rendered into a square texture, once per request
// or every frame, and bound by its name into a material's texture unit. The scene makes and
// deletes it; OGRE calls its listeners from inside the frame.
#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include <stdexcept>

#include "KQ7Camera.h"
#include "KQ7Material.h"
#include "KQ7PostProcessSeams.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Root.h"
#include "OgreBridge.h"

namespace KQ7 {

// The camera may be null, and the node then keeps a null OGRE camera. Camera and scheme are set in
// the initializer list because CreateTexture, called in the body, hands both to the viewport it
// adds.
SRenderToTexture::SRenderToTexture(SScene* scene, const std::string& name, SCamera* camera)
    : SUpdateOnRequestNode(scene, name, TYPE_RENDER_TO_TEXTURE, "Render to texture size must be a power of 2 number!",
                           "SRenderToTexture::SetSize"),
      camera(camera ? camera->GetOgreCameraPointer() : nullptr),
      scheme(OgreBridge::ShaderGeneratorScheme()) {
  // The starting size is a power of two, 2 to the 8th. The compositor map is still empty here, so
  // the viewport update inside CreateTexture reaches nobody.
  CreateTexture(256);
}

// The order matters. StartRendering and StopRendering use the target without a null test, so
// switching off comes before DeleteTexture. The compositors go before the texture too, so the
// viewport update in DeleteTexture finds an empty map instead of deleted objects.
SRenderToTexture::~SRenderToTexture() {
  SetEnable(false);
  ClearCompositors();
  DisableRendering();
  DeleteTexture();
}

// Does nothing when there is no texture, which lets CreateTexture call it the first time as well.
void SRenderToTexture::DeleteTexture() {
  if (!texture) return;
  // Off the viewport while it still stands: its chain goes with it.
  UpdateCompositorViewport(nullptr);
  // The listener comes off while the target still exists; after the next call the pointer can no
  // longer be used for it.
  target->removeListener(this);
  DestroyTargetTexture(texture, &target, 1);
}

// Used for the first texture and for a change of size. The texture's name depends on the node's
// name alone, so the old texture has to go before a new one can take the same name. The
// compositors survive the change: they lose their viewport in DeleteTexture and get the new one at
// the end.
void SRenderToTexture::CreateTexture(unsigned int newSize) {
  DeleteTexture();
  texture = CreateTargetTexture(GetName() + "_texture", Ogre::TEX_TYPE_2D, newSize, this);
  target = texture->getBuffer(0, 0)->getRenderTarget();
  target->addListener(this);
  if (Ogre::Viewport* view = AddTargetViewport(target, camera, scheme)) UpdateCompositorViewport(view);
}

void SRenderToTexture::StartRendering() { target->setActive(true); }

void SRenderToTexture::StopRendering() { target->setActive(false); }

// Picks the texture unit this node fills. A null material, or one without an OGRE material, is
// ignored; a technique or pass out of range, or a negative unit, throws.
void SRenderToTexture::SetMaterial(SMaterial* material, int technique, int pass, int textureUnit) {
  if (!material) return;
  Ogre::MaterialPtr ogre = material->getOgreMaterialPointer();
  if (!ogre) return;
  // Checked before anything changes, so that a bad index leaves the node bound as it was.
  Ogre::Pass* found = nullptr;
  // The cast to unsigned covers negative indices too: -1 becomes 4294967295, which is not below
  // any count, so found stays null.
  if (static_cast<unsigned int>(technique) < ogre->getNumTechniques()) {
    Ogre::Technique* chosen = ogre->getTechnique(static_cast<unsigned short>(technique));
    if (static_cast<unsigned int>(pass) < chosen->getNumPasses()) found = chosen->getPass(static_cast<unsigned short>(pass));
  }
  if (!found || textureUnit < 0) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Render to texture material index out of range",
                "SRenderToTexture::SetMaterial");
  }
  SRoot::getSingleton().RemoveGeneratedMaterial(ogre.get());
  const bool wasEnabled = enabled;
  // The node is off while its material and unit change, so that switching off still works on the
  // old unit and switching on again works on the new one.
  SetEnable(false);
  targetMaterial = ogre;
  // A unit index past the pass's last unit is no error: the unit becomes null, and SetTextureUnit
  // then binds nothing.
  targetUnit = static_cast<unsigned int>(textureUnit) < found->getNumTextureUnitStates()
                   ? found->getTextureUnitState(static_cast<unsigned short>(textureUnit))
                   : nullptr;
  SetEnable(wasEnabled);
}

// Remembers the texture the unit showed before this node's own is bound; ResetTextureUnit puts it
// back.
void SRenderToTexture::SetTextureUnit() {
  if (!targetUnit) return;
  savedTexture = targetUnit->_getTexturePtr();
  // Bound as the texture itself (named node + "_texture"), so that the unit shows this texture
  // whichever group the material looks its names up in.
  targetUnit->setTexture(texture);
  if (targetMaterial) SRoot::getSingleton().RemoveGeneratedMaterial(targetMaterial.get());
}

void SRenderToTexture::ResetTextureUnit() {
  if (targetUnit) {
    if (savedTexture) {
      targetUnit->setTexture(savedTexture);
    } else {
      // The unit had no texture before, so it goes back to blank rather than keep showing the
      // render texture.
      targetUnit->setBlank();
    }
    if (targetMaterial) SRoot::getSingleton().RemoveGeneratedMaterial(targetMaterial.get());
  }
  // Drops the reference even without a unit, so this node does not keep the old texture alive.
  savedTexture.reset();
}

// An empty name or one of the three spellings of the default means the shader generator's scheme.
// The name is kept in the field as well as set on the viewport, because CreateTexture passes it to
// the viewport of each later texture.
void SRenderToTexture::SetMaterialScheme(std::string name) {
  if (name.empty() || name == "Default" || name == "default" || name == "DefaultScheme") {
    name = OgreBridge::ShaderGeneratorScheme();
  }
  scheme = name;
  if (target && target->getNumViewports() > 0) target->getViewport(0)->setMaterialScheme(scheme);
}

// The texture is square, so the camera renders with an aspect ratio of 1 for this viewport. A
// camera at 1.78, say, is back at 1.78 after postViewportUpdate, which matters when the same
// camera also draws elsewhere.
void SRenderToTexture::preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) {
  Ogre::Camera* shown = event.source ? event.source->getCamera() : nullptr;
  if (!shown) return;
  savedAspectRatio = shown->getAspectRatio();
  shown->setAspectRatio(1.0f);
}

void SRenderToTexture::postViewportUpdate(const Ogre::RenderTargetViewportEvent& event) {
  Ogre::Camera* shown = event.source ? event.source->getCamera() : nullptr;
  if (shown) shown->setAspectRatio(savedAspectRatio);
}

// Returns the compositor already held under the name, in which case the scheme argument is
// ignored. A new one gets the current viewport here, since AddCompositor does not set one.
SCompositor* SRenderToTexture::CreateCompositor(const std::string& name, const std::string& compositorScheme) {
  if (SCompositor* existing = GetCompositor(name)) return existing;
  auto* compositor = new SCompositor(name, compositorScheme);
  if (target && target->getNumViewports() > 0) compositor->SetViewport(target->getViewport(0));
  AddCompositor(compositor);
  return compositor;
}

// The map takes over the compositor: ClearCompositors deletes whatever is still in it. A taken
// name throws and leaves the map as it was.
void SRenderToTexture::AddCompositor(SCompositor* compositor) {
  const std::string name = compositor->GetName();
  if (compositors.count(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add Compositor named \"" + name + "\", an element with the same name already exist!",
                "SRenderToTexture::AddCompositor");
  }
  compositors[name] = compositor;
}

SCompositor* SRenderToTexture::GetCompositor(const std::string& name) const {
  const auto found = compositors.find(name);
  return found == compositors.end() ? nullptr : found->second;
}

// Takes the compositor out of the map without deleting it, so the caller owns it from then on. An
// unknown name throws.
void SRenderToTexture::RemoveCompositor(const std::string& name) {
  if (!compositors.erase(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not remove Compositor named \"" + name + "\", element not found!",
                "SRenderToTexture::RemoveCompositor");
  }
}

void SRenderToTexture::RemoveCompositor(SCompositor* compositor) { RemoveCompositor(compositor->GetName()); }

// The name is read for the removal before the object is deleted. If the name is unknown, the
// removal throws and nothing is deleted.
void SRenderToTexture::DeleteCompositor(SCompositor* compositor) {
  RemoveCompositor(compositor->GetName());
  delete compositor;
}

void SRenderToTexture::DeleteCompositor(const std::string& name) {
  const auto found = compositors.find(name);
  // This call throws for the missing name, so the line below is reached with a valid iterator
  // alone.
  if (found == compositors.end()) RemoveCompositor(name);
  DeleteCompositor(found->second);
}

void SRenderToTexture::ClearCompositors() {
  for (auto& entry : compositors) delete entry.second;
  compositors.clear();
}

// A null viewport detaches the compositors, as DeleteTexture does before the target goes.
void SRenderToTexture::UpdateCompositorViewport(Ogre::Viewport* viewport) {
  for (auto& entry : compositors) entry.second->SetViewport(viewport);
}

}  // namespace KQ7
