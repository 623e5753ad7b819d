// The crowd of a scene's navigation mesh (see KQ7CrowdManagerInst.h).
#include "KQ7CrowdManagerInst.h"

#include <algorithm>

#include "KQ7Node.h"
#include "KQ7ZELM.h"

namespace KQ7 {

// Steps a Detour crowd once per frame and links its characters to scene nodes and to the VM's
// event queue. Characters are created from stored parameters into the inherited list, which owns
// them until they are removed or the crowd is destroyed. The update moves the crowd first and the
// characters after it. Their notifications come back through the listener methods, which all go
// through one posting function that needs an event number of zero or more.
int OBJECT_CHARACTER_EVENT = -1;

SCrowdManagerInst::SCrowdManagerInst(OgreDetourTileCache* tileCache, Ogre::SceneManager* sceneManager, Ogre::Camera* camera)
    : CrowdManager(tileCache, sceneManager, camera) {
  populatedArea = calculatePopulatedArea();
  updateBorderTiles();
}

// The body runs before the base's members are destroyed, so detourCrowd still exists while the
// characters that were built on it are deleted.
SCrowdManagerInst::~SCrowdManagerInst() {
  for (Character* character : characters) delete character;
}

void SCrowdManagerInst::initAgents() {
  populatedArea = calculatePopulatedArea();
  updateBorderTiles();
}

// The crowd's tick comes first so that the characters work from this frame's agent state. The cast
// is unchecked: the list must hold nothing but SCharacter.
void SCrowdManagerInst::update(float dt) {
  detourCrowd->updateTick(dt);
  for (Character* character : characters) {
    character->update(dt);
    static_cast<SCharacter*>(character)->AutoPoseUpdate();
  }
}

SCharacter* SCrowdManagerInst::CreateCharacter(SNode* node, const CharacterParams* params) {
  // The unique_ptr owns the character until push_back has succeeded, so an exception during set-up
  // frees it; after release() the list is the owner.
  auto character = std::make_unique<SCharacter>(node, detourCrowd.get(), params->radius, params->height,
                                                node->GetGlobalPosition());
  character->setDetourTileCache(tileCache);
  character->setListener(this);
  character->setRelativeLookingDirection(params->lookingDirection);
  character->SetRandomSpeedRange(params->randomSpeedMin, params->randomSpeedMax);
  // An automatic character ignores maxSpeed and destination. Its speed is drawn from the range set
  // just above, so that call must stay first: with the defaults it lies from 0.5 up to, but not
  // including, 1.5.
  if (params->automatic) {
    character->SetPositionAuto(true);
    character->setMaxSpeed(character->GetRandomSpeed());
  } else {
    character->setMaxSpeed(params->maxSpeed);
    // A NaN coordinate counts as a destination: it differs from zero.
    if (!(params->destination == Ogre::Vector3::ZERO)) {
      character->updateDestination(params->destination, false);
    } else {
      // A zero destination means none was given, so the agent starts at rest.
      character->stop();
    }
  }
  characters.push_back(character.get());
  return character.release();
}

void SCrowdManagerInst::RemoveCharacter(SNode* node) {
  SCharacter* character = GetCharacterByNode(node);
  if (!character) return;
  // The lookup searched this same list, so find cannot return end(). The entry goes before the
  // object, leaving no dangling pointer in the list.
  characters.erase(std::find(characters.begin(), characters.end(), character));
  delete character;
}

// A linear search that returns the first match, or null when the node has no character.
SCharacter* SCrowdManagerInst::GetCharacterByNode(SNode* node) const {
  for (Character* character : characters) {
    auto* own = static_cast<SCharacter*>(character);
    if (own->GetSceneNode() == node) return own;
  }
  return nullptr;
}

// The node goes as a full-width handle; the handler finds no object for a node deleted meanwhile.
void SCrowdManagerInst::post(const Character* character, EventCode code) {
  if (!character || OBJECT_CHARACTER_EVENT < 0) return;
  const SNode* node = static_cast<const SCharacter*>(character)->GetSceneNode();
  ww->OBJpostEvent(OBJECT_CHARACTER_EVENT, reinterpret_cast<intptr_t>(node), code);
}

void SCrowdManagerInst::characterStopped(const Character* character) { post(character, EVENT_STOPPED); }
void SCrowdManagerInst::characterMoving(const Character* character) { post(character, EVENT_MOVING); }
void SCrowdManagerInst::targetReached(const Character* character) { post(character, EVENT_TARGET_REACHED); }
void SCrowdManagerInst::offMesh(const Character* character) { post(character, EVENT_JUMP); }

}  // namespace KQ7
