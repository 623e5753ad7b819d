// One Assimp node made a live engine object (KQ7::ALNode): an entity for a node with meshes, a
// light for a node a light of the model names, a plain node otherwise, nothing for bones. The
// imported scene's node walk makes one per visited node, loads it once and drops it.
#pragma once

#include "KQ7Prerequisites.h"

#include <assimp/vector3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ALConverterNodeAnim.h"

struct aiCamera;
struct aiLight;
struct aiNode;

namespace tinyxml2 {
class XMLElement;
}

namespace KQ7 {

class ALScene;
class SEntity;
class SLight;
class SNode;

class ALNode {
 public:
  ALNode(aiNode* node, SNode* parentNode, ALScene* scene, std::vector<aiCamera*> cameras,
         std::vector<aiLight*> lights);
  // For a conversion: the node's element goes into `parentElement`.
  ALNode(aiNode* node, SNode* parentNode, ALScene* scene, std::vector<aiCamera*> cameras,
         std::vector<aiLight*> lights, tinyxml2::XMLElement* parentElement);

  // The node's object, attached to the parent with the node's local transformation and given the
  // animations aimed at the node; null for a bone, or when the node's mesh could not be made (its
  // subtree is then left out).
  SNode* load();

  // The node's element with its transformation, its animations and its entity, light or camera,
  // appended to the parent element; null for a bone without meshes below it.
  tinyxml2::XMLElement* convert(const std::filesystem::path& outputDirectory);
  void convertMesh(const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* element);
  // The node's name in the document: a name holding the model's folder becomes its file stem.
  std::string exportName() const;

  bool isMesh(const aiNode* node) const;
  bool isLight(const aiNode* node) const;
  bool isCamera(const aiNode* node) const;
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
  const aiCamera* findCamera(const aiNode* node) const;
  void writeLight(tinyxml2::XMLElement* element, const aiLight* light, const std::string& name);
  void writeCamera(tinyxml2::XMLElement* element, const aiCamera* camera, const std::string& name);
  // The shortest turn from -Z to `direction`; none for a zero direction.
  static Ogre::Quaternion turnTowards(const aiVector3D& direction);
  // The turn from the light's own axis (-Z) to its direction in node space.
  static Ogre::Quaternion lightTurn(const aiLight* light);
  // One converter per channel of every animation of the model that names this node.
  void collectNodeAnims();

  aiNode* mNode;
  ALScene* mScene;
  SNode* mParentNode;
  std::vector<aiCamera*> mCameras;
  std::vector<aiLight*> mLights;
  tinyxml2::XMLElement* mParentElement = nullptr;
  std::vector<ALConverterNodeAnim> mNodeAnims;
};

}  // namespace KQ7
