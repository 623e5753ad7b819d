// The widget base's texture (size rule, format, clearing, where it is installed), its own material
// for overlay and background widgets, the opacity and transparency parameters, and the small
// helpers beside them (see KQ7Widget.h).
#include "KQ7Widget.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <locale>

#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7ViewPort.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// Gives a widget a zero-filled dynamic texture and draws it through one of two routes: a unit in a
// pass of a scene material, or a material the widget owns. CreateTexture drops the old texture,
// works out the size, creates and clears the new one, then binds it to whichever route exists. The
// setters store their value first and then push it to the pass in use through applyParameters.
// That function prefers the own material, while CreateTexture looks at the target pass first.
const char* const INTERNAL_GROUP = "KQ7/Internal";

// The smallest power of two not below n; 0 for 0.
uint64_t nextPOW2(uint64_t n) {
  uint64_t p = 1;
  while (n && p < n) p <<= 1;
  // The test for 0 matters because p starts at 1: 0 gives 0, 1 gives 1, 5 gives 8 and 8 stays 8.
  return n ? p : 0;
}

// With compensation a side of 300 at ratio 1 becomes 512 for a bitmap, which must fit whole, and
// 256 for other widgets.
uint64_t scaledSide(unsigned int side, float ratio, bool compensate, bool bitmap) {
  // A zero, negative or NaN product fails the test below and ends as a side of 1. The 1e12 limit
  // keeps the conversion to an integer defined.
  const double scaled = static_cast<double>(side) * static_cast<double>(ratio);
  // Far past any texture side: the caller refuses it.
  uint64_t s = scaled > 0 ? static_cast<uint64_t>(std::fmin(scaled, 1e12)) : 0;
  if (compensate) s = bitmap ? nextPOW2(s) : nextPOW2(s) / 2;
  // Halving can reach 0, as for a side of 1 (1 / 2), and a texture needs at least one texel.
  return s ? s : 1;
}

void wrapAndFilter(Ogre::TextureUnitState* unit, Ogre::FilterOptions minMag) {
  unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  unit->setTextureFiltering(minMag, minMag, Ogre::FO_NONE);
}

}  // namespace

// The largest power of two not above n. The shifts copy the highest set bit into every lower one,
// then the upper half is kept: 300 gives 511, and 511 - 255 = 256. 0 gives 0.
unsigned int prevPOW2(unsigned int n) {
  unsigned int v = n;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v - (v >> 1);
}

SPoint<unsigned int> SWidget::TextureSizeFor(unsigned int width, unsigned int height, float ratio, bool compensate,
                                             bool bitmap) {
  const uint64_t w = scaledSide(width, ratio, compensate, bitmap), h = scaledSide(height, ratio, compensate, bitmap);
  // Past the largest side the size is only reported, and refused.
  const uint64_t cap = INT_MAX;
  // Without the cap a side of 2^40 would narrow to 0 and slip under the caller's limit. INT_MAX
  // also keeps the logged int from turning negative.
  return SPoint<unsigned int>(static_cast<unsigned int>(std::min(w, cap)), static_cast<unsigned int>(std::min(h, cap)));
}

void SWidget::CreateTexture(bool alpha) {
  DestroyTexture();
  SRoot& root = SRoot::getSingleton();
  if (Ogre::RenderSystem* system = root.GetOgreRenderSystem()) {
    const Ogre::RenderSystemCapabilities* caps = system->getCapabilities();
    // The flag is switched on here and not off again, so later calls keep compensating.
    if (caps && !caps->hasCapability(Ogre::RSC_NON_POWER_OF_2_TEXTURES)) compensateNPOT = true;
  }
  // A bitmap base is sized from textureWidth and textureHeight, which are then overwritten with
  // the result. Unless they are set again, a second call scales the scaled size.
  const bool bitmap = hasBitmapBase();
  const SPoint<unsigned int> size = TextureSizeFor(bitmap ? textureWidth : width, bitmap ? textureHeight : height,
                                                   textureRatio, compensateNPOT, bitmap);
  textureWidth = size.x;
  textureHeight = size.y;
  if (ww) ww->MMechostr(16, ">>>> Widget texture creation : %ix%i\n", int(textureWidth), int(textureHeight));
  Ogre::PixelFormat format = Ogre::PF_A8R8G8B8;
  root.GetRttPixelFormat(format, alpha, false);
  const std::string group = targetPass ? targetPass->getParent()->getParent()->getGroup() : INTERNAL_GROUP;
  try {
    // Thrown inside the try so that an oversized texture ends like a failure in OGRE: logged, with
    // no texture and the materials not rebound.
    if (textureWidth > MAX_TEXTURE_SIDE || textureHeight > MAX_TEXTURE_SIDE) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                  "Widget texture side above " + std::to_string(MAX_TEXTURE_SIDE) + " refused",
                  "SWidget::CreateTexture");
    }
    // Passing this makes the widget the texture's manual loader, so OGRE calls loadResource when
    // it loads the texture.
    texture = Ogre::TextureManager::getSingleton().createManual(
        resourceGroupName + "/Texture/" + GetName(), group, Ogre::TEX_TYPE_2D, textureWidth, textureHeight, 1, 0,
        format, Ogre::TU_DYNAMIC, this, false, 0, "");
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logMessage("An exception has occurred: " + e.getDescription(),
                                                Ogre::LML_NORMAL);
    texture.reset();
    return;
  }
  const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
  buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
  const Ogre::PixelBox& box = buffer->getCurrentLock();
  // A new buffer's content is undefined, so it is zeroed to transparent black. The size uses
  // rowPitch, not the width, because rows may be padded.
  memset(box.data, 0, Ogre::PixelUtil::getMemorySize(box.rowPitch, box.getHeight(), 1, box.format));
  buffer->unlock();

  if (targetPass) {
    widgetTextureUnit->setTexture(texture);
    widgetTextureUnit->removeAllEffects();
    widgetTextureUnit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
    // A hidden widget leaves the target unit as it is; its own unit above still receives the new
    // texture.
    if (visible) {
      targetTextureUnit->removeAllEffects();
      targetTextureUnit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
      targetTextureUnit->setTexture(texture);
      root.RemoveGeneratedMaterial(targetOgreMaterial.get());
    }
    // The ambient-occlusion geometry techniques would draw the material without the widget.
    Ogre::Material* owner = targetPass->getParent()->getParent();
    // Counting down keeps the indices valid: removing technique 2 moves 3 to 2, which was already
    // looked at. The technique holding targetPass is spared, or that pointer would dangle.
    for (unsigned short i = owner->getNumTechniques(); i-- > 0;) {
      Ogre::Technique* technique = owner->getTechnique(i);
      if (technique != targetPass->getParent() && technique->getSchemeName().find("/Ssao/") != std::string::npos) {
        owner->removeTechnique(i);
      }
    }
  } else if (ownMaterial) {
    ownPass()->getTextureUnitState(0)->setTexture(texture);
  }
}

void SWidget::DestroyTexture() {
  if (!texture) return;
  texture->unload();
  // The manager may already be gone at shutdown, so its pointer is tested. Removing the texture
  // also frees its name for the next createManual.
  if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr()) textures->remove(texture);
  texture.reset();
}

// Callers check ownMaterial first, since it is dereferenced here untested. A missing technique,
// pass or unit throws, so the returned pass has a unit 0.
Ogre::Pass* SWidget::ownPass() const {
  if (ownMaterial->getNumTechniques() < 1 || ownMaterial->getTechnique(0)->getNumPasses() < 1) {
    throw std::out_of_range("widget material pass");
  }
  Ogre::Pass* pass = ownMaterial->getTechnique(0)->getPass(0);
  if (pass->getNumTextureUnitStates() < 1) throw std::out_of_range("widget material texture unit");
  return pass;
}

void SWidget::CreateMaterial() {
  DestroyMaterial();
  ownMaterial = Ogre::MaterialManager::getSingleton().create(
      resourceGroupName + "/Overlays/Panels/Materials/" + GetName(), INTERNAL_GROUP);
  // A newly created OGRE material already has one technique with one pass, so only the texture
  // unit is added.
  Ogre::Pass* pass = ownMaterial->getTechnique(0)->getPass(0);
  widgetTextureUnit = pass->createTextureUnitState();
  wrapAndFilter(widgetTextureUnit, Ogre::FO_LINEAR);
  try {
    pass->setVertexProgram("KQ7/VS/OVERLAY", true);
    pass->setFragmentProgram("KQ7/FP/OVERLAY", true);
  } catch (const Ogre::Exception& e) {
    // Missing programs are not fatal: the material stays, and ApplyMaterialParameters sets the
    // opacity only when the pass has a fragment program.
    if (ww) ww->MMechostr(16, "Warning : Overlay programm not found : %s\n", e.getFullDescription().c_str());
  }
  try {
    if (texture) {
      widgetTextureUnit->setTexture(texture);
    } else {
      widgetTextureUnit->setTextureName("blackpix.jpg");
    }
    widgetTextureUnit->setNumMipmaps(0);
  } catch (const Ogre::Exception&) {
    // The unit stays blank: the widget shows once it has a texture.
  }
  // A flat rectangle is drawn over the scene, so depth, lighting and shadows must not affect it.
  if (is2DRect) {
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setLightingEnabled(false);
    ownMaterial->setReceiveShadows(false);
  }
  ApplyMaterialParameters(pass, widgetTextureUnit);
}

void SWidget::DestroyMaterial() {
  if (!ownMaterial) return;
  SMaterial::CleanUpGeneratedTechniques(ownMaterial.get());
  ownMaterial->unload();
  if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr()) {
    materials->remove(ownMaterial->getHandle());
  }
  ownMaterial.reset();
  // The unit belonged to the destroyed material's pass, so the pointer must not outlive it.
  widgetTextureUnit = nullptr;
}

// An own material is always alpha blended, with opacity as a shader constant. On a target pass the
// blending depends on the unit's place, and opacity goes into the unit's alpha operation.
void SWidget::ApplyMaterialParameters(Ogre::Pass* pass, Ogre::TextureUnitState* unit) {
  if (ownMaterial) {
    pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    pass->setDepthWriteEnabled(false);
    wrapAndFilter(unit, Ogre::FO_LINEAR);
    if (pass->hasFragmentProgram()) {
      try {
        pass->getFragmentProgramParameters()->setNamedConstant("opacity", opacity);
      } catch (const Ogre::Exception&) {
        // A program without the parameter draws the widget opaque.
      }
    }
    return;
  }
  if (!visible) return;
  // Only the first unit decides whether the pass writes depth; a later one lies over other layers
  // and changes just the blending.
  const bool first = pass->getNumTextureUnitStates() > 0 && pass->getTextureUnitState(0) == unit;
  const bool replace = !transparency && opacity == 1.0f;
  if (replace) {
    pass->setSceneBlending(Ogre::SBT_REPLACE);
    if (first) pass->setDepthWriteEnabled(true);
  } else if (first) {
    pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    pass->setDepthWriteEnabled(false);
  } else {
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  }
  wrapAndFilter(unit, Ogre::FO_LINEAR);
  if (opacity == 1.0f) {
    unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT, 1, 1, 0);
  } else {
    // The texture's alpha is multiplied by the fixed opacity: 0.8 at opacity 0.5 gives 0.4.
    unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, 1, opacity, 1);
  }
}

void SWidget::applyParameters() {
  if (ownMaterial) {
    ApplyMaterialParameters(ownPass(), widgetTextureUnit);
  } else if (targetPass) {
    ApplyMaterialParameters(targetPass, targetTextureUnit);
    // Materials generated from the target still carry the old settings, so they are dropped after
    // the change.
    SRoot::getSingleton().RemoveGeneratedMaterial(targetOgreMaterial.get());
  }
}

// Clamps to 0..1, so 1.7 is stored as 1 and -0.2 as 0.
void SWidget::SetOpacity(const float& value) {
  opacity = value > 1.0f ? 1.0f : (value < 0.0f ? 0.0f : value);
  applyParameters();
}

void SWidget::SetTransparency(const bool& enable) {
  if (enable == transparency) return;
  transparency = enable;
  SetTransparencyImpl(transparency);
  applyParameters();
}

// A new ratio replaces the texture with a cleared one, so the content has to be drawn again. A
// bitmap base just stores the ratio until its texture is next created.
void SWidget::SetTextureRatio(const float& ratio) {
  if (ratio == textureRatio) return;
  textureRatio = ratio;
  if (!hasBitmapBase()) CreateTexture(true);
}

void SWidget::loadResource(Ogre::Resource*) { textureLoaded = true; }

void SWidget::SetCurrentViewport(Ogre::Viewport* ogreViewport) {
  currentViewport = ogreViewport ? ogreViewport : (viewport ? viewport->GetOgreViewPortPointer() : nullptr);
}

// Schemes are compared in lower case, but the address is returned with its own case. An address
// with none of these schemes gets the http one in front.
std::string SWidget::CheckUrl(const std::string& url) const {
  std::string lower = url;
  const std::locale locale;
  for (char& c : lower) c = std::tolower(c, locale);
  for (const char* scheme : {"http://", "https://", "ftp://", "file://"}) {
    if (lower.compare(0, strlen(scheme), scheme) == 0) return url;
  }
  return "http://" + url;
}

}  // namespace KQ7
