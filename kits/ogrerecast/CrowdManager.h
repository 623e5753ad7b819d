// CrowdManager: the characters of one navigation mesh with their detour crowd, stepped together
// once a frame. The tile cache it is made on must outlive it; whoever owns the manager makes and
// deletes the characters in its list.
#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreCamera.h>
#include <OgreSceneManager.h>

#include <memory>
#include <vector>

#include "Character.h"
#include "OgreDetourCrowd.h"
#include "OgreDetourTileCache.h"

class CrowdManager {
 public:
  CrowdManager(OgreDetourTileCache* tileCache, Ogre::SceneManager* sceneManager, Ogre::Camera* camera);
  CrowdManager(const CrowdManager&) = delete;
  CrowdManager& operator=(const CrowdManager&) = delete;

  // The crowd's tick, then every character in list order.
  virtual void update(float dt);
  // The populated area again, and the tiles at its border.
  virtual void initAgents();
  virtual ~CrowdManager();

  // The area characters are placed in: the navigation mesh's bounds. The kit builds every tile at
  // once, so the area does not follow a camera.
  Ogre::AxisAlignedBox calculatePopulatedArea() const;
  // The tiles at the border of the populated area; all are built, so none is loaded or dropped.
  void updateBorderTiles();

  std::vector<Character*>& getCharacters() { return characters; }
  OgreDetourCrowd* getDetourCrowd() const { return detourCrowd.get(); }
  OgreDetourTileCache* getDetourTileCache() const { return tileCache; }
  const Ogre::AxisAlignedBox& getPopulatedArea() const { return populatedArea; }

 protected:
  OgreDetourTileCache* tileCache;
  Ogre::SceneManager* sceneManager;
  Ogre::Camera* camera;
  std::unique_ptr<OgreDetourCrowd> detourCrowd;
  Ogre::AxisAlignedBox populatedArea;
  std::vector<Character*> characters;
};
