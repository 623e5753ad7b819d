// The lightning's bolts, their chains of billboards and their flash (see LightningManager.h).
#include "LightningManager.h"

#include <algorithm>
#include <cmath>

#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreSceneNode.h>

#include "CallLog.h"
#include "SkyX.h"
#include "VClouds.h"

namespace SkyX {
namespace VClouds {

// Keeps a list of short-lived bolts, each drawn as a billboard chain under one shared scene node.
// create() makes the node and the material and must run before a bolt can be added; remove()
// undoes it and may be repeated. update() ages the bolts, frees the expired ones and, while
// enabled, counts down to a random bolt made through addLightning(), as a requested one is.
// updateForCamera() moves and scales the shared node, and getFlash() sums up the living bolts as
// one direction and brightness.
LightningManager::LightningManager(SkyX* skyx, VClouds* vclouds) : skyx(skyx), vclouds(vclouds) {}

LightningManager::~LightningManager() { remove(); }

void LightningManager::create() {
  if (created) return;
  material = Ogre::MaterialManager::getSingleton().create(skyx->resourceName("Lightning"), SkyX::GROUP);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setVertexProgram(skyx->resourceName("Lightning_vp"));
  pass->setFragmentProgram(skyx->resourceName("Lightning_fp"));
  // Added over the sky and the clouds, whatever lies nearer: the bolt is behind nothing the sky draws.
  pass->setSceneBlending(Ogre::SBT_ADD);
  pass->setDepthWriteEnabled(false);
  pass->setDepthCheckEnabled(false);
  pass->setLightingEnabled(false);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  material->load();
  // The node hangs from the root rather than the dome's node, so updateForCamera() can set its
  // place in world terms.
  node = skyx->getSceneManager()->getRootSceneNode()->createChildSceneNode(skyx->resourceName("LightningNode"));
  created = true;
}

void LightningManager::remove() {
  if (!created) return;
  Ogre::SceneManager* scene = skyx->getSceneManager();
  // The scene manager owns the chains, so they are destroyed through it before the records holding
  // their pointers go.
  for (const std::unique_ptr<Lightning>& lightning : lightnings) scene->destroyBillboardChain(lightning->chain);
  lightnings.clear();
  scene->destroySceneNode(node);
  node = nullptr;
  Ogre::MaterialManager::getSingleton().remove(material);
  material.reset();
  created = false;
}

void LightningManager::setEnabled(const bool& on) {
  CallLog::call("LightningManager::setEnabled", on ? "true" : "false");
  // Switches only the random bolts: addLightning() still works, and living bolts age out as usual.
  enabled = on;
}

void LightningManager::setLightningColor(const Ogre::Vector3& next) {
  CallLog::call("LightningManager::setLightningColor", next.x, next.y, next.z);
  // The colour is written into a chain when it is drawn, so bolts already in the sky keep theirs.
  colour = next;
}

void LightningManager::setAverageLightningApparitionTime(const float& seconds) {
  CallLog::call("LightningManager::setAverageLightningApparitionTime", seconds);
  averageTime = seconds;
  // The countdown restarts at the full value: setting 10 with 2 seconds left means waiting 10.
  untilNext = seconds;
}

void LightningManager::setLightningTimeMultiplier(const float& multiplier) {
  CallLog::call("LightningManager::setLightningTimeMultiplier", multiplier);
  // Living bolts are affected too, since update() asks for the life time afresh: a multiplier of 3
  // gives 0.6 seconds.
  timeMultiplier = multiplier;
}

LightningManager::Lightning* LightningManager::addLightning(const Ogre::Vector3& position,
                                                            const Ogre::Vector3& direction, const float& length,
                                                            const unsigned int& divisions) {
  CallLog::call("LightningManager::addLightning", position.x, position.y, position.z, direction.x, direction.y,
                direction.z, length, divisions);
  // Each of these would spoil the joints: no divisions divides by zero below, and a zero direction
  // cannot be normalised.
  if (!created || divisions == 0 || !std::isfinite(length) || direction.isZeroLength()) return nullptr;
  // The chain's vertex count grows with the divisions; a few hundred joints are plenty for a bolt.
  const unsigned int segments = std::min(divisions, 256u);
  const Ogre::Vector3 along = direction.normalisedCopy();
  // The two vectors span the plane across the bolt, so a joint strays sideways and never along it.
  const Ogre::Vector3 side = along.perpendicular();
  const Ogre::Vector3 other = along.crossProduct(side);
  auto lightning = std::make_unique<Lightning>();
  for (unsigned int i = 0; i <= segments; i++) {
    // A length of 100 in 4 segments puts five joints at 0, 25, 50, 75 and 100, and those between
    // may stray by up to 10.
    Ogre::Vector3 joint = position + along * (length * i / segments);
    // The ends stay where they were asked for; the joints between stray by up to a tenth.
    if (i > 0 && i < segments) {
      const float angle = random01() * Ogre::Math::TWO_PI;
      joint += (side * std::cos(angle) + other * std::sin(angle)) * (random01() * 0.1f * length);
    }
    lightning->joints.push_back(joint);
  }
  drawChain(lightning.get());
  lightnings.push_back(std::move(lightning));
  // The bolt sits on the heap, so the pointer survives changes to the list, but only until
  // update() drops the bolt or remove() runs.
  return lightnings.back().get();
}

void LightningManager::drawChain(Lightning* lightning) {
  Ogre::SceneManager* scene = skyx->getSceneManager();
  const size_t joints = lightning->joints.size();
  Ogre::BillboardChain* chain = scene->createBillboardChain(skyx->resourceName("Lightning" + std::to_string(serial++)));
  chain->setMaxChainElements(joints);
  chain->setNumberOfChains(1);
  chain->setUseTextureCoords(true);
  chain->setUseVertexColours(true);
  chain->setMaterialName(skyx->resourceName("Lightning"), SkyX::GROUP);
  chain->setRenderQueueGroup(MeshManager::RENDER_QUEUE);
  chain->setCastShadows(false);
  // The ends do not stray, so the width is 6% of the length asked for, and positive even if that
  // length was negative.
  const float width = (lightning->joints.front() - lightning->joints.back()).length() * 0.06f;
  const Ogre::ColourValue tint(colour.x, colour.y, colour.z, 1.0f);
  for (size_t i = 0; i < joints; i++) {
    chain->addChainElement(0, Ogre::BillboardChain::Element(lightning->joints[i], width, static_cast<float>(i) / joints,
                                                            tint, Ogre::Quaternion::IDENTITY));
  }
  node->attachObject(chain);
  lightning->chain = chain;
}

void LightningManager::update(const float& seconds) {
  if (!created) return;
  Ogre::SceneManager* scene = skyx->getSceneManager();
  for (const std::unique_ptr<Lightning>& lightning : lightnings) lightning->age += seconds;
  // The dead bolts are needed whole at the end of the list so their chains can be destroyed;
  // std::remove_if would leave moved-from pointers there.
  auto dead = std::partition(lightnings.begin(), lightnings.end(),
                             [this](const std::unique_ptr<Lightning>& lightning) { return lightning->age < lifeTime(); });
  for (auto it = dead; it != lightnings.end(); ++it) scene->destroyBillboardChain((*it)->chain);
  lightnings.erase(dead, lightnings.end());
  if (!enabled) return;
  untilNext -= seconds;
  // At most one bolt comes per call, however long the step, and time past zero is not carried
  // over.
  if (untilNext > 0) return;
  // The next one comes between half and one and a half times the average time later.
  untilNext = averageTime * (0.5f + random01());
  const float shellRadius = vclouds->getShellRadius();
  // For a shell radius of 1000 the base is 75: bolts start 75 to about 537 away and 112 to 187 up,
  // and run 37 to 112 straight down, so even the longest does not pass below height 0.
  const float base = shellRadius * 0.075f;
  const float angle = random01() * Ogre::Math::TWO_PI;
  const float distance = base + random01() * (shellRadius - base) * 0.5f;
  const Ogre::Vector3 start(std::sin(angle) * distance, base * (1.5f + random01()), std::cos(angle) * distance);
  addLightning(start, Ogre::Vector3::NEGATIVE_UNIT_Y, base * (0.5f + random01()),
               12 + static_cast<unsigned int>(random01() * 18));
}

void LightningManager::updateForCamera(const Ogre::Camera* camera, const float& domeRadius) {
  if (!node) return;
  // The bolts lie out in the shell, farther than the camera may draw: scaled toward the camera,
  // each one keeps its direction on the screen.
  const float shellRadius = std::max(vclouds->getShellRadius(), 1.0f);
  // A dome of 100 in a shell of 1000 gives 0.05. The cap at 1 means bolts are never enlarged.
  const float scale = std::min(1.0f, 0.5f * domeRadius / shellRadius);
  node->setScale(Ogre::Vector3(scale));
  // A point p lands at camera + (p - camera) * scale, which is what keeps its direction from the
  // camera.
  node->setPosition(camera->getDerivedPosition() * (1 - scale));
}

Ogre::Vector4 LightningManager::getFlash() const {
  Ogre::Vector3 toward = Ogre::Vector3::ZERO;
  float brightness = 0;
  for (const std::unique_ptr<Lightning>& lightning : lightnings) {
    // Fades from 1 to 0 over the bolt's life: at 0.05 of 0.2 seconds, 0.75 is left. The floor
    // keeps a multiplier of zero from dividing by zero.
    const float left = 1 - lightning->age / std::max(lifeTime(), 1e-4f);
    toward += (lightning->joints.front() + lightning->joints.back()) * 0.5f * left;
    brightness += left;
  }
  // With no bolts, or midpoints that cancel out, the result is straight up at zero brightness, as
  // a zero vector has no direction to normalise.
  if (toward.isZeroLength()) return Ogre::Vector4(0, 1, 0, 0);
  toward.normalise();
  return Ogre::Vector4(toward.x, toward.y, toward.z, std::min(1.0f, brightness));
}

}  // namespace VClouds
}  // namespace SkyX
