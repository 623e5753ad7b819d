// The scene node (KQ7::SNode): the base of every object placed in a scene and the plain node
// itself, over one OGRE scene node. The scene's factories make nodes and its delete family
// deletes them. Transforms, visibility and bounding boxes are in KQ7Node.cpp; the hierarchy, the
// node's animations and its body in KQ7NodeHierarchy.cpp; static geometry and the crowd role in
// KQ7NodeStatic.cpp; the body factories in KQ7NodeBodies.cpp.
#pragma once

#include "KQ7Prerequisites.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "KQ7DataZelm.h"
#include "KQ7RecastCrowdManager.h"

namespace KQ7 {

class SScene;
class SAnim;
class SBody;
class SBone;
class SShape;
class SNodeAnimation;

class SNode : public SData {
 public:
  enum NodeType {
    TYPE_NODE = 0,
    TYPE_ENTITY = 1,
    TYPE_CAMERA = 2,
    TYPE_LIGHT = 3,
    TYPE_SKELETON = 4,
    TYPE_BONE = 5,
    TYPE_PARTICLE = 6,
    TYPE_CUBE_MAP = 7,
    TYPE_REFLECTION_MAP = 8,
    TYPE_RENDER_TO_TEXTURE = 9,
    TYPE_LINE_ENTITY = 10,
    TYPE_VIRTUAL_POINTER = 11,
  };
  enum NodeTransformSpace { LOCAL_TS = 0, PARENT_TS = 1, WORLD_TS = 2 };
  using NodeMap = std::unordered_map<std::string, SNode*>;
  using AnimationMap = std::unordered_map<std::string, SAnim*>;

  SNode(SScene* scene, const std::string& name, bool isRoot);
  SNode(SScene* scene, const std::string& name, NodeType type);
  virtual ~SNode();

  virtual unsigned short GetNumChildren();
  virtual void SetCastShadows(bool castShadows);
  virtual bool GetCastShadows();
  virtual void SetRenderingDistance(float distance);
  virtual float GetRenderingDistance();
  virtual Ogre::Vector3 GetBoundingBoxSize(bool children);
  virtual Ogre::Vector3 GetBoundingBoxCenter(bool children);
  virtual Ogre::Vector3 GetWorldBoundingBoxSize(bool children);
  virtual Ogre::Vector3 GetWorldBoundingBoxCenter(bool children);
  virtual Ogre::Matrix4 GetTransformationMatrix();
  virtual Ogre::Vector3 GetPosition();
  virtual void SetPosition(Ogre::Vector3 position);
  virtual Ogre::Quaternion GetOrientation();
  virtual void SetOrientation(Ogre::Quaternion orientation);
  virtual void AddOrientation(Ogre::Quaternion orientation);
  virtual Ogre::Vector3 GetScale();
  virtual void SetScale(Ogre::Vector3 scale);
  virtual Ogre::Vector3 GetGlobalPosition();
  virtual void SetGlobalPosition(Ogre::Vector3 position, bool updateBody = true, bool updateObstacle = true,
                                 bool updateCharacter = true);
  virtual Ogre::Quaternion GetGlobalOrientation();
  virtual void SetGlobalOrientation(Ogre::Quaternion orientation, bool updateBody = true, bool updateObstacle = true,
                                    bool updateCharacter = true);
  virtual Ogre::Vector3 GetGlobalScale();
  virtual void SetGlobalScale(Ogre::Vector3 scale, bool updateBody = true);
  virtual void StoreInitialPRS();
  virtual void ResetToInitialPRS();
  virtual void ResetToInitialOrientation();
  virtual Ogre::Vector3 GetInitialPosition();
  virtual Ogre::Quaternion GetInitialOrientation();
  virtual Ogre::Vector3 GetInitialScale();
  virtual void Pitch(float radians, NodeTransformSpace space);
  virtual void Yaw(float radians, NodeTransformSpace space);
  virtual void Roll(float radians, NodeTransformSpace space);
  virtual void Rotate(Ogre::Vector3 axis, float radians, NodeTransformSpace space);
  virtual void Rotate(Ogre::Quaternion rotation);
  virtual void Translate(Ogre::Vector3 offset, NodeTransformSpace space);
  virtual void SetInheritOrientation(bool inherit);
  virtual bool GetInheritOrientation();
  virtual void ResetOrientation();

  SScene* GetParentScene() const { return scene; }
  NodeType GetNodeType() const { return nodeType; }
  Ogre::SceneNode* GetOgreSceneNodePointer() const { return ogreNode; }
  Ogre::MovableObject* GetMovableObjectPointer() const { return movableObject; }
  SNode* GetParentSceneNode() const { return parentNode; }
  void SetFlags(int value) { flags = value; }
  int GetFlags() const { return flags; }
  void SetSceneNodeMouseFlags(int value) { mouseFlags = value; }
  int GetSceneNodeMouseFlags() const { return mouseFlags; }
  void SetSceneNodeIsMouseForeground(bool value) { mouseForeground = value; }
  bool GetSceneNodeIsMouseForeground() const { return mouseForeground; }
  void SetSceneNodeIsMouseClick(bool value) { mouseClick = value; }
  bool GetSceneNodeIsMouseClick() const { return mouseClick; }
  void SetShowBoundingBox(bool show);
  bool GetShowBoundingBox() const;
  bool GetVisible() const { return visible; }
  bool IsDirty() const { return dirty; }
  SNode* GetAutoTrackingTarget() const { return autoTrackingTarget; }

  void SetVisible(bool visible, bool cascade);
  // True marks the node and its whole subtree; false clears the node's own flag only.
  void SetDirty(bool dirty);
  void SetAutoTracking(bool enable, SNode* target, Ogre::Vector3 localDirection, Ogre::Vector3 offset);
  Ogre::Vector3 GetDirection(bool derived, Ogre::Vector3 direction);
  void SetDirection(Ogre::Vector3 direction, NodeTransformSpace space, Ogre::Vector3 localDirection);
  void LookAt(Ogre::Vector3 target, NodeTransformSpace space, Ogre::Vector3 localDirection);
  Ogre::Vector3 GetPositionFromNode(SNode* other);
  Ogre::Quaternion GetOrientationFromNode(SNode* other);
  Ogre::Vector3 GetScaleFromNode(SNode* other);
  Ogre::Vector3 GetSonsBoundingBox();
  Ogre::Vector3 GetSonsWorldBoundingBox();
  void ResetToInitialPosition();
  void ResetToInitialScale();

  // Hierarchy.
  void AttachToParent(SNode* parent);
  void DetachFromParent();
  void DetachAllChildren();
  void AddChildNode(SNode* child);
  void RemoveChildNode(SNode* child);
  NodeMap GetChildrenNodes() const { return children; }

  // Animations of the node.
  void AddAnimation(SAnim* animation);
  SNodeAnimation* CreateNodeAnimation(const std::string& name, const float& length);
  SAnim* GetAnimation(const std::string& name) const;
  SAnim* GetAnimation(unsigned short index) const;
  AnimationMap GetAnimations() const { return animationsByName; }
  unsigned int GetNumAnimations() const { return static_cast<unsigned int>(animationsByName.size()); }
  void RemoveAnimation(const std::string& name);
  void RemoveAnimation(SAnim* animation);
  void DeleteAnimation(SAnim* animation);
  bool IsAnimated() const;

  // Body and crowd role.
  bool HasBody() const { return body != nullptr; }
  SBody* GetBody() const { return body; }
  void DeleteBody();
  void UpdateNodeBody(bool rescale);
  // Body factories (KQ7NodeBodies.cpp): null for a zero size, a mesh without triangle list, or a
  // node that has a body already (logged). The shape is named after the node.
  SBody* CreateBoxBody(Ogre::Vector3 size, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                       Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreateConeBody(float radius, float height, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreateEllipsoidBody(Ogre::Vector3 radii, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                             Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreateCapsuleBody(float radius, float height, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                           Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreateCylinderBody(float radius, float height, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                            Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreateChamferCylinderBody(float radius, float height, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                                   Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreatePyramidBody(Ogre::Vector3 size, Ogre::Vector3 offset = Ogre::Vector3::ZERO,
                           Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY);
  SBody* CreateConvexHullBody(float tolerance);
  SBody* CreateConcaveHullBody(float tolerance);
  SBody* CreateTreeBody(bool optimise);
  void UpdateNodeFromBody();
  // Bodies of the subtree back to their pose at creation.
  void ResetNode();
  SRecastCrowdManager::RecastCrowdType GetRecastCrowdType() const { return crowdType; }
  float GetRecastCrowdRadius() const { return crowdRadius; }
  float GetRecastCrowdHeight() const { return crowdHeight; }
  // Leaves the old role with the crowd manager and takes the new one; entity-only roles are only
  // recorded on other nodes. Without crowd manager the role is only recorded.
  void SetRecastCrowdType(SRecastCrowdManager::RecastCrowdType type);
  // Sizes below 0.1 are raised to 0.1; a character's size goes to the crowd manager at once.
  void SetRecastRadius(float radius);
  void SetRecastHeight(float height);
  void SetRecastCharacterDestination(Ogre::Vector3 destination, bool flag);
  // Tells the crowd manager the node moved: a character when `character` is set, else an obstacle
  // when `obstacle` is; nothing for other roles or without crowd manager.
  void UpdateRecastObject(bool obstacle, bool character);

  // Static geometry (KQ7NodeStatic.cpp): the subtree drawn as one OGRE static geometry named after
  // the node, its scene nodes out of the rendered graph; undone, they are put back and shown as
  // the node's last SetVisible said. Nothing below a node that already is static.
  void SetAsStaticGeometry(bool enable);
  bool GetAsStaticGeometry() const { return staticGeometry != nullptr; }
  Ogre::StaticGeometry* GetStaticGeometry() const { return staticGeometry; }
  void RestoreStaticGraph();

  // Clears the node's target and switches OGRE's tracking off; a node being deleted calls it on
  // the nodes that track it.
  void ForgetAutoTrackingTarget();

 protected:
  // The node kinds set the OGRE object they wrap, and body factories the body.
  void SetMovableObject(Ogre::MovableObject* object) { movableObject = object; }
  void SetBody(SBody* newBody) { body = newBody; }
  // The pose StoreInitialPRS keeps, for node kinds that store their own.
  void SetStoredInitialPRS(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                           const Ogre::Vector3& scale) {
    initialPosition = position;
    initialOrientation = orientation;
    initialScale = scale;
  }
  Ogre::Vector3 GetStoredInitialPosition() const { return initialPosition; }
  Ogre::Quaternion GetStoredInitialOrientation() const { return initialOrientation; }
  Ogre::Vector3 GetStoredInitialScale() const { return initialScale; }
  // The node's next animation index, used up.
  unsigned short TakeAnimationIndex() { return nextAnimationIndex++; }

 private:
  void build(bool isRoot);
  bool isSceneRoot() const;
  bool isLight() const { return nodeType == TYPE_LIGHT; }
  bool isCharacter() const;
  bool mayTakeBody();
  SBody* attachBody(SShape* shape);
  // Moves the node's body to the node (a bone's to its bone).
  void followWithBody(bool rescale);
  // Runs OGRE's update of the scene node when the node is dirty, and clears the flag.
  void bringUpToDate();
  void followMove(bool updateBody, bool updateObstacle, bool updateCharacter);
  // The bone this node hangs from, or null; and a change of the offset it hangs at.
  SBone* parentBone() const;
  void hangFromBone(SBone* bone, const std::function<void()>& setOffset);
  void detachFromParentNode();
  // The parent's frame for global setters; false when the node has no OGRE parent.
  bool parentFrame(Ogre::Vector3& position, Ogre::Quaternion& orientation, Ogre::Vector3& scale);

  SScene* scene;
  Ogre::SceneNode* ogreNode = nullptr;
  Ogre::MovableObject* movableObject = nullptr;
  SBody* body = nullptr;
  unsigned short nextAnimationIndex = 0;
  Ogre::Vector3 initialPosition = Ogre::Vector3::ZERO;
  Ogre::Quaternion initialOrientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 initialScale = Ogre::Vector3::UNIT_SCALE;
  NodeType nodeType;
  SNode* parentNode = nullptr;
  SNode* autoTrackingTarget = nullptr;
  // The nodes whose target this node is: a deletion lets them go without a walk over the scene.
  std::unordered_set<SNode*> trackers;
  Ogre::StaticGeometry* staticGeometry = nullptr;
  bool staticVisibility = true;
  AnimationMap animationsByName;
  std::unordered_map<unsigned short, SAnim*> animationsByIndex;
  int mouseFlags = 1;
  bool mouseForeground = false;
  bool mouseClick = true;
  NodeMap children;
  bool dirty = true;
  int flags = 0;
  bool visible = true;
  SRecastCrowdManager::RecastCrowdType crowdType = SRecastCrowdManager::RECAST_NONE;
  float crowdRadius = 0.25f;
  float crowdHeight = 2.0f;
};

}  // namespace KQ7
