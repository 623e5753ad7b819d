// The up-vector joint (a six-degree constraint to the fixed world, free about the pin only) and
// the pose to matrix conversions.
#include "ogrenewt_tools.h"

#include <OgreMatrix3.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "ogrenewt_body.h"
#include "ogrenewt_world.h"

namespace OgreNewt {

namespace {

// A frame whose X axis is the pin, in the coordinates of `basis`.
btTransform pinFrame(const btMatrix3x3& basis, const btVector3& pin, const btVector3& origin) {
  // The transpose of a rotation is its inverse, so this turns the world pin into the basis's own
  // coordinates.
  const btVector3 x = basis.transpose() * pin;
  btVector3 y, z;
  // btPlaneSpace1 needs a unit vector and completes it to a right-handed set, whose vectors become
  // the matrix's columns.
  btPlaneSpace1(x, y, z);
  return btTransform(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()), origin);
}

}  // namespace

UpVector::UpVector(const Body* body, const Ogre::Vector3& pin) : body(body) {
  if (!body || !body->getWorld() || pin.isZeroLength()) return;
  const btVector3 axis = btVector3(pin.x, pin.y, pin.z).normalized();
  btRigidBody* rigid = body->rigid();
  const btTransform& pose = rigid->getWorldTransform();
  // Both frames have the pin as X. Their Y and Z may differ by a turn about it, which does no harm
  // as that axis is free.
  auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
      *rigid, btTypedConstraint::getFixedBody(), pinFrame(pose.getBasis(), axis, btVector3(0, 0, 0)),
      pinFrame(btMatrix3x3::getIdentity(), axis, pose.getOrigin()));
  // A lower limit above the upper one frees an axis: all three translations and the turn about X.
  // The equal zeros on angular Y and Z lock the tilt.
  joint->setLinearLowerLimit(btVector3(1, 1, 1));
  joint->setLinearUpperLimit(btVector3(-1, -1, -1));
  joint->setAngularLowerLimit(btVector3(1, 0, 0));
  joint->setAngularUpperLimit(btVector3(-1, 0, 0));
  body->getWorld()->bullet()->addConstraint(joint.get(), true);
  constraint = std::move(joint);
}

UpVector::~UpVector() {
  // The world holds only a raw pointer, so the constraint must leave it before being destroyed.
  // Testing constraint first also covers a null body.
  if (constraint && body->getWorld()) body->getWorld()->bullet()->removeConstraint(constraint.get());
}

namespace Converters {

void QuatPosToMatrix(const Ogre::Quaternion& orientation, const Ogre::Vector3& position, float* matrix) {
  Ogre::Matrix3 rotation;
  orientation.ToRotationMatrix(rotation);
  for (int row = 0; row < 3; row++) {
    // Each rotation column fills four consecutive floats: a quarter turn about Z sends X to Y, so
    // the matrix begins 0, 1, 0, 0.
    for (int column = 0; column < 3; column++) matrix[row * 4 + column] = rotation[column][row];
    matrix[row * 4 + 3] = 0;
  }
  matrix[12] = position.x;
  matrix[13] = position.y;
  matrix[14] = position.z;
  matrix[15] = 1;
}

// Elements 3, 7, 11 and 15 are ignored, and the rotation part must be free of scale for the
// quaternion to be right.
void MatrixToQuatPos(const float* matrix, Ogre::Quaternion& orientation, Ogre::Vector3& position) {
  Ogre::Matrix3 rotation;
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) rotation[column][row] = matrix[row * 4 + column];
  orientation.FromRotationMatrix(rotation);
  position = Ogre::Vector3(matrix[12], matrix[13], matrix[14]);
}

}  // namespace Converters
}  // namespace OgreNewt
