// What both sides of the skeletal benchmark share: the bars' grid, the camera's place and the
// material the bar mesh names, made in the resource group that holds the converted bar.
#pragma once

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreVector.h>

#include <string>

const int BAR_COUNT = 200;
const char* const BAR_GROUP = "SkeletalBench";

// Twenty bars a row, ten rows, two units apart, centred on the origin.
inline Ogre::Vector3 barPosition(int i) { return Ogre::Vector3(-19.0f + 2.0f * (i % 20), -10.0f + 2.0f * (i / 20), 0); }
inline Ogre::Vector3 cameraPosition() { return Ogre::Vector3(0, 0, 40); }

// The converted bar (BAR_MESHES, beside the program's build) and its unlit material.
inline void openBars() {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(BAR_MESHES, "FileSystem", BAR_GROUP);
  groups.initialiseResourceGroup(BAR_GROUP);
  Ogre::MaterialPtr bar = Ogre::MaterialManager::getSingleton().create("M04/Bar", BAR_GROUP);
  bar->setLightingEnabled(false);
  bar->getTechnique(0)->getPass(0)->setCullingMode(Ogre::CULL_NONE);
}
