// A joint between a son body and a parent body or the world (KQ7::SPhysicContraint), the base of
// the joint kinds: the bodies, the scene and the kit joint. The scene's physics world owns joints;
// the script object's binder and destroy callback reach them through this base.
#pragma once

#include <memory>

namespace OgreNewt {
class Body;
class Joint;
}  // namespace OgreNewt

namespace KQ7 {

class SScene;
class SBody;

class SPhysicContraint {
 public:
  enum PhysicContraintType { BALLANDSOCKET = 1, HINGE = 2, SLIDER = 3, VEHICLE = 4 };

  explicit SPhysicContraint(PhysicContraintType type) : type(type) {}
  SPhysicContraint(SScene* scene, SBody* son, SBody* parent, PhysicContraintType type)
      : scene(scene), parent(parent), son(son), type(type) {}
  virtual ~SPhysicContraint();
  SPhysicContraint(const SPhysicContraint&) = delete;
  SPhysicContraint& operator=(const SPhysicContraint&) = delete;

  virtual void SetParentBody(SBody* body) = 0;
  virtual void SetSonBody(SBody* body) = 0;
  // A body that builds its kit body again lets go of its joints' kit joints first and has them
  // built again after (the rebuild's defaults apply).
  void ReleaseKitJoint() { DropKitJoint(); }
  void RebuildKitJoint() { SetSonBody(son); }
  SScene* GetParentScene() const { return scene; }
  SBody* GetParentBody() const { return parent; }
  SBody* GetSonBody() const { return son; }
  PhysicContraintType GetType() const { return type; }

  // Kept by the kit joint only: a rebuilt joint starts from the kit's defaults again.
  void SetCollisionState(bool state);
  bool GetCollisionState() const;
  void SetStiffness(float stiffness);
  float GetStiffness() const;

 protected:
  // Deletes the kit joint once no physics update is running.
  void DropKitJoint();
  OgreNewt::Body* SonKitBody() const;
  OgreNewt::Body* ParentKitBody() const;
  template <typename Kind>
  Kind* Kit() const {
    return static_cast<Kind*>(joint.get());
  }

  SScene* scene = nullptr;
  SBody* parent = nullptr;
  SBody* son = nullptr;
  std::unique_ptr<OgreNewt::Joint> joint;

 private:
  PhysicContraintType type;
};

}  // namespace KQ7
