// The up-vector joint that keeps a body's axis upright, and the conversion of a pose to Newton's
// matrix layout. The engine's node bodies use both.
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>

class btTypedConstraint;

namespace OgreNewt {

class Body;

// Keeps the body's axis along `pin` (given in world coordinates): the body may turn about it only.
class UpVector {
 public:
  UpVector(const Body* body, const Ogre::Vector3& pin);
  virtual ~UpVector();
  UpVector(const UpVector&) = delete;
  UpVector& operator=(const UpVector&) = delete;

 private:
  const Body* body;
  std::unique_ptr<btTypedConstraint> constraint;
};

namespace Converters {
// Sixteen floats: the rows are the rotated X, Y and Z axes then the position with a 1.
void QuatPosToMatrix(const Ogre::Quaternion& orientation, const Ogre::Vector3& position, float* matrix);
void MatrixToQuatPos(const float* matrix, Ogre::Quaternion& orientation, Ogre::Vector3& position);
}  // namespace Converters

}  // namespace OgreNewt
