// A cloud layer's material, its placement on the dome and its program's values (see CloudLayer.h).
#include "CloudLayer.h"

#include <cmath>

#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include "CallLog.h"
#include "SkyX.h"

namespace SkyX {

namespace {

// A value that is not a number reaches no program.
float finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// Draws one blended cloud layer as an entity of its own that shares the dome's mesh and hangs from
// the dome's scene node, so both must exist before a layer is built. The constructor makes the
// material, then the entity that uses it, and fills the program's constants through
// _updatePassParameters() and _update(). After that _update() runs as time passes and gathers the
// wind's drift in offset, while _updatePassParameters() is needed only after the options change.
CloudLayer::CloudLayer(SkyX* skyx, const Options& options, const std::string& name)
    : skyx(skyx), options(options) {
  material = Ogre::MaterialManager::getSingleton().create(skyx->resourceName(name), SkyX::GROUP);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setVertexProgram(skyx->resourceName("Dome_vp"));
  pass->setFragmentProgram(skyx->resourceName("CloudLayer_fp"));
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setDepthWriteEnabled(false);
  pass->setLightingEnabled(false);
  // Both faces are drawn, so the dome shows from the inside whichever way its triangles wind.
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->createTextureUnitState(SkyX::NOISE_TEXTURE);
  pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  // The sampler reads texture unit 0, the noise texture created just above.
  pass->getFragmentProgramParameters()->setNamedConstant("noise", 0);
  material->load();
  entity = skyx->getSceneManager()->createEntity(skyx->resourceName(name), skyx->getMeshManager()->getMeshName(),
                                                 SkyX::GROUP);
  entity->setMaterial(material);
  entity->setRenderQueueGroup(MeshManager::RENDER_QUEUE);
  entity->setCastShadows(false);
  skyx->getMeshManager()->getSceneNode()->attachObject(entity);
  _updatePassParameters();
  // Zero seconds leave the offset at zero but still write the sun's direction and colour, so the
  // first frame has them.
  _update(0);
}

// The entity goes before the material it draws with. The scene manager must still be alive at this
// point.
CloudLayer::~CloudLayer() {
  entity->detachFromParent();
  skyx->getSceneManager()->destroyEntity(entity);
  Ogre::MaterialManager::getSingleton().remove(material);
}

// Options edited through getOptions() reach the program only with this call, except the wind
// direction and the time multiplier, which _update() reads afresh each time.
void CloudLayer::_updatePassParameters() {
  CallLog::call("CloudLayer::_updatePassParameters", options.Height, options.Scale, options.WindDirection.x,
                options.WindDirection.y, options.TimeMultiplier, options.DistanceAttenuation, options.DetailAttenuation,
                options.HeightVolume, options.VolumetricDisplacement);
  Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  // The defaults give 100 * 0.001 = 0.1. If either factor is not finite, the scale becomes 0.
  params->setNamedConstant("planeScale", finite(options.Height) * finite(options.Scale));
  params->setNamedConstant("distanceAttenuation", finite(options.DistanceAttenuation));
  params->setNamedConstant("detailAttenuation", finite(options.DetailAttenuation));
  params->setNamedConstant("heightVolume", finite(options.HeightVolume));
  params->setNamedConstant("volumetricDisplacement", finite(options.VolumetricDisplacement));
}

void CloudLayer::_update(const float& seconds) {
  // The whole product is checked because offset accumulates: a single NaN would stay in it for
  // good. With a sky multiplier of 1, two seconds at the default 0.125 make a step of 0.25 tiles
  // per unit of wind.
  const float step = finite(seconds * skyx->getTimeMultiplier() * options.TimeMultiplier);
  const Ogre::Vector2 wind(finite(options.WindDirection.x), finite(options.WindDirection.y));
  // The noise tiles, so the offset stays within one tile and keeps its precision.
  offset += wind * step;
  // Taking off the floor wraps both ways: 1.2 becomes 0.2, and -0.3 becomes 0.7 for wind blowing
  // toward the negative side.
  offset.x -= std::floor(offset.x);
  offset.y -= std::floor(offset.y);
  Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  params->setNamedConstant("offset", Ogre::Vector3(offset.x, offset.y, 0.0f));
  params->setNamedConstant("sunDirection", skyx->getController()->getSunDirection().normalisedCopy());
  params->setNamedConstant("sunColour", skyx->_getSunColour());
}

}  // namespace SkyX
