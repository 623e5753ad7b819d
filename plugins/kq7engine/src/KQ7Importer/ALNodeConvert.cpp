// One Assimp node written as a dotScene node element (see ALNode.h): its export name, its
// transformation, and the entity, light or camera it holds. The scene's node walk calls convert.
#include "ALNode.h"

#include <assimp/scene.h>
#include <tinyxml2.h>

#include <cmath>
#include <utility>

#include "ALMesh.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7ConversionTools.h"

namespace KQ7 {

namespace {

// A bit of the loader's flags, tested by convert through ALScene::getFlags; without a loader those
// flags are 0 and no turn is added.
constexpr unsigned int ROTATE_X = 0x10;
constexpr float NARROWEST_FOV = 0.1f;
constexpr float DEFAULT_FOV = 0.785f;

// The number goes through formatFloatToString, unlike the light colours, which tinyxml2 formats
// itself.
void setF6(tinyxml2::XMLElement* element, const char* name, float value) {
  element->SetAttribute(name, ConversionTools::formatFloatToString(value).c_str());
}

void setColour(tinyxml2::XMLElement* element, const aiColor3D& colour) {
  element->SetAttribute("r", colour.r);
  element->SetAttribute("g", colour.g);
  element->SetAttribute("b", colour.b);
}

// The new element belongs to the node's document but hangs nowhere yet: the caller must insert it,
// and so chooses its place among the children.
tinyxml2::XMLElement* vectorElement(tinyxml2::XMLElement* node, const char* name, const aiVector3D& value) {
  tinyxml2::XMLElement* element = node->GetDocument()->NewElement(name);
  setF6(element, "x", value.x);
  setF6(element, "y", value.y);
  setF6(element, "z", value.z);
  return element;
}

// Assimp's ambient, area and undefined sources fall through to "directional" as well.
const char* lightType(aiLightSourceType type) {
  if (type == aiLightSource_POINT) return "point";
  if (type == aiLightSource_SPOT) return "spot";
  return "directional";
}

}  // namespace

// A delegating constructor can initialise no member itself, so the parent element is set in the
// body, once the other constructor is done.
ALNode::ALNode(aiNode* node, SNode* parentNode, ALScene* scene, std::vector<aiCamera*> cameras,
               std::vector<aiLight*> lights, tinyxml2::XMLElement* parentElement)
    : ALNode(node, parentNode, scene, std::move(cameras), std::move(lights)) {
  mParentElement = parentElement;
}

bool ALNode::isCamera(const aiNode* node) const { return findCamera(node) != nullptr; }

// Assimp ties a camera to its node by name alone. The first camera of that name wins, and the
// pointer stays the Assimp scene's property.
const aiCamera* ALNode::findCamera(const aiNode* node) const {
  for (const aiCamera* camera : mCameras)
    if (camera->mName == node->mName) return camera;
  return nullptr;
}

std::string ALNode::exportName() const {
  std::string name = mNode->mName.C_Str();
  const std::string folder = mScene->getRessourcePath();
  // An empty folder would be found in every name, and the stem would then cut "wheel.001" to
  // "wheel". With the folder "models", "models/car.obj" becomes "car".
  if (!folder.empty() && name.find(folder) != std::string::npos)
    name = std::filesystem::path(name).stem().generic_string();
  name = withoutIfcIdentifier(name);
  // Tested after the identifier is cut off, which can leave nothing of the name; the scene's name
  // then stands in and is cleaned like any other.
  if (name.empty()) name = mScene->getSceneName();
  return ALStringCleaner::cleanString(name, true, true, true, true);
}

void ALNode::convertMesh(const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* element) {
  ALMesh(mNode, mScene).convert(outputDirectory, element);
}

void ALNode::writeLight(tinyxml2::XMLElement* element, const aiLight* light, const std::string& name) {
  tinyxml2::XMLDocument* document = element->GetDocument();
  tinyxml2::XMLElement* object = document->NewElement("light");
  object->SetAttribute("name", name.c_str());
  object->SetAttribute("id", ALStringCleaner::curentUID().c_str());
  object->SetAttribute("type", lightType(light->mType));
  // Only point and spot lights get 0; whatever lightType writes as "directional" gets 1.
  object->SetAttribute("castShadows", light->mType == aiLightSource_POINT || light->mType == aiLightSource_SPOT ? 0 : 1);
  tinyxml2::XMLElement* diffuse = document->NewElement("colourDiffuse");
  setColour(diffuse, light->mColorDiffuse);
  tinyxml2::XMLElement* specular = document->NewElement("colourSpecular");
  setColour(specular, light->mColorSpecular);
  tinyxml2::XMLElement* attenuation = document->NewElement("lightAttenuation");
  setF6(attenuation, "range", processRange(light));
  setF6(attenuation, "constant", light->mAttenuationConstant);
  setF6(attenuation, "linear", light->mAttenuationLinear);
  setF6(attenuation, "quadratic", light->mAttenuationQuadratic);
  object->InsertEndChild(diffuse);
  object->InsertEndChild(specular);
  object->InsertEndChild(attenuation);
  if (light->mType == aiLightSource_SPOT) {
    tinyxml2::XMLElement* range = document->NewElement("lightRange");
    setF6(range, "inner", light->mAngleInnerCone);
    setF6(range, "outer", light->mAngleOuterCone);
    object->InsertEndChild(range);
  }
  element->InsertEndChild(object);
}

void ALNode::writeCamera(tinyxml2::XMLElement* element, const aiCamera* camera, const std::string& name) {
  tinyxml2::XMLDocument* document = element->GetDocument();
  tinyxml2::XMLElement* object = document->NewElement("camera");
  object->SetAttribute("name", name.c_str());
  object->SetAttribute("id", ALStringCleaner::curentUID().c_str());
  // Assimp leaves the aspect at 0 when the file gives none. The product is then 0, below 0.1, and
  // 0.785 is written; a product of exactly 0.1 is kept.
  const float fov = camera->mHorizontalFOV * camera->mAspect;
  setF6(object, "fov", fov < NARROWEST_FOV ? DEFAULT_FOV : fov);
  tinyxml2::XMLElement* clipping = document->NewElement("clipping");
  setF6(clipping, "near", camera->mClipPlaneNear);
  setF6(clipping, "far", camera->mClipPlaneFar);
  object->InsertEndChild(clipping);
  element->InsertEndChild(object);
}

tinyxml2::XMLElement* ALNode::convert(const std::filesystem::path& outputDirectory) {
  // Null tells the node walk to leave out this node and everything below it. The test comes before
  // any element is made, so nothing is left over in the document.
  if (!isSceneDependent(mNode) || !mParentElement) return nullptr;
  const std::string name = exportName();
  tinyxml2::XMLElement* element = mParentElement->GetDocument()->NewElement("node");
  element->SetAttribute("name", name.c_str());
  element->SetAttribute("id", ALStringCleaner::curentUID().c_str());
  element->SetAttribute("isTarget", "false");
  for (size_t i = 0; i < mNodeAnims.size(); i++)
    if (mNodeAnims[i].isAffected(mNode->mName)) mNodeAnims[i].convert(element, i == 0);

  Ogre::Quaternion objectTurn = Ogre::Quaternion::IDENTITY;
  // The first match decides: a node with meshes that also bears the name of a light or camera is
  // written with its entity alone, and a node that matches nothing holds no object.
  if (isMesh(mNode)) {
    convertMesh(outputDirectory, element);
  } else if (const aiLight* light = findLight(mNode)) {
    writeLight(element, light, name);
    objectTurn = turnTowards(light->mDirection);
  } else if (const aiCamera* camera = findCamera(mNode)) {
    writeCamera(element, camera, name);
    objectTurn = turnTowards(camera->mLookAt);
  }

  aiVector3D scaling, position;
  aiQuaternion rotation;
  mNode->mTransformation.Decompose(scaling, rotation, position);
  // Ogre's constructor takes w first.
  Ogre::Quaternion orientation(rotation.w, rotation.x, rotation.y, rotation.z);
  // Only the top node turns: its children inherit the turn through the hierarchy.
  if ((mScene->getFlags() & ROTATE_X) && mNode == mScene->getAiScene()->mRootNode) {
    // This is -90 degrees about X, which takes +Z to +Y. As the right-hand factor it acts before
    // the node's own rotation: a root without one is written with qx near -0.7071 and qw near
    // 0.7071.
    const float half = std::sqrt(0.5f);
    orientation = orientation * Ogre::Quaternion(half, -half, 0.0f, 0.0f);
  }
  // Acts before the node's rotation, so the light or camera is aimed within node space first. It
  // is the identity for an entity, a plain node or a zero direction.
  orientation = orientation * objectTurn;
  // Each of the three goes in front of what is there, so they are inserted in reverse: the element
  // ends up with scale, rotation, position, then the animations and the object written above.
  element->InsertFirstChild(vectorElement(element, "position", position));
  tinyxml2::XMLElement* turn = element->GetDocument()->NewElement("rotation");
  setF6(turn, "qx", orientation.x);
  setF6(turn, "qy", orientation.y);
  setF6(turn, "qz", orientation.z);
  setF6(turn, "qw", orientation.w);
  element->InsertFirstChild(turn);
  element->InsertFirstChild(vectorElement(element, "scale", scaling));
  mParentElement->InsertEndChild(element);
  return element;
}

}  // namespace KQ7
