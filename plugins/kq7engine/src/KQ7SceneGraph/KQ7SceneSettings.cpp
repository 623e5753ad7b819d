// The scene's animation registry, ray casts, terrains, shadows, ambient light, debug overlay and
// viewport notifications (see KQ7Scene.h).
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreTextAreaOverlayElement.h>

#include "KQ7Anim.h"
#include "KQ7ConversionTools.h"
#include "KQ7Environment.h"
#include "KQ7Exception.h"
#include "KQ7Light.h"
#include "KQ7Raycast.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7Terrain.h"

namespace KQ7 {

namespace {

const Ogre::uint32 ENTITY_MASK = 0x40000000;
// Upper limit on the hits a scene ray cast keeps. They are sorted by distance, so an entity behind
// twenty nearer hits is not reported.
const size_t RAY_RESULTS = 20;

// Text for error messages only: an animation "Spin" on node "Lamp" reads "LampSpin". The registry
// compares the key's separate fields, so names that merely join to the same text do not collide.
std::string keyText(const SScene::AnimationKey& key) { return key.node ? key.nodeName + key.name : key.name; }

// The entity a ray-query entry hits and the node that carries it, when the entry is a visible
// OGRE entity whose first sub-entity is bound to an engine entity.
struct RayHit {
  // hitOf sets the three pointers together or leaves them all null, so a caller that has tested
  // the entity can use the node and the OGRE entity without further tests.
  SEntity* entity = nullptr;
  SNode* node = nullptr;
  Ogre::Entity* ogreEntity = nullptr;
};

RayHit hitOf(const Ogre::RaySceneQueryResultEntry& entry) {
  RayHit hit;
  Ogre::MovableObject* object = entry.movable;
  // The type name is what makes the static_cast below valid, since a ray query can also return
  // other movable objects. Hidden objects are rejected here and so do not block what lies behind
  // them.
  if (!object || !object->getVisible() || object->getMovableType() != "Entity") return hit;
  auto* ogreEntity = static_cast<Ogre::Entity*>(object);
  if (ogreEntity->getNumSubEntities() == 0) return hit;
  const Ogre::Any& binding = ogreEntity->getSubEntity(0)->getUserObjectBindings().getUserAny("SEntity");
  // A binding of another type is no engine entity.
  SEntity* const* entity = Ogre::any_cast<SEntity*>(&binding);
  if (!entity || !*entity) return hit;
  Ogre::SceneNode* carrier = ogreEntity->getParentSceneNode();
  if (!carrier) return hit;
  SNode* const* node = Ogre::any_cast<SNode*>(&carrier->getUserObjectBindings().getUserAny("SNode"));
  if (!node || !*node) return hit;
  hit.entity = *entity;
  hit.node = *node;
  hit.ogreEntity = ogreEntity;
  return hit;
}

}  // namespace

// An animation with a parent node is keyed by node and name, one without by name alone, so "Walk"
// can exist once in the scene and once on each node. The key is computed afresh at each call:
// renaming a registered animation or changing its node would make its entry unreachable through
// it.
SScene::AnimationKey SScene::keyOf(SAnim* anim) const {
  if (SNode* node = anim->GetParentNode()) return {true, node->GetName(), anim->GetName()};
  return {false, "", anim->GetName()};
}

// Registers the pointer and throws if the key is taken, leaving the earlier entry as it was. The
// animation is not enabled by this.
void SScene::AddAnimation(SAnim* anim) {
  const AnimationKey key = keyOf(anim);
  if (animations.count(key)) {
    throw SExceptionItemIdentity(
        "Can not add animation named \"" + keyText(key) + "\", an element with the same name already exist!",
        "SScene::AddAnimation", __FILE__, __LINE__, true);
  }
  animations[key] = anim;
}

SSequenceAnimation* SScene::CreateAnimationSequence(const std::string& name) {
  // The cast keeps the low 16 bits of the counter, so the index after 65535 is 0 again. The
  // counter advances even when the creation fails.
  const unsigned short index = static_cast<unsigned short>(sequenceCounter++);
  SSequenceAnimation* sequence = nullptr;
  try {
    sequence = new SSequenceAnimation(this, name, index);
    AddAnimation(sequence);
  } catch (const SException&) {
    // If the constructor threw, the pointer is still null and the delete does nothing; if the
    // registration threw, this frees the sequence. Either way the caller gets the duplicate-name
    // exception.
    delete sequence;
    throw SExceptionItemIdentity("Can not add animation named \"" + name + "\", an element with the same name already exist!",
                                 "SScene::AddAnimation", __FILE__, __LINE__, true);
  }
  return sequence;
}

void SScene::EnableAnimation(SAnim* anim, const bool& enable) {
  const AnimationKey key = keyOf(anim);
  if (enable) {
    // Enabling twice is harmless, because emplace keeps the existing entry. This method does not
    // check that the animation is registered.
    enabledAnimations.emplace(key, anim);
  } else {
    enabledAnimations.erase(key);
  }
}

// Finds animations without a parent node only; one that belongs to a node is found through
// GetAnimationKeyed.
SAnim* SScene::GetAnimation(const std::string& name) const {
  auto it = animations.find({false, "", name});
  return it == animations.end() ? nullptr : it->second;
}

SAnim* SScene::GetAnimationKeyed(SAnim* anim) const {
  auto it = animations.find(keyOf(anim));
  return it == animations.end() ? nullptr : it->second;
}

void SScene::RemoveAnimation(const std::string& name) {
  auto it = animations.find({false, "", name});
  if (it == animations.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Can not remove Animation named \"" + name + "\", element not found!",
                "SScene::RemoveAnimation");
  }
  RemoveAnimation(it->second);
}

// Unregisters without deleting, so the caller still has to dispose of the animation. It throws
// when the key is absent or belongs to another animation.
void SScene::RemoveAnimation(SAnim* anim) {
  const AnimationKey key = keyOf(anim);
  auto it = animations.find(key);
  if (it == animations.end() || it->second != anim) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Can not remove Animation named \"" + keyText(key) + "\", element not found!", "SScene::RemoveAnimation");
  }
  // Disabled as well, otherwise the enabled map would keep a pointer to an animation that
  // DeleteAnimation frees right after.
  EnableAnimation(anim, false);
  animations.erase(it);
}

void SScene::DeleteAnimation(SAnim* anim) {
  // Accepts only an animation without a parent node that is the one registered under its name;
  // anything else throws and stays untouched.
  if (anim->GetParentNode() || GetAnimation(anim->GetName()) != anim) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot destroy an animation that is not handled by this scene",
                "SScene::DeleteAnimation");
  }
  RemoveAnimation(anim);
  delete anim;
}

void SScene::DeleteAllAnimations() {
  // DeleteAnimation erases from the registry, which would invalidate the iterator of a loop over
  // the registry itself.
  const AnimationMap copy = animations;
  for (const auto& entry : copy) {
    try {
      // An animation on a node makes this throw. The exception is swallowed so that the loop goes
      // on; that animation is not deleted, and merely leaves the registry with the clear below.
      DeleteAnimation(entry.second);
    } catch (const Ogre::Exception&) {
    }
  }
  animations.clear();
  enabledAnimations.clear();
  sceneManager->destroyAllAnimations();
  sceneManager->destroyAllAnimationStates();
}

// Brings derived positions and bounds up to date for the whole node tree. OGRE otherwise does so
// when it renders, and a ray cast between a move and the next frame would test the old places.
void SScene::placeMovedNodes() const { sceneManager->getRootSceneNode()->_update(true, false); }

Ogre::RaySceneQuery* SScene::GetRayQuery() const {
  if (rayQuery) placeMovedNodes();
  return rayQuery;
}

// Looks for one given entity and ignores whatever stands in front of it. The result is written
// only on a match, so the caller must prepare it to recognise a miss.
void SScene::GetSimpleRayCast(Ogre::Ray ray, SEntity* entity, SRaycastResult& result) {
  placeMovedNodes();
  rayQuery->setRay(ray);
  rayQuery->setSortByDistance(true, RAY_RESULTS);
  rayQuery->setQueryTypeMask(ENTITY_MASK);
  const Ogre::RaySceneQueryResult& entries = rayQuery->execute();
  for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
    const RayHit hit = hitOf(entry);
    if (!hit.entity || hit.entity != entity) continue;
    result.entity = hit.entity;
    result.entityName = hit.node->GetName();
    result.scene = this;
    result.sceneName = GetName();
    result.distance = entry.distance;
    // With origin (0, 0, 10), direction (0, 0, -1) and distance 4 the point is (0, 0, 6). The
    // distance is the one OGRE reports for the entity's bounding volume, not for its triangles.
    result.position = ray.getOrigin() + ray.getDirection() * entry.distance;
    break;
  }
  // The entries are a reference to the query's own list, so they must not be read after this.
  rayQuery->clearResults();
}

// Picks the entity under the pointer in two passes over the same sorted hits: the first counts the
// clickable ones, the second chooses. The nearest acceptable hit wins unless a foreground node
// lies further along the ray. The result stays untouched when nothing is clickable.
void SScene::GetSimpleRayCast(Ogre::Ray ray, SRaycastResult& result) {
  placeMovedNodes();
  rayQuery->setRay(ray);
  rayQuery->setSortByDistance(true, RAY_RESULTS);
  const Ogre::RaySceneQueryResult& entries = rayQuery->execute();
  size_t candidates = 0;
  for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
    const RayHit hit = hitOf(entry);
    if (hit.entity && hit.node->GetSceneNodeIsMouseClick()) candidates++;
  }
  bool foregroundSeen = false;
  size_t considered = 0;
  for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
    const RayHit hit = hitOf(entry);
    if (!hit.entity || !hit.node->GetSceneNodeIsMouseClick()) continue;
    // Once an ordinary node has been recorded, only a foreground node can replace it, however far
    // behind it is.
    if (foregroundSeen && !hit.node->GetSceneNodeIsMouseForeground()) continue;
    considered++;
    const Ogre::AxisAlignedBox& box = hit.ogreEntity->getWorldBoundingBox(false);
    const bool startsInside = !box.isNull() && (box.isInfinite() || box.contains(ray.getOrigin()));
    // A box that encloses the ray's origin, such as a room around the camera, is passed over while
    // other candidates remain. With three candidates, the first is skipped as 1 < 3; a sole
    // candidate is accepted, as 1 < 1 is false.
    if (startsInside && considered < candidates) continue;
    result.entity = hit.entity;
    result.entityName = hit.node->GetName();
    result.scene = this;
    result.sceneName = GetName();
    result.distance = entry.distance;
    result.position = ray.getOrigin() + ray.getDirection() * entry.distance;
    result.subEntityIndex = 0;
    // A foreground hit is final. An ordinary one is provisional, and the loop goes on looking for
    // a foreground node to overwrite it.
    if (hit.node->GetSceneNodeIsMouseForeground()) break;
    foregroundSeen = true;
  }
  rayQuery->clearResults();
}

STerrain* SScene::CreateTerrain(const std::string& name) {
  auto* terrain = new STerrain(this, name);
  terrains.emplace(name, terrain);
  return terrain;
}

void SScene::DeleteTerrain(STerrain* terrain) {
  auto it = terrains.find(terrain->GetName());
  // The pointer is compared because the name may be registered for another terrain, whose entry
  // has to stay.
  if (it != terrains.end() && it->second == terrain) terrains.erase(it);
  delete terrain;
}

void SScene::DeleteAllTerrains() {
  // DeleteTerrain erases from the registry, so the loop needs its own copy.
  const auto copy = terrains;
  for (const auto& entry : copy) DeleteTerrain(entry.second);
  terrains.clear();
}

void SScene::UpdateAllTerrains() {
  const Ogre::ColourValue ambient = sceneManager->getAmbientLight();
  Ogre::ColourValue diffuse = Ogre::ColourValue::White;
  // Used when no sun gives a direction; normalised below, it becomes about (0.41, 0.41, 0.82). A
  // sun without a parent node replaces the colour but leaves this direction.
  Ogre::Vector3 direction(0.5f, 0.5f, 1.0f);
  if (environment) {
    if (SSkyLight* sun = environment->GetSun()) {
      diffuse = sun->GetOgreLight()->getDiffuseColour();
      if (Ogre::SceneNode* carrier = sun->GetOgreLight()->getParentSceneNode()) {
        // OGRE lights shine along their node's negative Z axis, hence the sign.
        direction = -carrier->_getDerivedOrientation().zAxis();
      }
    }
    if (SSkyLight* moon = environment->GetMoon()) {
      moon->UpdateShadowFarDistance(sceneManager->getShadowFarDistance());
      moon->UpdateShadowFarClipDistance(sceneManager->getShadowDirectionalLightExtrusionDistance());
    }
  }
  if (direction.length() > 0) direction.normalise();
  for (const auto& entry : terrains) entry.second->UpdateLight(ambient, diffuse, direction);
}

SShadowManager::ShadowType SScene::GetShadowType() const {
  // Without a lighting manager the scene reports no shadows, even if SetShadowType has remembered
  // another type.
  return lightingManager ? lightingManager->GetShadowManager()->GetShadowType() : SShadowManager::SHADOW_NONE;
}

void SScene::SetShadowType(const SShadowManager::ShadowType& type) {
  rememberedShadowType = type;
  if (lightingManager) lightingManager->GetShadowManager()->SetShadowType(type);
}

SShadowManager::ShadowQuality SScene::GetShadowQuality() const {
  return lightingManager ? lightingManager->GetShadowManager()->GetShadowQuality()
                         : SShadowManager::MEDIUM;
}

void SScene::SetShadowQuality(const SShadowManager::ShadowQuality& quality) {
  if (lightingManager) lightingManager->GetShadowManager()->SetShadowQuality(quality);
}

SShadowManager* SScene::GetShadowManager() const {
  return lightingManager ? lightingManager->GetShadowManager() : nullptr;
}

// Copies the scene manager's shadow distances to each light node and to the sun and moon, so it
// has to be called again after those distances change.
void SScene::UpdateLightsShadowParameters() {
  const float far = sceneManager->getShadowFarDistance();
  const float extrusion = sceneManager->getShadowDirectionalLightExtrusionDistance();
  for (const auto& entry : nodes) {
    if (entry.second->GetNodeType() != SNode::TYPE_LIGHT) continue;
    auto* light = static_cast<SLight*>(entry.second);
    light->UpdateShadowFarDistance(far);
    // Directional lights take the extrusion distance as far clip, others the shadow far distance.
    // With far 100 and extrusion 1000, a spot light gets 100 and a directional one 1000.
    light->UpdateShadowFarClipDistance(light->GetType() == Ogre::Light::LT_DIRECTIONAL ? extrusion : far);
  }
  if (!environment) return;
  for (SSkyLight* sky : std::initializer_list<SSkyLight*>{environment->GetSun(), environment->GetMoon()}) {
    // An environment may have no sun or no moon; the list then holds a null pointer.
    if (!sky) continue;
    sky->UpdateShadowFarDistance(far);
    sky->UpdateShadowFarClipDistance(extrusion);
  }
}

void SScene::SetAmbientLight(const Ogre::ColourValue& colour) {
  // The colour is kept in the scene as well as in OGRE's scene manager; UpdateAllTerrains reads
  // the latter, so terrains see the change at their next update.
  ambientLight = colour;
  sceneManager->setAmbientLight(colour);
}

void SScene::SetDebugEnable(const bool& enable) {
  // Without an overlay the call ends here, and the crowd manager's debug display is not switched
  // either.
  if (!debugOverlay) return;
  if (enable) {
    debugOverlay->show();
  } else {
    debugOverlay->hide();
  }
  if (crowdManager) crowdManager->ShowDebug(enable);
}

void SScene::SetDebugDisplay(const int& colour, const int& x, const int& y, const int& width, const int& height,
                             const int& charHeight) {
  if (!debugOverlay || !debugPanel || !debugTextArea) return;
  // The metrics mode comes first because OGRE reads the positions, sizes and character height that
  // follow in the current mode; here they are pixels.
  debugPanel->setMetricsMode(Ogre::GMM_PIXELS);
  debugPanel->setPosition(x, y);
  debugPanel->setDimensions(width, height);
  debugTextArea->setMetricsMode(Ogre::GMM_PIXELS);
  debugTextArea->setPosition(0, 0);
  debugTextArea->setDimensions(width, height);
  debugTextArea->setCharHeight(charHeight);
  const Ogre::ColourValue converted = ConversionTools::ZelmToOgreColorRGBA(colour);
  debugTextArea->setColour(converted);
  // OGRE draws the text as a gradient between a top and a bottom colour, so both are given the
  // same value for a uniform one.
  debugTextArea->setColourBottom(converted);
  debugTextArea->setColourTop(converted);
  debugOverlay->show();
}

void SScene::SetDebugText(const std::string& text) {
  if (debugTextArea) debugTextArea->setCaption(text);
}

void SScene::UnregisterViewport(SViewPort* viewport) {
  if (environment) environment->UnregisterViewport(viewport);
}

// Viewport notifications matter to the environment alone, so without one they are ignored.
void SScene::UpdateCamera(SViewPort* viewport) {
  if (environment) environment->UpdateCamera(viewport);
}

}  // namespace KQ7
