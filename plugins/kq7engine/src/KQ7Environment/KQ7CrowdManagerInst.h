// The crowd of a scene's navigation mesh (KQ7::SCrowdManagerInst): its characters, made from the
// parameters the navigation manager keeps, stepped once a frame, their notifications posted to the
// VM as character events. The navigation manager makes one after each successful build and deletes
// it at the next rebuild.
#pragma once

#include "KQ7Prerequisites.h"

#include "CrowdManager.h"
#include "KQ7Character.h"

namespace KQ7 {

class SNode;

// The user event the characters' notifications are posted as (the character's node, the event
// code); -1 until the object package takes it at load.
extern int OBJECT_CHARACTER_EVENT;

class SCrowdManagerInst : public CrowdManager, public Character::Listener {
 public:
  // The codes of the character events.
  enum EventCode { EVENT_STOPPED = 0, EVENT_MOVING = 1, EVENT_TARGET_REACHED = 2, EVENT_JUMP = 3 };

  SCrowdManagerInst(OgreDetourTileCache* tileCache, Ogre::SceneManager* sceneManager, Ogre::Camera* camera);
  ~SCrowdManagerInst() override;

  // The crowd's tick, then each character's update and automatic pose, in list order.
  void update(float dt) override;
  void initAgents() override;

  SCharacter* CreateCharacter(SNode* node, const CharacterParams* params);
  void RemoveCharacter(SNode* node);
  SCharacter* GetCharacterByNode(SNode* node) const;

  void characterStopped(const Character* character) override;
  void characterMoving(const Character* character) override;
  void targetReached(const Character* character) override;
  void offMesh(const Character* character) override;

 private:
  static void post(const Character* character, EventCode code);
};

}  // namespace KQ7
