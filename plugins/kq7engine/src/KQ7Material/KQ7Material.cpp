// The material wrapper's life with its OGRE material, its techniques, material-wide settings and
// the generated-technique cascade; finding the wrappers of OGRE techniques and passes (see
// KQ7Material.h). Script files are in KQ7MaterialScripts.cpp.
#include "KQ7Material.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "KQ7ConversionTools.h"
#include "KQ7LightingManager.h"
#include "KQ7ResourceLoader.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Ties each SMaterial to an OGRE material and its techniques to wrappers that are found again
// through pointers stored in OGRE's user bindings. Several SMaterials may hold one OGRE material,
// but a technique is bound to one wrapper at a time, so binding from one SMaterial takes the
// wrappers away from the others. Setters change the OGRE material and then discard and rebuild
// what was generated from it. Wrapper pointers are checked against the set of live wrappers before
// use, because OGRE can copy or delete techniques independently.
const char* const TECHNIQUE_KEY = "STechnique";
const char* const PASS_KEY = "SPass";

// Every wrapper by the OGRE material it holds: two scenes may wrap one material, and the last one
// to go is the one that may remove it from OGRE.
std::unordered_multimap<Ogre::Material*, SMaterial*>& holders() {
  // The keys are raw pointers and keep no material alive, so holdMaterial must remove an entry
  // before its wrapper lets go of the material.
  static std::unordered_multimap<Ogre::Material*, SMaterial*> all;
  return all;
}

SMaterial* otherHolder(Ogre::Material* material, const SMaterial* self) {
  auto range = holders().equal_range(material);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second != self) return it->second;
  }
  return nullptr;
}

// Matches the text anywhere in the scheme name, not just at its start.
bool isInternal(const std::string& scheme) { return scheme.find("KQ7/Internal") != std::string::npos; }

void removeGenerated(Ogre::Material* material) {
  // The root may already be gone when materials are destroyed at shutdown; then there is nothing
  // to do.
  if (SRoot* root = SRoot::getSingletonPtr()) root->RemoveGeneratedMaterial(material);
}

void updateShadow(SScene* scene, Ogre::Technique* technique) {
  if (SShadowManager* shadows = scene ? scene->GetShadowManager() : nullptr) shadows->UpdateShadowMaterial(technique);
}

}  // namespace

SMaterial::SMaterial(SScene* scene, const std::string& group, const std::string& name, const bool& parsing)
    : SData(name), scene(scene), groupName(group) {
  Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr found = manager.getByName(name, group);
  // The wrapper works on a copy, so changes made through it do not reach the default material that
  // OGRE shares among objects.
  if (name == "BaseWhite") {
    if (!found) found = manager.getDefaultMaterial(true);
    found = found->clone(name, true, group);
  }
  if (found) {
    holdMaterial(found);
    _BindTechniquesToOgre();
    return;
  }
  holdMaterial(manager.create(name, group));
  // While parsing, a newly created material stays without wrappers until _BindTechniquesToOgre is
  // called.
  if (!parsing) _BindTechniquesToOgre();
}

SMaterial::~SMaterial() {
  ForgetVmObject(KQ7MATERIAL, this);
  if (SResourceLoader* loader = SResourceLoader::getSingletonPtr()) loader->ForgetMaterial(this);
  while (!techniques.empty()) _ReleaseTechnique(techniques.back().get());
  if (!material) return;
  // Sub-entities hold references of their own to the material, so those in this scene are moved to
  // BaseWhite before it is removed. Entities of other scenes are not touched.
  if (Ogre::SceneManager* sceneManager = scene ? scene->GetOgreScenePointer() : nullptr) {
    const Ogre::SceneManager::MovableObjectMap entities = sceneManager->getMovableObjects("Entity");
    for (const auto& entry : entities) {
      for (Ogre::SubEntity* sub : static_cast<Ogre::Entity*>(entry.second)->getSubEntities()) {
        if (sub->getMaterial() == material) {
          sub->setMaterialName("BaseWhite", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        }
      }
    }
  }
  // This local reference keeps the material alive after the member is cleared, for the checks
  // below.
  Ogre::MaterialPtr held = material;
  holdMaterial(Ogre::MaterialPtr());
  if (SMaterial* survivor = otherHolder(held.get(), this)) {
    // The techniques may have been bound to the wrapper now dying, so the surviving holder wraps
    // them afresh and the material stays in OGRE.
    survivor->_BindTechniquesToOgre();
    return;
  }
  Ogre::MaterialManager* manager = Ogre::MaterialManager::getSingletonPtr();
  // OGRE's internal materials, and those found in another group than the wrapper's, are left in
  // place.
  if (!manager || held->getGroup() == Ogre::RGN_INTERNAL || held->getGroup() != groupName) return;
  // A material the manager no longer holds (a script replaced it) is not ours to remove.
  const Ogre::ResourceHandle handle = held->getHandle();
  if (manager->getByHandle(handle).get() != held.get()) return;
  // The shader generator keeps its techniques by the material's name: they go first.
  removeGenerated(held.get());
  // Drops the last reference held here so that the manager's removal can free the material; only
  // the handle is needed from now on.
  held.reset();
  manager->unload(handle);
  manager->remove(handle);
}

// The member and the holders table change together here, so the material should not be assigned
// anywhere else. A null pointer just lets go. Only this wrapper's entry is erased, since others
// may share the key.
void SMaterial::holdMaterial(Ogre::MaterialPtr held) {
  if (material) {
    auto range = holders().equal_range(material.get());
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == this) {
        holders().erase(it);
        break;
      }
    }
  }
  material = std::move(held);
  if (material) holders().emplace(material.get(), this);
}

int SMaterial::GetNumTechniques() const { return material ? material->getNumTechniques() : 0; }

// The index counts OGRE's techniques, not the wrappers, so a technique without a live wrapper of
// its own gives null even when the index is in range.
STechnique* SMaterial::GetTechnique(unsigned int index) const {
  if (!material || index >= material->getNumTechniques()) return nullptr;
  return TechniqueWrapperOf(material->getTechnique(static_cast<unsigned short>(index)));
}

// Gives the first match when several techniques share a name, and -1 when none has it.
int SMaterial::GetTechniqueIndexByName(const std::string& name) const {
  if (!material) return -1;
  const Ogre::Material::Techniques& list = material->getTechniques();
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i]->getName() == name) return static_cast<int>(i);
  }
  return -1;
}

void SMaterial::AddTechnique() { wrapTechnique(material->createTechnique()); }

void SMaterial::RemoveTechnique(unsigned int index) {
  // Generated techniques go first, so the index is checked against the list that remains.
  removeGenerated(material.get());
  if (index >= material->getNumTechniques()) return;
  if (STechnique* wrapper = TechniqueWrapperOf(material->getTechnique(static_cast<unsigned short>(index)))) {
    // The wrapper may belong to another SMaterial holding the same OGRE material, and only its
    // owner can release it.
    wrapper->GetParentMaterial()->_ReleaseTechnique(wrapper);
  }
}

void SMaterial::SetAssociatedWidget(SWidget* widget) {
  // Replacing one widget with another takes two calls, the first with null to clear the old one.
  if (associatedWidget && widget) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                "Cannot set widget on material: This material is already associated to a widget instance!",
                "SMaterial::SetAssociatedWidget");
  }
  associatedWidget = widget;
}

void SMaterial::SetLightingEnabled(bool enable) {
  material->setLightingEnabled(enable);
  // Lighting changes which code the programs need, so everything generated is cleared and the
  // rebuild is forced; colours and shininess pass false.
  UpdateGeneratedMaterial(true);
}

// OGRE's material-wide setters reach every pass of every technique, so the generated techniques
// are dropped and the passes built again afterwards.
void SMaterial::setColour(void (Ogre::Material::*setter)(const Ogre::ColourValue&), const Ogre::ColourValue& colour) {
  (material.get()->*setter)(colour);
  UpdateGeneratedMaterial(false);
}

void SMaterial::SetAmbientColor(const int& colour) {
  setColour(&Ogre::Material::setAmbient, ConversionTools::ZelmToOgreColorRGBA(colour));
}
void SMaterial::SetAmbientColor(float red, float green, float blue, float alpha) {
  setColour(&Ogre::Material::setAmbient, Ogre::ColourValue(red, green, blue, alpha));
}
void SMaterial::SetDiffuseColor(const int& colour) {
  setColour(&Ogre::Material::setDiffuse, ConversionTools::ZelmToOgreColorRGBA(colour));
}
void SMaterial::SetDiffuseColor(float red, float green, float blue, float alpha) {
  setColour(&Ogre::Material::setDiffuse, Ogre::ColourValue(red, green, blue, alpha));
}
void SMaterial::SetSpecularColor(const int& colour) {
  setColour(&Ogre::Material::setSpecular, ConversionTools::ZelmToOgreColorRGBA(colour));
}
void SMaterial::SetSpecularColor(float red, float green, float blue, float alpha) {
  setColour(&Ogre::Material::setSpecular, Ogre::ColourValue(red, green, blue, alpha));
}
void SMaterial::SetSelfIlluminationColor(const int& colour) {
  setColour(&Ogre::Material::setSelfIllumination, ConversionTools::ZelmToOgreColorRGBA(colour));
}
void SMaterial::SetSelfIlluminationColor(float red, float green, float blue, float alpha) {
  setColour(&Ogre::Material::setSelfIllumination, Ogre::ColourValue(red, green, blue, alpha));
}

void SMaterial::SetShininess(float shininess) {
  material->setShininess(shininess);
  UpdateGeneratedMaterial(false);
}

void SMaterial::SetPointSize(float size) {
  const Ogre::Material::Techniques list = material->getTechniques();
  for (Ogre::Technique* technique : list) {
    const Ogre::Technique::Passes passes = technique->getPasses();
    for (Ogre::Pass* pass : passes) {
      // Passes drawn as lines or solid keep their size.
      if (pass->getPolygonMode() == Ogre::PM_POINTS) pass->setPointSize(size);
    }
  }
  UpdateGeneratedMaterial(false);
}

void SMaterial::SetIgnoreSlicePlane(bool ignore) {
  ignoreSlicePlane = ignore;
  CleanUpGeneratedTechniques();
  rebuildGeneratedPasses(true);
}

// With clear set, the internal-scheme techniques are removed too and shaders are built by force.
// Otherwise only the root's generated material is dropped and BuildShader is called without force.
void SMaterial::UpdateGeneratedMaterial(bool clear) {
  if (clear) {
    CleanUpGeneratedTechniques();
  } else {
    removeGenerated(material.get());
  }
  rebuildGeneratedPasses(clear);
}

void SMaterial::RespecialiseGeneratedPrograms() {
  const Ogre::Material::Techniques list = material->getTechniques();
  for (Ogre::Technique* technique : list) {
    for (Ogre::Pass* pass : technique->getPasses()) {
      SPass* wrapper = PassWrapperOf(pass);
      if (wrapper && wrapper->IsGeneratedProgramOutdated()) {
        UpdateGeneratedMaterial(true);
        // One outdated pass is enough to rebuild the whole material. The search must end here,
        // because the rebuild can remove techniques that the copied list still names.
        return;
      }
    }
  }
}

void SMaterial::rebuildGeneratedPasses(bool force) {
  // Copies of the lists are walked, so a technique or pass added during the rebuild cannot
  // invalidate the loop.
  const Ogre::Material::Techniques list = material->getTechniques();
  for (Ogre::Technique* technique : list) {
    const Ogre::Technique::Passes passes = technique->getPasses();
    for (Ogre::Pass* pass : passes) {
      SPass* wrapper = PassWrapperOf(pass);
      if (wrapper && wrapper->IsShaderGenerated()) wrapper->BuildShader(force);
    }
    // Comes after the technique's passes are rebuilt, so the shadow material is updated from their
    // new state.
    updateShadow(scene, technique);
  }
}

void SMaterial::CleanUpGeneratedTechniques() {
  removeGenerated(material.get());
  removeInternalTechniques(material.get());
}

// Takes a bare OGRE material and reaches the wrappers through its bindings, so it works whichever
// SMaterial owns them. Unlike the member version, it also rebuilds the generated passes, without
// force.
void SMaterial::CleanUpGeneratedTechniques(Ogre::Material* material) {
  if (!material) return;
  removeInternalTechniques(material);
  const Ogre::Material::Techniques list = material->getTechniques();
  for (Ogre::Technique* technique : list) {
    const Ogre::Technique::Passes passes = technique->getPasses();
    for (Ogre::Pass* pass : passes) {
      SPass* wrapper = PassWrapperOf(pass);
      if (wrapper && wrapper->IsShaderGenerated()) wrapper->BuildShader(false);
    }
  }
}

void SMaterial::removeInternalTechniques(Ogre::Material* material) {
  const Ogre::Material::Techniques list = material->getTechniques();
  // Counts the techniques kept so far, which is also the current index of the one examined. For A,
  // internal, B, internal, the first removal is at index 1; B then moves to 1 and is kept, and the
  // second removal is at index 2.
  unsigned short kept = 0;
  for (Ogre::Technique* technique : list) {
    if (!isInternal(technique->getSchemeName())) {
      kept++;
      continue;
    }
    // The wrapper is released while its technique still exists, since _ReleaseTechnique compares
    // it with the material's list.
    if (STechnique* wrapper = TechniqueWrapperOf(technique)) wrapper->GetParentMaterial()->_ReleaseTechnique(wrapper);
    material->removeTechnique(kept);
  }
}

void SMaterial::_BindTechniquesToOgre() {
  // Generated techniques are dropped before the list is read, so that they get no wrappers.
  removeGenerated(material.get());
  _UnbindTechniquesToOgre();
  const Ogre::Material::Techniques list = material->getTechniques();
  for (Ogre::Technique* technique : list) wrapTechnique(technique);
}

void SMaterial::_UnbindTechniquesToOgre() {
  if (material) {
    const Ogre::Material::Techniques list = material->getTechniques();
    for (Ogre::Technique* technique : list) {
      // Wrappers owned by another SMaterial are released as well, leaving each technique free to
      // be bound anew.
      if (STechnique* wrapper = TechniqueWrapperOf(technique)) wrapper->GetParentMaterial()->_ReleaseTechnique(wrapper);
    }
  }
  // What is left lost its technique under us (a script recompiled the material).
  while (!techniques.empty()) {
    techniques.back()->_Orphan();
    techniques.pop_back();
  }
}

// Destroys the wrapper, so the caller's pointer is dead afterwards; one that this material does
// not own is ignored.
void SMaterial::_ReleaseTechnique(STechnique* technique) {
  auto it = std::find_if(techniques.begin(), techniques.end(),
                         [technique](const std::unique_ptr<STechnique>& own) { return own.get() == technique; });
  if (it == techniques.end()) return;
  Ogre::Technique* ogre = technique->GetOgreTechniquePointer();
  // The list first: a technique OGRE deleted is not to be asked for its bindings.
  const Ogre::Material::Techniques& list = material ? material->getTechniques() : Ogre::Material::Techniques();
  // The final test catches a technique that is in the list but bound to a different wrapper, as
  // happens when a new technique reuses a deleted one's address.
  const bool present =
      ogre && std::find(list.begin(), list.end(), ogre) != list.end() && TechniqueWrapperOf(ogre) == technique;
  if (!present) technique->_Orphan();
  techniques.erase(it);
}

void SMaterial::wrapTechnique(Ogre::Technique* technique) {
  techniques.push_back(std::make_unique<STechnique>(this, technique));
  // Overwrites a binding copied from another technique. The pointer stays valid as the vector
  // grows, because the vector holds unique_ptrs and the wrapper itself does not move.
  technique->getUserObjectBindings().setUserAny(TECHNIQUE_KEY, Ogre::Any(techniques.back().get()));
}

void SMaterial::_UpdateOgreMaterialPointer() {
  Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr found = manager.getByName(GetName(), groupName);
  // If the name is not found, the wrapper keeps the material it has.
  if (!found) return;
  removeGenerated(found.get());
  if (found != material) {
    // The old material may outlive this wrapper elsewhere: its techniques must not keep ours.
    _UnbindTechniquesToOgre();
    const Ogre::SceneManager::MovableObjectMap entities = scene->GetOgreScenePointer()->getMovableObjects("Entity");
    for (const auto& entry : entities) {
      for (Ogre::SubEntity* sub : static_cast<Ogre::Entity*>(entry.second)->getSubEntities()) {
        // Compares with the old material, so this loop has to finish before holdMaterial replaces
        // the member below.
        if (sub->getMaterial() == material) sub->setMaterial(found);
      }
    }
  }
  // No wrappers are made for the techniques of a newly found material here; that takes a call to
  // _BindTechniquesToOgre.
  holdMaterial(found);
  // OGRE's own "BaseWhite" stays untouched, as at construction; a "BaseWhite" of the wrapper's
  // group is already a copy (cloning it into its own group again would clash with itself).
  if (GetName() == "BaseWhite" && material->getGroup() != groupName) holdMaterial(material->clone(GetName(), true, groupName));
}

// Technique and pass wrappers share this set. Only addresses are compared, so a pointer to a
// destroyed wrapper can be looked up without being followed.
std::unordered_set<const void*>& LiveWrappers() {
  static std::unordered_set<const void*> live;
  return live;
}

// OGRE's copies of techniques and passes copy their bindings too, pointers to wrappers that may be
// gone since: a pointer is followed only while its wrapper lives, and only for its own object.
STechnique* TechniqueWrapperOf(Ogre::Technique* technique) {
  if (!technique) return nullptr;
  // A binding of another type under the key is no wrapper either.
  STechnique* const* bound = Ogre::any_cast<STechnique*>(&technique->getUserObjectBindings().getUserAny(TECHNIQUE_KEY));
  STechnique* wrapper = bound ? *bound : nullptr;
  // The live check must come before the wrapper is asked for its technique. A cloned technique
  // carries the original's wrapper pointer, but that wrapper names the original, so the clone
  // gives null.
  return wrapper && LiveWrappers().count(wrapper) && wrapper->GetOgreTechniquePointer() == technique ? wrapper : nullptr;
}

SPass* PassWrapperOf(Ogre::Pass* pass) {
  if (!pass) return nullptr;
  // The pointer form of any_cast gives null for an empty binding or another type, where the value
  // form would throw.
  SPass* const* bound = Ogre::any_cast<SPass*>(&pass->getUserObjectBindings().getUserAny(PASS_KEY));
  SPass* wrapper = bound ? *bound : nullptr;
  return wrapper && LiveWrappers().count(wrapper) && wrapper->GetOgrePassPointer() == pass ? wrapper : nullptr;
}

}  // namespace KQ7
