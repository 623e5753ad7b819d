// The water object's shading parameters: the value each setter stores, the component that lets it
// reach the programs, and the constants it sends.
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>

#include <cmath>

#include "Hydrax.h"
#include "HydraxLog.h"

namespace Hydrax {

namespace {

// Limits that are divided by: a value not above 0 becomes 1; NaN stays what it is.
float positiveOrOne(const float& value) { return (value > 0 || std::isnan(value)) ? value : 1.0f; }

}  // namespace

// Both programs take the constant under the same name, so callers pass one name and one value for
// both. The component bit is tested on each call, and the function makes no check of mCreated: the
// caller decides whether to send at all. Being a template defined in this source file, it can be
// instantiated implicitly only from here; the setters below use it with float and Ogre::Vector3.
template <typename T>
void Hydrax::_setWaterAndUnderwater(const std::string& name, const T& value) {
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, name, value);
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_UNDERWATER, name,
                                             value);
  }
}

// Sends the value as given, so any conversion, such as the reciprocal of a limit, is the caller's
// work. Callers test the depth or caustics component first; caustics needs depth, so either bit
// implies the depth pass.
void Hydrax::_setDepthPrograms(const std::string& name, const float& value) {
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_DEPTH, name, value);
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_DEPTH_TRANS, name,
                                           value);
}

// Before creation the position is only stored, since the mesh node and the planes' node are
// reached only past the check.
void Hydrax::setPosition(const Ogre::Vector3& position) {
  mPosition = position;
  if (!mCreated) return;
  // The depth vertex programs get just the height of the surface; x and z reach the water through
  // the scene nodes below.
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_VERTEX, MaterialManager::MAT_DEPTH, "uPlaneYPos",
                                             position.y);
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_VERTEX, MaterialManager::MAT_DEPTH_TRANS,
                                             "uPlaneYPos", position.y);
  }
  // The position is the middle of the water, while the mesh node sits half a size back along x and
  // z. For a 100 by 100 mesh placed at (10, 5, 20) the node goes to (-40, 5, -30).
  const Size& size = mMesh->getOptions().Size;
  mMesh->getSceneNode()->setPosition(position.x - static_cast<float>(size.Width / 2), position.y,
                                     position.z - static_cast<float>(size.Height / 2));
  // The planes' node takes the position itself, without the half-size shift. It can be null, and
  // is then skipped.
  if (Ogre::SceneNode* planes = mRttManager->getPlanesSceneNode()) planes->setPosition(position);
  // The sun goes to the programs in the mesh's space, which the node's move has just changed.
  if (isComponent(HYDRAX_COMPONENT_SUN)) setSunPosition(mSunPosition);
}

// Unlike the setters, this stores nothing: a turn asked for before creation is dropped with a log
// line, not applied later. Turns add up, so two of 45 degrees about the same axis make 90.
void Hydrax::rotate(const Ogre::Quaternion& q) {
  if (!mCreated) {
    logMessage("Hydrax::rotate(...) must be called after Hydrax::create(), skipping...");
    return;
  }
  mMesh->getSceneNode()->rotate(q, Ogre::Node::TS_LOCAL);
  // The planes' node gets the same local turn as the mesh node, so the two keep the same relative
  // orientation.
  if (Ogre::SceneNode* planes = mRttManager->getPlanesSceneNode()) planes->rotate(q, Ogre::Node::TS_LOCAL);
  // The turn changes the mesh's space, so the sun's local position has to be worked out and sent
  // again. The setter tests the sun component itself.
  setSunPosition(mSunPosition);
}

void Hydrax::setFullReflectionDistance(const float& distance) {
  mFullReflectionDistance = distance;
  if (mCreated) _setWaterAndUnderwater("uFullReflectionDistance", distance);
}

void Hydrax::setGlobalTransparency(const float& transparency) {
  mGlobalTransparency = transparency;
  if (mCreated) _setWaterAndUnderwater("uGlobalTransparency", transparency);
}

void Hydrax::setNormalDistortion(const float& distortion) {
  mNormalDistortion = distortion;
  if (mCreated) _setWaterAndUnderwater("uNormalDistortion", distortion);
}

// The colour goes to two places: the background of the reflection and refraction targets, and the
// programs' uWaterColor. The water program takes it only with depth on, which is why the shared
// water-and-underwater helper, which sends to the water program unconditionally, isn't used here.
void Hydrax::setWaterColor(const Ogre::Vector3& color) {
  mWaterColor = color;
  if (!mCreated) return;
  const Ogre::ColourValue background(color.x, color.y, color.z, 1);
  const RttManager::RttType types[] = {RttManager::RTT_REFLECTION, RttManager::RTT_REFRACTION};
  for (RttManager::RttType type : types) {
    // Under water without underwater reflections the reflection keeps its own background.
    if (type == RttManager::RTT_REFLECTION && !isComponent(HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS) &&
        mIsCurrentFrameUnderwater) {
      continue;
    }
    // A pass without a texture is skipped, as is a target that has no viewport yet; getViewport(0)
    // needs at least one.
    const Ogre::TexturePtr& texture = mRttManager->getTexture(type);
    if (!texture) continue;
    Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
    if (target->getNumViewports()) target->getViewport(0)->setBackgroundColour(background);
  }
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, "uWaterColor",
                                             color);
  }
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_UNDERWATER,
                                             "uWaterColor", color);
  }
}

// The member keeps the position as given, and only the programs get the mesh-space copy. That copy
// goes stale whenever the mesh node moves or turns, so setPosition and rotate call this again with
// mSunPosition itself; the assignment then changes nothing.
void Hydrax::setSunPosition(const Ogre::Vector3& position) {
  mSunPosition = position;
  if (!mCreated || !isComponent(HYDRAX_COMPONENT_SUN)) return;
  const Ogre::Vector3 local = mMesh->getObjectSpacePosition(position);
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, "uSunPosition",
                                           local);
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_UNDERWATER,
                                             "uSunPosition", local);
  }
}

// Sent as it is: strength, area and colour don't depend on the mesh's space, so moving the water
// needs no resend.
void Hydrax::setSunStrength(const float& strength) {
  mSunStrength = strength;
  if (isComponent(HYDRAX_COMPONENT_SUN)) _setWaterAndUnderwater("uSunStrength", strength);
}

void Hydrax::setSunArea(const float& area) {
  mSunArea = area;
  if (isComponent(HYDRAX_COMPONENT_SUN)) _setWaterAndUnderwater("uSunArea", area);
}

void Hydrax::setSunColor(const Ogre::Vector3& color) {
  mSunColor = color;
  if (isComponent(HYDRAX_COMPONENT_SUN)) _setWaterAndUnderwater("uSunColor", color);
}

// The foam values go to the water program alone; the underwater one gets none of them, even with
// its component on.
void Hydrax::setFoamMaxDistance(const float& distance) {
  mFoamMaxDistance = distance;
  if (!isComponent(HYDRAX_COMPONENT_FOAM)) return;
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER,
                                           "uFoamMaxDistance", distance);
}

void Hydrax::setFoamScale(const float& scale) {
  mFoamScale = scale;
  if (!isComponent(HYDRAX_COMPONENT_FOAM)) return;
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, "uFoamScale",
                                           scale);
}

void Hydrax::setFoamStart(const float& start) {
  mFoamStart = start;
  if (!isComponent(HYDRAX_COMPONENT_FOAM)) return;
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, "uFoamStart",
                                           start);
}

void Hydrax::setFoamTransparency(const float& transparency) {
  mFoamTransparency = transparency;
  if (!isComponent(HYDRAX_COMPONENT_FOAM)) return;
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER,
                                           "uFoamTransparency", transparency);
}

// The programs get the reciprocal: a limit of 50 sends 0.02. A limit of 0 or -3 is stored as 1 and
// sends 1, so the getter can return another value than the one passed in.
void Hydrax::setDepthLimit(const float& limit) {
  mDepthLimit = positiveOrOne(limit);
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) _setDepthPrograms("uDepthLimit", 1 / mDepthLimit);
}

void Hydrax::setDistLimit(const float& limit) {
  mDistLimit = positiveOrOne(limit);
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) _setDepthPrograms("uDistLimit", 1 / mDistLimit);
}

void Hydrax::setSmoothPower(const float& power) {
  mSmoothPower = power;
  if (!isComponent(HYDRAX_COMPONENT_SMOOTH)) return;
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, "uSmoothPower",
                                           power);
}

void Hydrax::setCausticsScale(const float& scale) {
  mCausticsScale = scale;
  if (isComponent(HYDRAX_COMPONENT_CAUSTICS)) _setDepthPrograms("uCausticsScale", scale);
}

// The targets depend on three components. Caustics alone reaches the water program; adding
// underwater also reaches the compositor's program; adding underwater reflections reaches the
// underwater program too.
void Hydrax::setCausticsPower(const float& power) {
  mCausticsPower = power;
  if (!isComponent(HYDRAX_COMPONENT_CAUSTICS)) return;
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER,
                                           "uCausticsPower", power);
  if (!isComponent(HYDRAX_COMPONENT_UNDERWATER)) return;
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_UNDERWATER,
                                             "uCausticsPower", power);
  }
  mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_UNDERWATER_COMPOSITOR,
                                           "uCausticsPower", power);
}

// The programs get the complement while the member keeps the value as given: an end of 0.75 sends
// 0.25.
void Hydrax::setCausticsEnd(const float& end) {
  mCausticsEnd = end;
  if (isComponent(HYDRAX_COMPONENT_CAUSTICS)) _setDepthPrograms("uCausticsEnd", 1 - end);
}

}  // namespace Hydrax
