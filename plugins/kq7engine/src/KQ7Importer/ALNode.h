// One Assimp node made a live engine object (KQ7::ALNode): an entity for a node with meshes, a
// light for a node a light of the model names, a plain node otherwise, nothing for bones. The
// imported scene's node walk makes one per visited node, loads it once and drops it.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>
#include <vector>

struct aiCamera;
struct aiLight;
struct aiNode;

namespace KQ7 {

class ALScene;
class SEntity;
class SLight;
class SNode;

class ALNode {
 public:
  ALNode(aiNode* node, SNode* parentNode, ALScene* scene, std::vector<aiCamera*> cameras,
         std::vector<aiLight*> lights);

  // The node's object, attached to the parent with the node's local transformation; null for a
  // bone, or when the node's mesh could not be made (its subtree is then left out).
  SNode* load();

  bool isMesh(const aiNode* node) const;
  bool isLight(const aiNode* node) const;
  bool isBone(const aiNode* node) const;
  bool isSceneDependent(const aiNode* node) const;
  SEntity* loadMesh();
  SLight* makeLight(const aiNode* node);
  // The light's reach from its attenuation factors and the node's mean scale; 100 for a light
  // without falling off, and for factors that give no positive finite reach.
  float processRange(const aiLight* light) const;

  // IFC models append a 22-character identifier to element names: the name without it.
  static std::string withoutIfcIdentifier(std::string name);

 private:
  const aiLight* findLight(const aiNode* node) const;
  // The turn from the light's own axis (-Z) to its direction in node space.
  static Ogre::Quaternion lightTurn(const aiLight* light);

  aiNode* mNode;
  ALScene* mScene;
  SNode* mParentNode;
  std::vector<aiCamera*> mCameras;
  std::vector<aiLight*> mLights;
};

}  // namespace KQ7
