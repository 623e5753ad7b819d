// One agent of a detour crowd and what follows it (see Character.h).
#include "Character.h"

#include <cmath>

// Binds one crowd agent to a node: requests go to the crowd by agentID, and update reads the
// agent's position and velocity back through the agent pointer, moves the node and reports changes
// to the listener. The crowd has to be ticked before update, or the node shows the previous tick.
// The flags moving, paused and onLink carry the state between updates, so that each start, stop or
// link is reported once. A zero destination means that none was given.
Character::Character(OgreDetourCrowd* crowd, float radius, float height, Ogre::Vector3 position)
    : detourCrowd(crowd), radius(radius), height(height) {
  if (!detourCrowd) return;
  // A full crowd gives a negative id, for which getAgent returns null; the methods here then test
  // agent or pass on an id that the crowd ignores.
  agentID = detourCrowd->addAgent(position, radius, height, maxAcceleration, maxSpeed);
  agent = detourCrowd->getAgent(agentID);
}

Character::~Character() {
  // The crowd must still exist at this point, so characters are deleted before the manager that
  // owns it.
  if (detourCrowd) detourCrowd->removeAgent(agentID);
}

void Character::update(float dt) {
  // The node moves first, so a listener called further down finds it at its new place.
  updatePosition(dt);
  if (!agent) return;
  // Detour carries an agent along a link itself, its velocity zero meanwhile: the walk goes on.
  const bool link = agent->state == DT_CROWDAGENT_STATE_OFFMESH;
  // True only in the first update on a link, so offMesh is reported once per crossing.
  const bool entered = link && !onLink;
  onLink = link;
  if (entered && listener) listener->offMesh(this);
  if (link) return;
  const float speed = getVelocity().length();
  // After stop, no start is reported until resume, setVelocity or updateDestination clears paused.
  if (!moving && !paused && speed > MOVING_SPEED) {
    moving = true;
    if (listener) listener->characterMoving(this);
  } else if (moving && speed <= MOVING_SPEED) {
    // Cleared before the listener is called: a listener that calls stop from there gets no second
    // report.
    moving = false;
    if (listener) {
      listener->characterStopped(this);
      if (destinationReached()) listener->targetReached(this);
    }
  }
}

void Character::moveForward() {
  Ogre::Vector3 ahead = getLookingDirection();
  ahead.y = 0;
  if (ahead.squaredLength() > 0) ahead.normalise();
  setVelocity(ahead * maxSpeed);
}

void Character::stop() {
  paused = true;
  if (detourCrowd) detourCrowd->halt(agentID);
  if (!moving) return;
  // With moving already cleared, the next update does not report this stop again, nor does it
  // report an arrival.
  moving = false;
  if (listener) listener->characterStopped(this);
}

// A character that was never given a destination has none to go back to.
void Character::resume() {
  paused = false;
  if (destination != Ogre::Vector3::ZERO) updateDestination(destination, false);
}

void Character::randomizeAnimationPosition() {}

void Character::updatePosition(float) {
  if (!agentControlled || !agent) return;
  updateNodePosition(OgreRecast::FloatAToOgreVect3(agent->npos));
  Ogre::Vector3 walking = getVelocity();
  walking.y = 0;
  // Below this speed the direction is too uncertain to turn to. The limit lies above MOVING_SPEED,
  // so at 0.07 a character moves but keeps its facing.
  if (walking.length() <= TURNING_SPEED) return;
  Ogre::Vector3 looking = getLookingDirection();
  looking.y = 0;
  // Turned about the vertical only, and the long way round a reversal is still about it.
  if (looking.squaredLength() > 0) rotateNode(looking.getRotationTo(walking, Ogre::Vector3::UNIT_Y));
}

void Character::clipToTerrainHeight() {
  if (!detourCrowd) return;
  const Ogre::Vector3 position = getNodePosition();
  Ogre::Vector3 ground;
  // Only the height is taken from the mesh point; x and z stay, and without a point the node is
  // left alone.
  if (detourCrowd->getRecast()->findNearestPointOnNavmesh(position, ground)) {
    setNodePosition(Ogre::Vector3(position.x, ground.y, position.z));
  }
}

void Character::replaceAgent(const Ogre::Vector3& position) {
  // Removing first frees a slot, so the new agent fits even into a full crowd. The caller has
  // checked that there is a crowd.
  detourCrowd->removeAgent(agentID);
  agentID = detourCrowd->addAgent(position, radius, height, maxAcceleration, maxSpeed);
  agent = detourCrowd->getAgent(agentID);
  onLink = false;
}

void Character::setPosition(Ogre::Vector3 position) {
  Ogre::Vector3 placed;
  if (!detourCrowd || !detourCrowd->getRecast()->findNearestPointOnNavmesh(position, placed)) return;
  replaceAgent(placed);
  setNodePosition(placed);
  // The new agent knows no target, so the walk has to be requested again; a paused character stays
  // where it was put.
  if (destination != Ogre::Vector3::ZERO && !paused) updateDestination(destination, false);
}

void Character::updateDestination(Ogre::Vector3 target, bool adjustVelocity) {
  paused = false;
  // Kept even if there is no agent or the request below fails, so resume and setPosition can try
  // it again.
  destination = target;
  if (!agent) return;
  if (adjustVelocity) {
    Ogre::Vector3 toward = target - getPosition();
    if (toward.squaredLength() > 0) toward.normalise();
    detourCrowd->requestMoveVelocity(agentID, toward * maxSpeed);
  } else if (detourCrowd->requestMoveTarget(agentID, target)) {
    destination = target;
  }
}

void Character::setMaxSpeed(float speed) {
  maxSpeed = speed;
  // The crowd rebuilds the whole parameter set, so the unchanged values go along too.
  if (detourCrowd) detourCrowd->updateAgentParameters(agentID, radius, height, maxAcceleration, maxSpeed);
}

void Character::setAgentRadius(float r) {
  radius = r;
  if (detourCrowd) detourCrowd->updateAgentParameters(agentID, radius, height, maxAcceleration, maxSpeed);
}

void Character::setAgentHeight(float h) {
  height = h;
  if (detourCrowd) detourCrowd->updateAgentParameters(agentID, radius, height, maxAcceleration, maxSpeed);
}

// A velocity of its own sets the agent going again.
void Character::setVelocity(const Ogre::Vector3& velocity) {
  paused = false;
  if (detourCrowd) detourCrowd->requestMoveVelocity(agentID, velocity);
}

Ogre::Vector3 Character::getVelocity() const {
  return agent ? OgreRecast::FloatAToOgreVect3(agent->vel) : Ogre::Vector3::ZERO;
}

Ogre::Vector3 Character::getPosition() const {
  return agent ? OgreRecast::FloatAToOgreVect3(agent->npos) : getNodePosition();
}

bool Character::destinationReached() const {
  const Ogre::Vector3 position = getPosition();
  const float dx = position.x - destination.x, dz = position.z - destination.z;
  // With a radius of 0.4 the limit is 1.6, so an agent off by 1 in x and 1 in z (1.41) has
  // arrived.
  return std::sqrt(dx * dx + dz * dz) < REACHED_RADII * radius;
}
