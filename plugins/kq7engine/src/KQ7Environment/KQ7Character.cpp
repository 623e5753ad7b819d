// The live crowd character of a node (see KQ7Character.h).
#include "KQ7Character.h"

#include <cmath>
#include <cstdlib>

#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// The speed an arrived automatic character may stop at and still pick its next target.
const float ARRIVED_SPEED = 0.15f;

}  // namespace

SCharacter::SCharacter(SNode* node, OgreDetourCrowd* crowd, float radius, float height, Ogre::Vector3 position)
    : Character(crowd, radius, height, position), node(node) {}

Ogre::Vector3 SCharacter::getNodePosition() const { return node->GetGlobalPosition(); }

// The relative direction is in the node's own axes, and the node's global orientation turns it
// into the world's.
Ogre::Vector3 SCharacter::getLookingDirection() const {
  return node->GetGlobalOrientation() * getRelativeLookingDirection();
}

void SCharacter::showNode() { node->SetVisible(true, true); }

void SCharacter::hideNode() { node->SetVisible(false, true); }

// Movement goes through physics only when the world exists, is enabled and the node has a body
// with mass. HasBody must come before GetBody is used.
bool SCharacter::throughBody() const {
  const SPhysicWorld* world = node->GetParentScene()->GetPhysicsWorld();
  return world && world->GetPhysicWorldEnable() && node->HasBody() && node->GetBody()->GetMass() > 0;
}

void SCharacter::updateNodePosition(Ogre::Vector3 position) {
  if (throughBody()) {
    node->GetBody()->MoveToPosition(position, BODY_MOVE_SPEED);
  } else {
    node->SetGlobalPosition(position, true, false, false);
  }
}

// The node's body follows; the navigation manager is not told, the move being its own.
void SCharacter::setNodePosition(Ogre::Vector3 position) { node->SetGlobalPosition(position, true, false, false); }

void SCharacter::rotateNode(Ogre::Quaternion rotation) {
  const Ogre::Quaternion current = node->GetGlobalOrientation();
  // Goes only the fraction BODY_TURN_SPEED of the way in one call, by the shorter arc. The
  // rotation is multiplied on the right, so it is relative to the node's current orientation.
  const Ogre::Quaternion turned = Ogre::Quaternion::nlerp(BODY_TURN_SPEED, current, current * rotation, true);
  if (throughBody()) {
    node->GetBody()->RotateToOrientation(turned, BODY_TURN_SPEED);
  } else {
    node->SetGlobalOrientation(turned, true, false, false);
  }
}

void SCharacter::wander() {
  OgreRecast* builder = detourCrowd->getRecast();
  setPosition(builder->getRandomNavMeshPoint());
  updateDestination(builder->getRandomNavMeshPoint(), false);
}

void SCharacter::SetPositionAuto(bool on) {
  // Without this test, switching on twice would throw the character to another random place.
  if (on == automatic) return;
  automatic = on;
  if (on && detourCrowd) wander();
}

void SCharacter::SetRandomSpeedRange(float minimum, float maximum) {
  randomSpeedMin = minimum;
  randomSpeedMax = maximum;
  // An automatic character takes a speed from the new range at once. Otherwise the range is only
  // stored.
  if (automatic) setMaxSpeed(GetRandomSpeed());
}

float SCharacter::GetRandomSpeed() const {
  if (randomSpeedMin == randomSpeedMax) return randomSpeedMax;
  // Dividing by 2^31 keeps r below 1 even for a RAND_MAX of 2^31 - 1. With a range of 1 to 3, r =
  // 0.5 gives 2.
  const double r = std::rand() / 2147483648.0;
  const float speed = static_cast<float>(randomSpeedMin + (randomSpeedMax - randomSpeedMin) * r);
  // A draw just below 1 rounds up to the maximum in floats; the range stays open there.
  if (randomSpeedMin < randomSpeedMax && speed >= randomSpeedMax) return std::nextafter(randomSpeedMax, randomSpeedMin);
  return speed;
}

void SCharacter::MoveTo(Ogre::Vector3 position) {
  if (!agentControlled || agentID < 0) return;
  Ogre::Vector3 placed;
  // With no navigable point near the position, the character stays where it is.
  if (!detourCrowd->getRecast()->findNearestPointOnNavmesh(position, placed)) return;
  replaceAgent(placed);
  // Sets the earlier destination again after the agent is replaced. A zero vector counts as no
  // destination.
  if (destination != Ogre::Vector3::ZERO) updateDestination(destination, false);
}

void SCharacter::AutoPoseUpdate() {
  const float speed = getVelocity().length();
  if (!agent || !automatic || isPaused() || !destinationReached() || speed > ARRIVED_SPEED) return;
  // The listener hears of the arrival before the next target is set.
  if (listener && moving) listener->targetReached(this);
  setMaxSpeed(GetRandomSpeed());
  updateDestination(detourCrowd->getRecast()->getRandomNavMeshPoint(), false);
}

}  // namespace KQ7
