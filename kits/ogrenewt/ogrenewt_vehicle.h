// The kit's raycast vehicle on Bullet's: a chassis body on up to 16 tyres, each a ray along the
// chassis's -Y that moves a node. The engine's vehicle joint owns one.
#pragma once

#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <vector>

#include "ogrenewt_joint.h"

namespace Ogre {
class Node;
}

namespace OgreNewt {

namespace detail {
class KitRaycastVehicle;
class TyreRaycaster;
}  // namespace detail

// The chassis frame is forward +X, up +Y, axle +Z. Springs are in N/m and dampers in N·s/m, the
// suspension length is the rest length; a driving torque T pushes each drive tyre with T / radius
// and a brake b holds each tyre with at most b / radius. Tyres have no inertia: their mass is kept
// and has no effect.
class Vehicle : public Joint {
 public:
  static constexpr int MAX_TIRES = 16;

  explicit Vehicle(const Body* chassis);
  ~Vehicle() override;

  // The tyre hangs from where the node stands now; the node then follows the tyre after each
  // update. A seventeenth tyre is ignored.
  void AddSingleSuspensionTire(Ogre::Node* node, float mass, float radius, float width, float friction,
                               float suspensionLength, float spring, float damper, bool steer, bool drive);
  // Forgets the node's tyre, before the node goes; false when the node holds none of this vehicle's.
  bool removeTire(const Ogre::Node* node);
  int getTireCount() const { return static_cast<int>(tyres.size()); }
  // The chassis's speed along its +X in km/h, negative in reverse.
  float getSpeed() const;
  void setSteerAngle(Ogre::Radian angle);
  // A torque carried in the angle type.
  void setDrivingTorque(Ogre::Radian torque);
  void setBrake(float brake);
  // True when no tyre touches the ground (and without tyres).
  bool getVehicleOnAir() const;
  // True when the tyre's ray finds no ground within its suspension and radius, and for a node
  // that holds no tyre.
  bool getTireOnAir(const Ogre::Node* node) const;
  // Radians per second, positive rolling forward; 0 for a node that holds no tyre.
  float getTireAngularVelocity(const Ogre::Node* node) const;

  void beforeStep(float timestep) override;
  void afterUpdate() override;

 private:
  struct Tyre {
    Ogre::Node* node;
    float mass, radius, width;
    bool steer, drive;
    float spring, damper;
    // The node's orientation in the chassis frame when it was added.
    Ogre::Quaternion mount;
    float omega = 0;
  };
  int find(const Ogre::Node* node) const;
  friend class detail::KitRaycastVehicle;

  std::unique_ptr<detail::TyreRaycaster> raycaster;
  std::unique_ptr<detail::KitRaycastVehicle> vehicle;
  std::vector<Tyre> tyres;
  float steerAngle = 0, torque = 0, brake = 0;
};

}  // namespace OgreNewt
