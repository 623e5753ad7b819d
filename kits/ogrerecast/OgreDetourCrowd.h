// OgreDetourCrowd: the crowd of a navigation mesh, a dtCrowd of at most 256 agents that steer along
// their paths and around each other. The kit's characters add their agents to it; the crowd
// manager ticks it once a frame.
#pragma once

#include <DetourCrowd.h>
#include <OgreVector.h>

#include "OgreRecast.h"

class OgreDetourCrowd {
 public:
  static const int MAX_AGENTS = 256;
  // The radius the crowd's neighbour grid and placement are sized for; a larger agent is still
  // added, its neighbours then sought within this radius.
  static constexpr float MAX_AGENT_RADIUS = 2.0f;
  // Agents look this many radii around them for neighbours, and optimise their paths this far.
  static constexpr float COLLISION_QUERY_RADII = 12.0f;
  static constexpr float PATH_OPTIMIZATION_RADII = 30.0f;

  // The builder's navigation mesh must exist for as long as the crowd does.
  explicit OgreDetourCrowd(OgreRecast* recast);
  ~OgreDetourCrowd();
  OgreDetourCrowd(const OgreDetourCrowd&) = delete;
  OgreDetourCrowd& operator=(const OgreDetourCrowd&) = delete;

  // An agent at the mesh point nearest to `position`; its identifier, or -1 when the crowd is
  // full (logged once per crowd).
  int addAgent(Ogre::Vector3 position, float radius, float height, float maxAcceleration, float maxSpeed);
  void removeAgent(int id);
  // The agent of that identifier, null for none.
  const dtCrowdAgent* getAgent(int id) const;
  // The agent's parameters with a new radius, height or speed.
  void updateAgentParameters(int id, float radius, float height, float maxAcceleration, float maxSpeed);

  // Steers every agent by dt seconds.
  void updateTick(float dt);

  // Asks the agent for a path to the mesh point nearest to `position`, which it gives back; false,
  // nothing asked, when the mesh has no point there.
  bool requestMoveTarget(int id, Ogre::Vector3& position);
  bool requestMoveVelocity(int id, const Ogre::Vector3& velocity);
  // Stops the agent at once where it stands: no target, no velocity left.
  void halt(int id);

  int getAgentCount() const;
  OgreRecast* getRecast() const { return recast; }
  dtCrowd* getCrowd() const { return crowd; }

 private:
  dtCrowdAgentParams agentParams(float radius, float height, float maxAcceleration, float maxSpeed) const;
  bool valid(int id) const;

  OgreRecast* recast;
  dtCrowd* crowd;
  bool fullLogged = false;
};
