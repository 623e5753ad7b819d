// Character: one agent of a detour crowd bound to something the program shows, which follows the
// agent as it walks; the kit steers the agent, tells a listener when it starts, stops, arrives or
// takes an off-mesh link, and leaves the node operations to the class that owns the node. The
// crowd manager updates its characters every frame.
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "OgreDetourCrowd.h"

class OgreDetourTileCache;

class Character {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void characterStopped(const Character* character) = 0;
    virtual void characterMoving(const Character* character) = 0;
    virtual void targetReached(const Character* character) = 0;
    virtual void offMesh(const Character* character) = 0;
  };

  // The speeds at which a character counts as moving and at which it turns to its walking
  // direction, and how near (in radii, horizontally) its destination counts as reached.
  static constexpr float MOVING_SPEED = 0.05f;
  static constexpr float TURNING_SPEED = 0.1f;
  static constexpr float REACHED_RADII = 4.0f;
  static constexpr float MAX_ACCELERATION = 8.0f;

  // Adds the character's agent at `position` (none when the crowd is full or absent).
  Character(OgreDetourCrowd* crowd, float radius, float height, Ogre::Vector3 position);
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;

  // Moves the node along with its agent and tells the listener what changed.
  virtual void update(float dt);
  virtual Ogre::Vector3 getNodePosition() const = 0;
  // Walks straight ahead, along the looking direction, at the maximum speed.
  virtual void moveForward();
  // Halts and pauses the agent; a moving character reports its stop.
  virtual void stop();
  // Walks to the destination again.
  virtual void resume();
  virtual Ogre::Vector3 getLookingDirection() const = 0;
  virtual void setDebugVisibility(bool visible) = 0;
  virtual void showNode() = 0;
  virtual void hideNode() = 0;
  // The kit's characters carry no animation of their own.
  virtual void randomizeAnimationPosition();
  // The node to the agent's position, turned to its walking direction once it walks fast enough.
  virtual void updatePosition(float dt);
  virtual void updateNodePosition(Ogre::Vector3 position) = 0;
  virtual void setNodePosition(Ogre::Vector3 position) = 0;
  virtual void rotateNode(Ogre::Quaternion rotation) = 0;
  // The node down (or up) onto the navigation mesh under it.
  virtual void clipToTerrainHeight();
  virtual bool getDebugVisibility() const = 0;
  // Removes the agent from the crowd.
  virtual ~Character();

  void setRelativeLookingDirection(const Ogre::Vector3& direction) { relativeLookingDirection = direction; }
  Ogre::Vector3 getRelativeLookingDirection() const { return relativeLookingDirection; }
  void setDetourTileCache(OgreDetourTileCache* cache) { tileCache = cache; }
  OgreDetourTileCache* getDetourTileCache() const { return tileCache; }
  // Places the agent (and the node) at the mesh point nearest to `position`, walking on to its
  // destination when it has one.
  void setPosition(Ogre::Vector3 position);
  // A path to the mesh point nearest to the destination, or with adjustVelocity a straight walk
  // toward it at the maximum speed; either ends a stop.
  void updateDestination(Ogre::Vector3 destination, bool adjustVelocity);
  void setMaxSpeed(float speed);
  float getMaxSpeed() const { return maxSpeed; }
  void setAgentRadius(float radius);
  void setAgentHeight(float height);
  void setVelocity(const Ogre::Vector3& velocity);
  // The agent's velocity, zero without agent.
  Ogre::Vector3 getVelocity() const;
  bool isPaused() const { return paused; }
  // Within four radii of the destination, horizontally.
  bool destinationReached() const;

  Listener* getListener() const { return listener; }
  void setListener(Listener* l) { listener = l; }
  int getAgentID() const { return agentID; }
  const dtCrowdAgent* getAgent() const { return agent; }
  // The agent's position, or the node's without agent.
  Ogre::Vector3 getPosition() const;
  Ogre::Vector3 getDestination() const { return destination; }
  bool isMoving() const { return moving; }
  float getAgentRadius() const { return radius; }
  float getAgentHeight() const { return height; }
  OgreDetourCrowd* getDetourCrowd() const { return detourCrowd; }

 protected:
  // A new agent at `position` in place of the old one.
  void replaceAgent(const Ogre::Vector3& position);

  OgreDetourCrowd* detourCrowd;
  OgreDetourTileCache* tileCache = nullptr;
  Listener* listener = nullptr;
  int agentID = -1;
  const dtCrowdAgent* agent = nullptr;
  bool agentControlled = true;
  bool moving = false;
  bool paused = false;
  bool onLink = false;
  Ogre::Vector3 destination = Ogre::Vector3::ZERO;
  float radius;
  float height;
  float maxAcceleration = MAX_ACCELERATION;
  float maxSpeed = 1.0f;
  Ogre::Vector3 relativeLookingDirection = Ogre::Vector3::UNIT_Z;
};
