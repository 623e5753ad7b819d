// The environment's viewports, the sky lights' shadow clips and the terrains' light (see
// KQ7Environment.h).
#include "KQ7Environment.h"

#include "KQ7VmObjects.h"

#include <OgreTerrain.h>


namespace KQ7 {

void SSkyLight::UpdateShadowFarClipDistance(const float& distance) {
  light->setShadowNearClipDistance(0.1f);
  light->setShadowFarClipDistance(distance);
}

void SEnvironment::RegisterViewport(SViewPort* viewport) {
  if (!viewports.insert(viewport).second) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "This viewport is already registered in the environment",
                "SEnvironment::RegisterViewport");
  }
}

STerrain::~STerrain() { ForgetVmObject(KQ7TERRAINTYPE, this); }

void STerrain::UpdateLight(Ogre::ColourValue newAmbient, Ogre::ColourValue newDiffuse, Ogre::Vector3) {
  ambient = newAmbient;
  diffuse = newDiffuse;
  if (Ogre::TerrainGlobalOptions* options = Ogre::TerrainGlobalOptions::getSingletonPtr()) {
    options->setCompositeMapAmbient(ambient);
    options->setCompositeMapDiffuse(diffuse);
  }
}

}  // namespace KQ7
