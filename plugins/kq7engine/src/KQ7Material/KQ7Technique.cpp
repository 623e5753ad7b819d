// The technique wrapper: its name and legacy scheme, its pass wrappers and the rebuilding of their
// generated programs (see KQ7Material.h).
#include <algorithm>

#include "KQ7LightingManager.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {

const char* const TECHNIQUE_KEY = "STechnique";
const char* const PASS_KEY = "SPass";

void updateShadow(SMaterial* material, Ogre::Technique* technique) {
  SScene* scene = material ? material->GetScene() : nullptr;
  if (SShadowManager* shadows = scene ? scene->GetShadowManager() : nullptr) shadows->UpdateShadowMaterial(technique);
}

// An unnamed technique is known by its index in its material.
std::string nameOf(Ogre::Technique* technique) {
  if (!technique->getName().empty()) return technique->getName();
  const Ogre::Material::Techniques& list = technique->getParent()->getTechniques();
  auto it = std::find(list.begin(), list.end(), technique);
  return it == list.end() ? std::string() : std::to_string(it - list.begin());
}

}  // namespace

// Folds the spellings of the default scheme into one name and passes other names through. Its own
// result maps to itself, so applying it twice changes nothing. The render system is asked last,
// and only if OGRE's root exists.
std::string STechnique::LegacyScheme(const std::string& scheme) {
  bool isDefault = scheme.empty() || scheme == OgreBridge::DefaultScheme() || scheme == "default";
  if (!isDefault) {
    Ogre::RenderSystem* system = Ogre::Root::getSingletonPtr() ? Ogre::Root::getSingleton().getRenderSystem() : nullptr;
    isDefault = system && scheme == system->_getDefaultViewportMaterialScheme();
  }
  return isDefault ? "KQ7_LEGACY" : scheme;
}

STechnique::STechnique(SMaterial* parent, Ogre::Technique* technique)
    : SData(nameOf(technique)), technique(technique), parent(parent) {
  LiveWrappers().insert(this);
  const std::string scheme = LegacyScheme(technique->getSchemeName());
  if (scheme != technique->getSchemeName()) technique->setSchemeName(scheme);
  // Read back after the change, so this holds the folded name and not the one the technique came
  // with.
  originalScheme = technique->getSchemeName();
  const Ogre::Technique::Passes list = technique->getPasses();
  for (Ogre::Pass* pass : list) wrapPass(pass);
  updateShadow(parent, technique);
}

STechnique::~STechnique() {
  while (!passes.empty()) _ReleasePass(passes.back().get());
  // The technique may carry another wrapper by now, whose binding must stay. After _Orphan the
  // pointer is null and OGRE's object is left alone.
  if (technique && TechniqueWrapperOf(technique) == this) technique->getUserObjectBindings().eraseUserAny(TECHNIQUE_KEY);
  LiveWrappers().erase(this);
}

void STechnique::_Orphan() {
  for (auto& pass : passes) pass->_Orphan();
  technique = nullptr;
}

void STechnique::wrapPass(Ogre::Pass* pass) {
  passes.push_back(std::make_unique<SPass>(this, pass));
  // OGRE's pass holds a bare pointer to the wrapper. It stays valid while the vector grows, as the
  // unique_ptr moves but the object does not.
  pass->getUserObjectBindings().setUserAny(PASS_KEY, Ogre::Any(passes.back().get()));
}

void STechnique::_ReleasePass(SPass* pass) {
  auto it = std::find_if(passes.begin(), passes.end(), [pass](const std::unique_ptr<SPass>& own) { return own.get() == pass; });
  if (it == passes.end()) return;
  // The list first: a pass OGRE deleted is not to be asked for its bindings.
  Ogre::Pass* ogre = pass->GetOgrePassPointer();
  const bool present = ogre && technique &&
                       std::find(technique->getPasses().begin(), technique->getPasses().end(), ogre) !=
                           technique->getPasses().end() &&
                       PassWrapperOf(ogre) == pass;
  if (!present) pass->_Orphan();
  // Destroys the wrapper, so the caller's pointer is dead after this call.
  passes.erase(it);
}

int STechnique::GetNumPasses() const { return technique->getNumPasses(); }

// The index counts OGRE's passes, not the entries of the wrapper list, whose order may differ. An
// index past the end gives null.
SPass* STechnique::GetPass(unsigned int index) const {
  if (index >= technique->getNumPasses()) return nullptr;
  return PassWrapperOf(technique->getPass(static_cast<unsigned short>(index)));
}

int STechnique::GetPassIndexByName(const std::string& name) const {
  const Ogre::Technique::Passes& list = technique->getPasses();
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i]->getName() == name) return static_cast<int>(i);
  }
  return -1;
}

void STechnique::AddPass() { wrapPass(technique->createPass()); }

void STechnique::RemovePass(unsigned int index) {
  if (index >= technique->getNumPasses()) return;
  if (SPass* wrapper = PassWrapperOf(technique->getPass(static_cast<unsigned short>(index)))) {
    wrapper->GetTechnique()->_ReleasePass(wrapper);
  }
}

void STechnique::SetSchemeName(const std::string& scheme) { technique->setSchemeName(LegacyScheme(scheme)); }

// The generated material or techniques are removed first, then the passes whose programs were
// generated get them rebuilt, and the shadow material is updated last, when the technique has its
// new programs. clear selects what is removed and is handed on to BuildShader.
void STechnique::UpdateGeneratedTech(bool clear) {
  if (clear) {
    parent->CleanUpGeneratedTechniques();
  } else if (SRoot* root = SRoot::getSingletonPtr()) {
    root->RemoveGeneratedMaterial(parent->getOgreMaterialPointer().get());
  }
  const Ogre::Technique::Passes list = technique->getPasses();
  for (Ogre::Pass* pass : list) {
    SPass* wrapper = PassWrapperOf(pass);
    if (wrapper && wrapper->IsShaderGenerated()) wrapper->BuildShader(clear);
  }
  updateShadow(parent, technique);
}

// Passes that do not draw points keep their size. The generated programs are rebuilt in either
// case, even when no pass has changed.
void STechnique::SetPointSize(float size) {
  const Ogre::Technique::Passes list = technique->getPasses();
  for (Ogre::Pass* pass : list) {
    if (pass->getPolygonMode() == Ogre::PM_POINTS) pass->setPointSize(size);
  }
  UpdateGeneratedTech(false);
}

}  // namespace KQ7
