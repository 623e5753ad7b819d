// The script compositor (see KQ7Compositor.h): construction with its scheme's black replacements,
// the scheme listener's answer, switching, attaching to and detaching from an OGRE viewport, moving
// between viewports and destruction.
#include "KQ7Compositor.h"

#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <RTShaderSystem/OgreShaderGenerator.h>

#include "KQ7Root.h"
#include "KQ7ViewPort.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {

// Ties a named OGRE compositor to a viewport's chain and to a material scheme. All constructors go
// through construct(), which looks the compositor up, settles the scheme, prepares the black
// materials and, unless the object is bare, attaches it and wraps its techniques. SetEnable is the
// one place that registers or removes the scheme listener, through which OGRE reaches
// handleSchemeNotFound during rendering. Attaching and detaching take the viewport out of the
// stereo output before they change its chain.
const std::string GROUP = "KQ7/Internal";
const std::string DEFAULT_COLOUR = "KQ7/Internal/DefaultColor";
const std::string LEGACY_SCHEME = "KQ7_LEGACY";

}  // namespace

SCompositor::SCompositor(SViewPort* viewport, const std::string& name, const std::string& scheme)
    : SData(name), enabled(false), bare(false), parent(viewport),
      ogreViewport(viewport ? viewport->GetOgreViewPortPointer() : nullptr) {
  construct(scheme);
}

SCompositor::SCompositor(const std::string& name, const std::string& scheme)
    : SData(name), enabled(false), bare(false), parent(nullptr), ogreViewport(nullptr) {
  construct(scheme);
}

// A bare object stores the enabled flag as given, without registering a listener or touching a
// chain. It gets no technique tree, and its destructor has nothing to undo.
SCompositor::SCompositor(SViewPort* viewport, const std::string& name, const bool& enabled)
    : SData(name), enabled(enabled), bare(true), parent(viewport),
      ogreViewport(viewport ? viewport->GetOgreViewPortPointer() : nullptr) {
  construct("");
}

std::string SCompositor::NormaliseScheme(const std::string& requested) {
  if (requested == "Default" || requested == "default" || requested == "DefaultScheme") {
    return OgreBridge::ShaderGeneratorScheme();
  }
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
  // The render system's own default name counts as a default too, so it does not become a custom
  // scheme with black replacements. Without a root or render system the name is kept as it is.
  if (system && requested == system->_getDefaultViewportMaterialScheme()) return OgreBridge::ShaderGeneratorScheme();
  return requested;
}

bool SCompositor::customScheme() const {
  return !scheme.empty() && scheme != OgreBridge::ShaderGeneratorScheme() && scheme != LEGACY_SCHEME;
}

void SCompositor::construct(const std::string& requested) {
  // An unknown name leaves this null: the object still exists, but reports no techniques and does
  // not attach.
  compositor = Ogre::CompositorManager::getSingleton().getByName(GetName(), Ogre::RGN_AUTODETECT);
  scheme = NormaliseScheme(requested);
  if (customScheme()) {
    if (compositor) {
      for (size_t i = 0; i < compositor->getNumTechniques(); i++) {
        for (Ogre::CompositionTargetPass* target : compositor->getTechnique(i)->getTargetPasses()) {
          // The target passes belong to the OGRE compositor, which objects of the same name share,
          // so the last custom scheme set applies to them all. It is set before attaching because
          // a chain instance reads it when it compiles.
          target->setMaterialScheme(scheme);
        }
      }
    }
    makeBlackMaterials();
  }
  if (bare || !compositor) return;
  // Attaching waits until the black materials are made: blackClone can throw out of the
  // constructor, the destructor would then not run, and a listener or chain instance would be left
  // behind.
  if (ogreViewport) _AttachToParent();
  for (size_t i = 0; i < compositor->getNumTechniques(); i++) {
    // Count() is read before Add stores the child, so the techniques get the indices 0, 1, 2 and
    // so on, matching their OGRE positions.
    techniques.Add(new SCompositorTechnique(this, compositor->getTechnique(i), techniques.Count()));
  }
}

Ogre::MaterialPtr SCompositor::blackClone(const Ogre::MaterialPtr& base, const std::string& prefix,
                                          bool depthWrite) const {
  // One name per compositor and scheme: "Glow" with scheme "GlowMask" gives
  // "KQ7/Internal/mSchemeBlack/Glow/GlowMask". A second live object with the same pair therefore
  // ends in the exception below.
  const std::string name = prefix + GetName() + "/" + scheme;
  // The engine's resource listener would let the clone replace a live compositor's material.
  if (Ogre::MaterialManager::getSingleton().resourceExists(name, GROUP)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "Resource with the name " + name + " already exists.",
                "SCompositor::SCompositor");
  }
  Ogre::MaterialPtr black = base->clone(name, true, GROUP);
  Ogre::Technique* technique = black->getTechnique(0);
  Ogre::Pass* pass = technique->getPass(0);
  pass->setAmbient(0, 0, 0);
  // The scene's fog would tint what must stay black.
  technique->setFog(true, Ogre::FOG_NONE, Ogre::ColourValue::Black, 0.001f, 0, 1);
  technique->setSchemeName(scheme);
  if (!depthWrite) pass->setDepthWriteEnabled(false);
  black->load();
  return black;
}

void SCompositor::makeBlackMaterials() {
  Ogre::MaterialPtr base = Ogre::MaterialManager::getSingleton().getByName(DEFAULT_COLOUR, Ogre::RGN_AUTODETECT);
  // Without a usable base material both black materials stay null, and handleSchemeNotFound then
  // leaves the choice to OGRE.
  if (!base || base->getNumTechniques() == 0 || base->getTechnique(0)->getNumPasses() == 0) return;
  blackMaterial = blackClone(base, "KQ7/Internal/mSchemeBlack/", true);
  try {
    blackTransparentMaterial = blackClone(base, "KQ7/Internal/mSchemeBlackTrans/", false);
  } catch (...) {
    // The destructor does not run after a throwing constructor. Left in place, the first clone
    // would keep its name taken and make the next attempt fail as a duplicate.
    removeMaterial(blackMaterial);
    throw;
  }
}

void SCompositor::removeMaterial(Ogre::MaterialPtr& material) {
  if (!material) return;
  SRoot* root = SRoot::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->GetOgreRenderSystem() : nullptr;
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (caps && !caps->hasCapability(Ogre::RSC_FIXED_FUNCTION) && generator) {
    // The shader generator finds its techniques by material name and group, so they are dropped
    // while the material still exists.
    generator->removeAllShaderBasedTechniques(material->getName(), material->getGroup());
  }
  Ogre::MaterialManager::getSingleton().remove(material->getHandle());
  material.reset();
}

SCompositor::~SCompositor() {
  if (bare) return;
  // Detaching comes first because it also removes the listener, so OGRE can no longer ask for the
  // black materials once they are being removed.
  if (ogreViewport) _DetachFromParent();
  // Enabled on no viewport, it still listens for its scheme.
  SetEnable(false);
  removeMaterial(blackMaterial);
  removeMaterial(blackTransparentMaterial);
  // The wrappers hold raw pointers into the OGRE compositor, so they go before it is released.
  techniques.Clear();
  if (compositor) compositor->unload();
  compositor.reset();
}

void SCompositor::logWarning(const std::string& text) {
  Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_WARNING);
}

Ogre::Technique* SCompositor::handleSchemeNotFound(unsigned short, const Ogre::String&, Ogre::Material* material,
                                                   unsigned short, const Ogre::Renderable*) {
  if (!blackMaterial || !blackTransparentMaterial) return nullptr;
  try {
    Ogre::Technique* first = material && material->getNumSupportedTechniques() ? material->getSupportedTechnique(0)
                                                                                 : nullptr;
    // The first pass of the first supported technique decides. A glass material that writes no
    // depth gets the transparent black, so it does not hide in the depth buffer what lies behind
    // it; a material with no supported technique gets the opaque one.
    const bool writesNoDepth = first && first->getNumPasses() && !first->getPass(0)->getDepthWriteEnabled();
    return (writesNoDepth ? blackTransparentMaterial : blackMaterial)->getTechnique(0);
  } catch (const std::exception& e) {
    // OGRE's exceptions are standard ones too; none may leave the frame.
    if (!frameWarned) logWarning("Compositor \"" + GetName() + "\" found no replacement technique: " + e.what());
    frameWarned = true;
    return nullptr;
  }
}

void SCompositor::SetEnable(const bool& value) {
  // Equal states return at once, which keeps adding and removing the listener in pairs.
  if (value == enabled) return;
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  if (value && !scheme.empty()) materials.addListener(this, scheme);
  if (!value) materials.removeListener(this, scheme);
  try {
    // When the stereo output takes the switch, the viewport's own chain is left alone.
    const bool byStereo = parent && parent->UpdateStereoCompositorState(GetName(), value);
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    // Asking for a viewport's chain makes one; a viewport without chain has nothing to switch.
    if (!byStereo && ogreViewport && manager.hasCompositorChain(ogreViewport)) {
      manager.setCompositorEnabled(ogreViewport, GetName(), value);
    }
  } catch (const Ogre::Exception& e) {
    logWarning(e.getFullDescription());
  }
  // The flag changes even if OGRE threw above, because the listener has already changed; otherwise
  // a later switch back would return early and leave it registered.
  enabled = value;
}

bool SCompositor::leaveStereo() {
  if (!parent || !parent->IsStereoViewportRegistered()) return false;
  parent->UnregisterStereoViewport();
  // True tells the caller that it now has to register the viewport again.
  return true;
}

void SCompositor::_AttachToParent() {
  if (!ogreViewport || !compositor) return;
  if (!compositor->isLoaded()) compositor->load();
  const bool tookOut = leaveStereo();
  try {
    // Position 0 puts "DoF" at the front of the chain; -1 appends any other compositor at the end.
    Ogre::CompositorManager::getSingleton().addCompositor(ogreViewport, GetName(), GetName() == "DoF" ? 0 : -1);
  } catch (const Ogre::Exception& e) {
    logWarning(e.getFullDescription());
    return;
  }
  // Enabling follows the insertion because the chain is switched by compositor name and needs the
  // instance to be there.
  SetEnable(true);
  if (tookOut) parent->RegisterStereoViewport();
}

void SCompositor::_DetachFromParent() {
  if (!ogreViewport) return;
  // Switched off while the instance is still in the chain, for the same lookup by name.
  SetEnable(false);
  const bool tookOut = leaveStereo();
  Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
  if (manager.hasCompositorChain(ogreViewport)) {
    Ogre::CompositorChain* chain = manager.getCompositorChain(ogreViewport);
    if (Ogre::CompositorInstance* instance = chain->getCompositor(GetName())) {
      chain->_removeInstance(instance);
      chain->_markDirty();
    }
    // The last compositor to leave takes the chain with it, so SetEnable later finds no chain to
    // switch.
    if (chain->getNumCompositors() == 0) manager.removeCompositorChain(ogreViewport);
  }
  if (tookOut) parent->RegisterStereoViewport();
}

void SCompositor::SetViewport(Ogre::Viewport* viewport) {
  const bool remembered = enabled;
  // Needed for an object that is enabled on no viewport: _DetachFromParent returns early there,
  // and with the flag still true the SetEnable(true) in _AttachToParent would do nothing, leaving
  // the new instance off.
  if (remembered) SetEnable(false);
  _DetachFromParent();
  ogreViewport = viewport;
  if (ogreViewport) _AttachToParent();
  // Attaching switches on by itself, so a compositor that was off is switched off again here. One
  // that was on is unchanged, or, with a null viewport, goes back to listening for its scheme
  // only.
  SetEnable(remembered);
}

unsigned SCompositor::GetNumCompositorTechniques() const {
  return compositor ? static_cast<unsigned>(compositor->getNumTechniques()) : 0;
}

}  // namespace KQ7
