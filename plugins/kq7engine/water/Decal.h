// One texture projected straight down onto the water: an orthographic projector on a node of its
// own and, while the camera can see it, an extra pass of the water or underwater material. Made,
// numbered and destroyed by the decals manager.
#pragma once

#include <OgreFrustum.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

#include <string>

namespace Hydrax {

class Hydrax;

class Decal {
 public:
  Decal(Hydrax* hydrax, const std::string& textureName, const int& id);
  ~Decal();
  Decal(const Decal&) = delete;
  Decal& operator=(const Decal&) = delete;

  // Sets the pass up to draw the decal and keeps it; a pass that cannot get the decal's programs
  // is taken out of its technique again, leaving the decal without pass.
  void registerPass(Ogre::Pass* pass);
  void unregister();

  void setPosition(const Ogre::Vector2& position);
  void setSize(const Ogre::Vector2& size);
  void setOrientation(const Ogre::Radian& orientation);
  void setTransparency(const float& transparency);
  void setVisible(const bool& visible);

  const std::string& getTextureName() const { return mTextureName; }
  const int& getId() const { return mId; }
  Ogre::Frustum* getProjector() const { return mProjector; }
  Ogre::SceneNode* getSceneNode() const { return mSceneNode; }
  Ogre::Pass* getRegisteredPass() const { return mRegisteredPass; }
  const Ogre::Vector2& getPosition() const { return mPosition; }
  const Ogre::Vector2& getSize() const { return mSize; }
  const Ogre::Radian& getOrientation() const { return mOrientation; }
  const float& getTransparency() const { return mTransparency; }
  bool isVisible() const { return mVisible; }

 private:
  // The projector's world-to-image matrix, on the registered pass's vertex program.
  void _updateTextureViewProj();

  std::string mTextureName;
  int mId;
  Ogre::Frustum* mProjector;
  Ogre::SceneNode* mSceneNode;
  Ogre::Pass* mRegisteredPass;
  Ogre::Vector2 mPosition;
  Ogre::Vector2 mSize;
  Ogre::Radian mOrientation;
  float mTransparency;
  bool mVisible;
  Hydrax* mHydrax;
};

}  // namespace Hydrax
