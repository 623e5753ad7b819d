// What both sides of the shadow benchmark share: 50 unit boxes in ten columns and five rows over a
// ground plane of 60 x 60, the eye above and behind them, the directional light along (1, -2, 0.5),
// the shadow's far distance and the lit materials; and the shadow textures one frame renders,
// written as the engine's program passes them to the plain one ("size:fsaa,size:fsaa,...").
#pragma once

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreQuaternion.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreVector.h>

#include <cstdio>
#include <string>
#include <vector>

const int BOX_COUNT = 50;
const float SHADOW_FAR = 20.0f;
const Ogre::Vector3 LIGHT_DIRECTION(1, -2, 0.5f);
const Ogre::Vector3 EYE(0, 6, 9);
const Ogre::Vector3 EYE_TARGET(0, 0, -5);
const float EYE_NEAR = 0.5f;
const float EYE_FAR = 100.0f;
// The prefab cube is 100 units wide and the prefab plane 200.
const float CUBE_SCALE = 0.01f;
const float PLANE_SCALE = 0.3f;

// Two units apart across, 3.5 deep, from 2 in front of the eye's target to 12 behind it: the
// nearer rows in the first cascade or split, the farther ones in the last.
inline Ogre::Vector3 boxPosition(int i) { return Ogre::Vector3(-9.0f + 2.0f * (i % 10), 0.5f, 2.0f - 3.5f * (i / 10)); }

// Looking from the eye at its target with no roll.
inline Ogre::Quaternion eyeOrientation() {
  const Ogre::Vector3 back = (EYE - EYE_TARGET).normalisedCopy();
  const Ogre::Vector3 right = Ogre::Vector3::UNIT_Y.crossProduct(back).normalisedCopy();
  return Ogre::Quaternion(right, back.crossProduct(right), back);
}

inline Ogre::Quaternion groundOrientation() { return Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X); }

// A lit material of one colour in the default group, made once.
inline Ogre::MaterialPtr litMaterial(const std::string& name, const Ogre::ColourValue& colour) {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr material = materials.getByName(name, Ogre::RGN_DEFAULT);
  if (material) return material;
  material = materials.create(name, Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setDiffuse(colour);
  pass->setAmbient(colour);
  return material;
}
inline Ogre::MaterialPtr groundMaterial() { return litMaterial("ShadowBench/Ground", Ogre::ColourValue(0.8f, 0.9f, 1.0f)); }
inline Ogre::MaterialPtr boxMaterial() { return litMaterial("ShadowBench/Box", Ogre::ColourValue(1, 0.5f, 0.2f)); }

struct ShadowTexture {
  unsigned int size = 0;
  unsigned int fsaa = 0;
};

inline std::string writeTextures(const std::vector<ShadowTexture>& textures) {
  std::string text;
  for (const ShadowTexture& t : textures) {
    text += (text.empty() ? "" : ",") + std::to_string(t.size) + ":" + std::to_string(t.fsaa);
  }
  return text;
}

// Empty for text that is not a list of size:fsaa pairs.
inline std::vector<ShadowTexture> readTextures(const std::string& text) {
  std::vector<ShadowTexture> textures;
  size_t at = 0;
  while (at < text.size()) {
    ShadowTexture t;
    int used = 0;
    if (sscanf(text.c_str() + at, "%u:%u%n", &t.size, &t.fsaa, &used) != 2 || t.size == 0 || t.size > 8192) return {};
    textures.push_back(t);
    at += static_cast<size_t>(used);
    if (at < text.size() && text[at++] != ',') return {};
  }
  return textures;
}
