// The resource loader's singleton slot, its material-creation hook and the sync after a parse
// (see KQ7ResourceLoader.h).
#include "KQ7ResourceLoader.h"

#include <algorithm>

#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"

template <>
KQ7::SResourceLoader* Ogre::Singleton<KQ7::SResourceLoader>::msSingleton = nullptr;

namespace KQ7 {

bool SResourceLoader::handleEvent(Ogre::ScriptCompiler*, Ogre::ScriptCompilerEvent* event, void* returnValue) {
  if (!resourceScene || !event || event->mType != Ogre::CreateMaterialScriptCompilerEvent::eventType) return false;
  auto* creation = static_cast<Ogre::CreateMaterialScriptCompilerEvent*>(event);
  try {
    if (SMaterial* existing = resourceScene->GetMaterial(creation->mResourceGroup, creation->mName, false)) {
      parsedMaterials.push_back(existing);
      // A material OGRE still holds under the name (declared earlier in the same script) is
      // compiled again in place: OGRE's compiler would otherwise fail to make a second one, and
      // the rest of the script with it.
      Ogre::MaterialPtr held = existing->getOgreMaterialPointer();
      if (!held || !returnValue ||
          Ogre::MaterialManager::getSingleton().getByName(creation->mName, creation->mResourceGroup) != held) {
        return false;
      }
      *static_cast<Ogre::Material**>(returnValue) = held.get();
      return true;
    }
    SMaterial* material = resourceScene->CreateMaterial(creation->mResourceGroup, creation->mName, true);
    if (!material || !returnValue) return false;
    *static_cast<Ogre::Material**>(returnValue) = material->getOgreMaterialPointer().get();
    parsedMaterials.push_back(material);
    return true;
  } catch (const SException&) {
    return false;
  }
}

void SResourceLoader::SyncParsedMaterials() {
  for (SMaterial* material : parsedMaterials) {
    material->_UpdateOgreMaterialPointer();
    material->_BindTechniquesToOgre();
  }
  parsedMaterials.clear();
}

void SResourceLoader::ForgetMaterial(SMaterial* material) {
  parsedMaterials.erase(std::remove(parsedMaterials.begin(), parsedMaterials.end(), material), parsedMaterials.end());
}

}  // namespace KQ7
