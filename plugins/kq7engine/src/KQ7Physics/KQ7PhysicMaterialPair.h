// The pair of two physics materials (KQ7::SMaterialPair): the kit's contact values of their groups
// and the contact callback that leaves the world collision records for the scripts. The physics
// world creates and deletes them.
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>

#include "OgreNewt.h"

namespace KQ7 {

class SScene;
class SMaterialID;

class SMaterialPair : public OgreNewt::ContactCallback {
 public:
  SMaterialPair(SScene* scene, SMaterialID* first, SMaterialID* second);
  ~SMaterialPair() override;

  int getID1() const;
  int getID2() const;
  SMaterialID* GetFirstMaterial() const { return first; }
  SMaterialID* GetSecondMaterial() const { return second; }
  SScene* GetParentScene() const { return scene; }
  void SetContactCallbackActivated(const bool& on) { contactActivated = on; }
  bool GetContactCallbackActivated() const { return contactActivated; }
  void SetOverlapStartedCallbackActivated(const bool& on) { overlapStartedActivated = on; }
  bool GetOverlapStartedCallbackActivated() const { return overlapStartedActivated; }
  void SetOverlapEndedCallbackActivated(const bool& on) { overlapEndedActivated = on; }
  bool GetOverlapEndedCallbackActivated() const { return overlapEndedActivated; }

  void SetDefaultSurfaceThickness(const float& thickness);
  void SetDefaultElasticity(const float& elasticity);
  void SetDefaultSoftness(const float& softness);
  // A friction of 0 is given to the kit as 0.01.
  void SetDefaultFriction(const float& staticFriction, const float& kineticFriction);
  void SetDefaultCollidable(const bool& collidable);

  int onAABBOverlap(OgreNewt::Body* body0, OgreNewt::Body* body1, int threadIndex) override;
  void contactsProcess(OgreNewt::ContactJoint& joint, float timeStep, int threadIndex) override;

 private:
  const NewtonWorld* newtonWorld() const;

  std::unique_ptr<OgreNewt::MaterialPair> pair;
  SMaterialID* first;
  SMaterialID* second;
  SScene* scene;
  bool contactActivated = false;
  bool overlapStartedActivated = false;
  bool overlapEndedActivated = false;
};

}  // namespace KQ7
