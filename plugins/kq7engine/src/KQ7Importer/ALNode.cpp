// The node importer of a live load (see ALNode.h).
#include "ALNode.h"

#include <assimp/scene.h>

#include <cmath>
#include <limits>
#include <utility>

#include "ALMesh.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7ConversionTools.h"
#include "KQ7Entity.h"
#include "KQ7Light.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

constexpr size_t IFC_IDENTIFIER_LENGTH = 22;

struct LightTypeRow {
  aiLightSourceType assimp;
  SLight::LightType engine;
};
// Every other Assimp type (undefined, directional, ambient) lights as a directional light.
const LightTypeRow LIGHT_TYPES[] = {
    {aiLightSource_POINT, SLight::LT_POINT},
    {aiLightSource_SPOT, SLight::LT_SPOT},
    {aiLightSource_AREA, SLight::LT_RECTANGLE},
};

SLight::LightType engineLightType(aiLightSourceType type) {
  for (const LightTypeRow& row : LIGHT_TYPES)
    if (row.assimp == type) return row.engine;
  return SLight::LT_DIRECTIONAL;
}

std::string cleanedBase(const std::string& name) { return ALStringCleaner::cleanString(name, false, true, true, true); }

}  // namespace

ALNode::ALNode(aiNode* node, SNode* parentNode, ALScene* scene, std::vector<aiCamera*> cameras,
               std::vector<aiLight*> lights)
    : mNode(node), mScene(scene), mParentNode(parentNode), mCameras(std::move(cameras)), mLights(std::move(lights)) {
  // Runs in the body because it needs mScene and mNode already set.
  collectNodeAnims();
}

void ALNode::collectNodeAnims() {
  const aiScene* scene = mScene->getAiScene();
  if (!scene || !scene->mAnimations) return;
  for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
    aiAnimation* animation = scene->mAnimations[a];
    if (!animation || !animation->mChannels) continue;
    for (unsigned int c = 0; c < animation->mNumChannels; c++) {
      aiNodeAnim* channel = animation->mChannels[c];
      // Channels belong to nodes by name alone. Each match in each animation adds its own
      // converter, so a node moved by three animations gets three, and load applies them later.
      if (channel && channel->mNodeName == mNode->mName)
        mNodeAnims.emplace_back(mScene, animation, channel, mNode, animation->mTicksPerSecond);
    }
  }
}

std::string ALNode::withoutIfcIdentifier(std::string name) {
  // The length test keeps the subtraction from wrapping below zero. "IfcWall_" followed by 22
  // characters has 30, so everything from position 8 is erased and "IfcWall_" remains; names
  // without "Ifc" pass unchanged.
  if (name.find("Ifc") != std::string::npos && name.size() >= IFC_IDENTIFIER_LENGTH)
    name.erase(name.size() - IFC_IDENTIFIER_LENGTH);
  return name;
}

bool ALNode::isMesh(const aiNode* node) const { return node->mNumMeshes > 0; }

bool ALNode::isLight(const aiNode* node) const { return findLight(node) != nullptr; }

bool ALNode::isBone(const aiNode* node) const { return mScene->isBone(node); }

bool ALNode::isSceneDependent(const aiNode* node) const { return mScene->isSceneDependent(node); }

// Assimp ties a light to its node by an equal name. The first match wins, and null means that the
// node is no light.
const aiLight* ALNode::findLight(const aiNode* node) const {
  for (const aiLight* light : mLights)
    if (light->mName == node->mName) return light;
  return nullptr;
}

SEntity* ALNode::loadMesh() { return ALMesh(mNode, mScene).load(); }

// Turns the node into one engine object: a mesh comes before a light, a light before a bone, and
// what is left becomes a plain scene node. Null is returned for nodes the scene does not depend
// on, for bones and for meshes that give no entity.
SNode* ALNode::load() {
  if (!isSceneDependent(mNode)) return nullptr;
  const std::string base = cleanedBase(withoutIfcIdentifier(mNode->mName.C_Str()));
  const std::string name = base + ALStringCleaner::getUID();
  SNode* object = nullptr;
  const aiLight* light = nullptr;
  try {
    if (isMesh(mNode)) {
      // `light` stays null on this path, so a mesh node that shares its name with a light does not
      // get the light's turn below.
      object = loadMesh();
    } else if ((light = findLight(mNode))) {
      object = makeLight(mNode);
    } else if (isBone(mNode)) {
      return nullptr;
    } else {
      object = mScene->getSScene()->CreateNodeWithUniqueName(mScene->freeNodeName(name, base, true));
    }
    if (!object) return nullptr;
    object->AttachToParent(mParentNode);
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // Assimp's node matrix is relative to the parent node, so its parts are set on the object
    // after it has been attached to its parent.
    mNode->mTransformation.Decompose(scaling, rotation, position);
    // Both quaternion types are built with w first.
    const Ogre::Quaternion orientation(rotation.w, rotation.x, rotation.y, rotation.z);
    object->SetPosition(Ogre::Vector3(position.x, position.y, position.z));
    object->SetScale(Ogre::Vector3(scaling.x, scaling.y, scaling.z));
    // The turn stands on the right, so it acts first, in the light's own space, and the node's
    // orientation then acts on the result.
    object->SetOrientation(light ? orientation * lightTurn(light) : orientation);
    for (const ALConverterNodeAnim& animation : mNodeAnims)
      if (animation.isAffected(mNode->mName)) animation.load(object);
  } catch (const Ogre::Exception&) {
    // An Ogre error does not end the import: the object is returned with what was set before the
    // error, or null if its creation failed.
    return object;
  }
  return object;
}

Ogre::Quaternion ALNode::lightTurn(const aiLight* light) { return turnTowards(light->mDirection); }

Ogre::Quaternion ALNode::turnTowards(const aiVector3D& d) {
  const Ogre::Vector3 direction(d.x, d.y, d.z);
  // A light without a direction has a zero vector, which cannot be normalised, so it gets no turn.
  if (direction.isZeroLength()) return Ogre::Quaternion::IDENTITY;
  // The light is taken to shine along -Z when unturned. A direction of (0, 0, -5) therefore gives
  // no rotation, and (0, -1, 0) gives a quarter turn about the X axis.
  return Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo(direction.normalisedCopy());
}

SLight* ALNode::makeLight(const aiNode* node) {
  // Not tested for null: load calls this only after findLight has found a light for the same node.
  const aiLight* light = findLight(node);
  const std::string base = cleanedBase(light->mName.C_Str());
  SLight* object = mScene->getSScene()->CreateLight(mScene->freeNodeName(base + ALStringCleaner::getUID(), base, false));
  object->SetAttenuation(processRange(light));
  const aiColor3D& diffuse = light->mColorDiffuse;
  const aiColor3D& specular = light->mColorSpecular;
  object->SetDiffuseColour(Ogre::ColourValue(diffuse.r, diffuse.g, diffuse.b, 1.0f));
  object->SetSpecularColour(Ogre::ColourValue(specular.r, specular.g, specular.b, 1.0f));
  // The table lookup falls back to a directional light for types without a row.
  object->SetType(engineLightType(light->mType));
  object->SetSourceSize(light->mSize.x, light->mSize.y);
  object->SetSpotlightInnerAngle(light->mAngleInnerCone);
  object->SetSpotlightOuterAngle(light->mAngleOuterCone);
  return object;
}

float ALNode::processRange(const aiLight* light) const {
  constexpr float NO_FALL_OFF = 100.0f;
  double kc = light->mAttenuationConstant;
  const double kl = light->mAttenuationLinear;
  double kq = light->mAttenuationQuadratic;
  // With neither a linear nor a quadratic term the light never fades, so no range can be derived
  // and the fixed one is used.
  if (ConversionTools::fequal(kl, 0.0f) && ConversionTools::fequal(kq, 0.0f)) return NO_FALL_OFF;
  if (ConversionTools::fequal(kc, 0.0f)) kc = 1.0;
  // The quadratic term is divided by below, so a zero is replaced by a tiny value; a light with
  // just a linear term comes this way.
  if (ConversionTools::fequal(kq, 0.0f)) kq = 0.000001;
  const double reach = (std::sqrt(4.0 * kq * kc + kl + 4.0 * kq) - kl) / (2.0 * kq);
  aiVector3D scaling, position;
  aiQuaternion rotation;
  mScene->getFullTransform(mNode).Decompose(scaling, rotation, position);
  // A range is a single number, so the three scales of the node's full transform are averaged:
  // scales of 1, 2 and 3 double the reach.
  const double range = reach * (scaling.x + scaling.y + scaling.z) / 3.0;
  // Odd attenuation values can give NaN, infinity or a range that is not positive, and converting
  // a double beyond float's limit is undefined. All of these fall back to the fixed range before
  // the cast.
  if (!std::isfinite(range) || range <= 0.0 || range > std::numeric_limits<float>::max()) return NO_FALL_OFF;
  return static_cast<float>(range);
}

}  // namespace KQ7
