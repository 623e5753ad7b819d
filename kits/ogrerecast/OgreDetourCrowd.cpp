// The crowd of a navigation mesh (see OgreDetourCrowd.h).
#include "OgreDetourCrowd.h"

#include <DetourCommon.h>

#include <stdexcept>

// Wraps a Detour crowd and hands out its agents by id. The methods that take an id check it with
// valid first, so a negative or removed id does nothing or returns false or null. Positions and
// velocities are converted to float arrays on the way in, and agentParams builds the settings for
// both new and changed agents. Requests take effect in the agents' movement at the next
// updateTick.
OgreDetourCrowd::OgreDetourCrowd(OgreRecast* recast) : recast(recast), crowd(dtAllocCrowd()) {
  if (!crowd || !recast->getNavMesh() || !crowd->init(MAX_AGENTS, MAX_AGENT_RADIUS, recast->getNavMesh())) {
    // The destructor does not run when a constructor throws, so the crowd is freed here;
    // dtFreeCrowd accepts null.
    dtFreeCrowd(crowd);
    throw std::runtime_error("OgreDetourCrowd: could not make a crowd on this navigation mesh");
  }
  // The agents walk where the builder's own queries find their way: walkable polygons and links.
  *crowd->getEditableFilter(0) = recast->getFilter();
}

OgreDetourCrowd::~OgreDetourCrowd() { dtFreeCrowd(crowd); }

// The range test comes first because getAgent indexes by id; a removed agent's slot remains but is
// no longer active.
bool OgreDetourCrowd::valid(int id) const { return id >= 0 && id < crowd->getAgentCount() && crowd->getAgent(id)->active; }

dtCrowdAgentParams OgreDetourCrowd::agentParams(float radius, float height, float maxAcceleration, float maxSpeed) const {
  dtCrowdAgentParams params{};
  params.radius = radius;
  params.height = height;
  params.maxAcceleration = maxAcceleration;
  params.maxSpeed = maxSpeed;
  // Both ranges grow with the radius, so a changed radius changes them too.
  params.collisionQueryRange = radius * COLLISION_QUERY_RADII;
  params.pathOptimizationRange = radius * PATH_OPTIMIZATION_RADII;
  params.separationWeight = 2.0f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.obstacleAvoidanceType = 0;
  // Filter 0 is the one the constructor fills and requestMoveTarget searches with.
  params.queryFilterType = 0;
  return params;
}

int OgreDetourCrowd::addAgent(Ogre::Vector3 position, float radius, float height, float maxAcceleration, float maxSpeed) {
  float point[3];
  OgreRecast::OgreVect3ToFloatA(position, point);
  const dtCrowdAgentParams params = agentParams(radius, height, maxAcceleration, maxSpeed);
  const int id = crowd->addAgent(point, &params);
  // A full crowd is logged once in its lifetime, however many adds fail; the caller sees the
  // negative id each time.
  if (id < 0 && !fullLogged) {
    fullLogged = true;
    OgreRecastLog::Line("OgreDetourCrowd: crowd full, character not added");
  }
  return id;
}

void OgreDetourCrowd::removeAgent(int id) {
  // Slots are reused, so an id kept after its removal may later name another agent.
  if (valid(id)) crowd->removeAgent(id);
}

const dtCrowdAgent* OgreDetourCrowd::getAgent(int id) const { return valid(id) ? crowd->getAgent(id) : nullptr; }

void OgreDetourCrowd::updateAgentParameters(int id, float radius, float height, float maxAcceleration, float maxSpeed) {
  if (!valid(id)) return;
  const dtCrowdAgentParams params = agentParams(radius, height, maxAcceleration, maxSpeed);
  crowd->updateAgentParameters(id, &params);
}

// A zero or negative dt skips the tick and leaves the agents as they are.
void OgreDetourCrowd::updateTick(float dt) {
  // The tile cache may have cut obstacles into the mesh since the last tick; the crowd's paths
  // find the changed tiles by themselves.
  if (dt > 0) crowd->update(dt, nullptr);
}

bool OgreDetourCrowd::requestMoveTarget(int id, Ogre::Vector3& position) {
  if (!valid(id)) return false;
  float point[3], nearest[3];
  OgreRecast::OgreVect3ToFloatA(position, point);
  dtPolyRef ref = 0;
  const dtNavMeshQuery* query = crowd->getNavMeshQuery();
  // The search can succeed and still find no polygon near the point, leaving ref at 0, so both are
  // tested.
  if (dtStatusFailed(query->findNearestPoly(point, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest)) ||
      !ref) {
    return false;
  }
  if (!crowd->requestMoveTarget(id, ref, nearest)) return false;
  // Written only once the request is accepted; on failure the caller's position is unchanged.
  position = OgreRecast::FloatAToOgreVect3(nearest);
  return true;
}

bool OgreDetourCrowd::requestMoveVelocity(int id, const Ogre::Vector3& velocity) {
  if (!valid(id)) return false;
  float v[3];
  OgreRecast::OgreVect3ToFloatA(velocity, v);
  return crowd->requestMoveVelocity(id, v);
}

void OgreDetourCrowd::halt(int id) {
  if (!valid(id)) return;
  const float zero[3] = {0, 0, 0};
  // The zero velocity request replaces the agent's target, so it does not walk on at the next
  // tick.
  crowd->requestMoveVelocity(id, zero);
  dtCrowdAgent* agent = crowd->getEditableAgent(id);
  // Without this the agent would brake over several ticks, and a caller reading vel would still
  // see it moving.
  dtVset(agent->vel, 0, 0, 0);
  dtVset(agent->dvel, 0, 0, 0);
  dtVset(agent->nvel, 0, 0, 0);
}

int OgreDetourCrowd::getAgentCount() const {
  int count = 0;
  // Detour's own count is the number of slots, used or not, so the active ones are counted here.
  for (int i = 0; i < crowd->getAgentCount(); i++) count += crowd->getAgent(i)->active ? 1 : 0;
  return count;
}
