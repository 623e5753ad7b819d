// The crowd characters of a scene's navigation: KQ7::CharacterParams, what the navigation manager
// keeps of each character node across rebuilds, and KQ7::SCharacter, the live agent that moves and
// turns its node (or the node's physics body) as it walks. The crowd (KQ7CrowdManagerInst.h) makes
// and steps them.
#pragma once

#include "KQ7Prerequisites.h"

#include "Character.h"

namespace KQ7 {

class SNode;

struct CharacterParams {
  float radius = 0.25f;
  float height = 2.0f;
  bool automatic = false;
  Ogre::Vector3 destination = Ogre::Vector3::ZERO;
  Ogre::Vector3 lookingDirection = Ogre::Vector3::UNIT_X;
  float maxSpeed = 1.0f;
  float randomSpeedMin = 0.5f;
  float randomSpeedMax = 1.5f;
};

class SCharacter : public Character {
 public:
  // How fast a body is asked to follow the agent, and to turn.
  static constexpr float BODY_MOVE_SPEED = 0.1f;
  static constexpr float BODY_TURN_SPEED = 0.25f;

  SCharacter(SNode* node, OgreDetourCrowd* crowd, float radius, float height, Ogre::Vector3 position);

  Ogre::Vector3 getNodePosition() const override;
  Ogre::Vector3 getLookingDirection() const override;
  void setDebugVisibility(bool) override {}
  void showNode() override;
  void hideNode() override;
  void updateNodePosition(Ogre::Vector3 position) override;
  void setNodePosition(Ogre::Vector3 position) override;
  void rotateNode(Ogre::Quaternion rotation) override;
  bool getDebugVisibility() const override { return false; }

  // Wandering between random points of the mesh by itself.
  void SetPositionAuto(bool on);
  bool GetPositionAuto() const { return automatic; }
  void SetRandomSpeedRange(float minimum, float maximum);
  // A speed in [minimum, maximum) drawn from rand(); the maximum when both are equal.
  float GetRandomSpeed() const;
  // The program moved the node: the agent goes to the mesh point nearest to `position`.
  void MoveTo(Ogre::Vector3 position);
  SNode* GetSceneNode() const { return node; }
  // In automatic mode, an arrived character's new speed and random target.
  void AutoPoseUpdate();

 private:
  // Whether the node moves through its body: one with mass in an enabled world.
  bool throughBody() const;
  // To a random mesh point and on toward another.
  void wander();

  SNode* node;
  bool automatic = false;
  float randomSpeedMin = 0.5f;
  float randomSpeedMax = 1.5f;
};

}  // namespace KQ7
