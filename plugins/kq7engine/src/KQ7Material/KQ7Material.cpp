// The material wrapper's life with its OGRE material, and finding the wrappers of OGRE techniques
// and passes (see KQ7Material.h).
#include "KQ7Material.h"

#include "KQ7ResourceLoader.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {
const char* const TECHNIQUE_KEY = "STechnique";
}

SMaterial::SMaterial(SScene* scene, const std::string& group, const std::string& name, const bool& parsing)
    : SData(name), scene(scene), groupName(group) {
  Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
  if (name == "BaseWhite") {
    material = manager.getDefaultMaterial(true)->clone(name, true, group);
  } else {
    material = manager.getByName(name, group);
    if (!material) material = manager.create(name, group);
  }
  if (!parsing) wrapTechniques();
}

SMaterial::~SMaterial() {
  ForgetVmObject(KQ7MATERIAL, this);
  if (SResourceLoader* loader = SResourceLoader::getSingletonPtr()) loader->ForgetMaterial(this);
  unbindTechniques();
  if (!material) return;
  // The shader generator keeps its techniques by the material's name: they go first.
  if (SRoot* root = SRoot::getSingletonPtr()) root->RemoveGeneratedMaterial(material.get());
  Ogre::MaterialManager* manager = Ogre::MaterialManager::getSingletonPtr();
  const Ogre::ResourceHandle handle = material->getHandle();
  material.reset();
  if (manager && manager->getByHandle(handle)) {
    manager->unload(handle);
    manager->remove(handle);
  }
}

void SMaterial::_UpdateOgreMaterialPointer() {
  Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr found = manager.getByName(GetName(), groupName);
  if (!found) return;
  if (SRoot* root = SRoot::getSingletonPtr()) root->RemoveGeneratedMaterial(found.get());
  if (found != material) {
    // The old material may outlive this wrapper elsewhere: its techniques must not keep ours.
    unbindTechniques();
    const Ogre::SceneManager::MovableObjectMap entities = scene->GetOgreScenePointer()->getMovableObjects("Entity");
    for (const auto& entry : entities) {
      for (Ogre::SubEntity* sub : static_cast<Ogre::Entity*>(entry.second)->getSubEntities()) {
        if (sub->getMaterial() == material) sub->setMaterial(found);
      }
    }
  }
  material = found;
  // OGRE's own "BaseWhite" stays untouched, as at construction; a "BaseWhite" of the wrapper's
  // group is already a copy (cloning it into its own group again would clash with itself).
  if (GetName() == "BaseWhite" && material->getGroup() != groupName) material = material->clone(GetName(), true, groupName);
}

void SMaterial::_BindTechniquesToOgre() {
  if (SRoot* root = SRoot::getSingletonPtr()) root->RemoveGeneratedMaterial(material.get());
  unbindTechniques();
  wrapTechniques();
}

void SMaterial::wrapTechniques() {
  for (Ogre::Technique* technique : material->getTechniques()) {
    if (TechniqueWrapperOf(technique)) continue;
    techniques.push_back(std::make_unique<STechnique>(technique->getName(), this, technique->getSchemeName()));
    technique->getUserObjectBindings().setUserAny(TECHNIQUE_KEY, Ogre::Any(techniques.back().get()));
  }
}

void SMaterial::unbindTechniques() {
  if (material) {
    for (Ogre::Technique* technique : material->getTechniques()) {
      STechnique* wrapper = TechniqueWrapperOf(technique);
      if (wrapper && wrapper->GetParentMaterial() == this) technique->getUserObjectBindings().eraseUserAny(TECHNIQUE_KEY);
    }
  }
  techniques.clear();
}

void SMaterial::SetPointSize(float size) {
  for (Ogre::Technique* technique : material->getTechniques()) {
    for (Ogre::Pass* pass : technique->getPasses()) {
      if (pass->getPolygonMode() == Ogre::PM_POINTS) pass->setPointSize(size);
    }
  }
  if (SRoot* root = SRoot::getSingletonPtr()) root->InvalidateGeneratedMaterial(material.get());
}

STechnique* TechniqueWrapperOf(Ogre::Technique* technique) {
  const Ogre::Any& any = technique->getUserObjectBindings().getUserAny(TECHNIQUE_KEY);
  return any.has_value() ? Ogre::any_cast<STechnique*>(any) : nullptr;
}

SPass* PassWrapperOf(Ogre::Pass* pass) {
  const Ogre::Any& any = pass->getUserObjectBindings().getUserAny("SPass");
  return any.has_value() ? Ogre::any_cast<SPass*>(any) : nullptr;
}

void SMaterial::SetAssociatedWidget(SWidget* widget) {
  if (associatedWidget && widget) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                "Cannot set widget on material: This material is already associated to a widget instance!",
                "SMaterial::SetAssociatedWidget");
  }
  associatedWidget = widget;
}

}  // namespace KQ7
