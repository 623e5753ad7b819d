// A decal's projector, node and pass: the pass draws the water's geometry once more with the
// decal's texture projected from above, blended by its alpha.
#include "Decal.h"

#include <OgreGpuProgramParams.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include "DecalShaders.h"
#include "Hydrax.h"

namespace Hydrax {

namespace {

// Clip space to image space: x and y from [-1, 1] to [0, 1], the image's rows downwards.
const Ogre::Matrix4 kClipToImage(0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1);

void removeFromTechnique(Ogre::Pass* pass) {
  Ogre::Technique* technique = pass->getParent();
  technique->removePass(pass->getIndex());
}

}  // namespace

Decal::Decal(Hydrax* hydrax, const std::string& textureName, const int& id)
    : mTextureName(textureName), mId(id), mProjector(nullptr), mSceneNode(nullptr), mRegisteredPass(nullptr),
      mPosition(0, 0), mSize(1, 1), mOrientation(0), mTransparency(1), mVisible(true), mHydrax(hydrax) {
  mProjector = new Ogre::Frustum();
  mProjector->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
  // Only its matrices are used: drawn or counted in the scene's visible bounds, its far reach
  // would stretch the bounds that shadow cameras fit.
  mProjector->setVisible(false);
  mSceneNode = mHydrax->getSceneManager()->getRootSceneNode()->createChildSceneNode();
  mSceneNode->attachObject(mProjector);
  mSceneNode->setOrientation(Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::NEGATIVE_UNIT_X));
  setPosition(mPosition);
  setSize(mSize);
  setOrientation(mOrientation);
}

Decal::~Decal() {
  unregister();
  mSceneNode->getParentSceneNode()->removeAndDestroyChild(mSceneNode);
  delete mProjector;
}

void Decal::registerPass(Ogre::Pass* pass) {
  unregister();
  if (!mHydrax->getDecalsManager()->_createPrograms()) {
    removeFromTechnique(pass);
    return;
  }
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setDepthBias(1, 1);
  pass->setLightingEnabled(false);
  pass->setDepthWriteEnabled(false);
  // Without a fixed pipeline the projection is the programs' work; the unit keeps OGRE's own
  // projective texturing for render systems that have one.
  pass->setVertexProgram(Shaders::kDecalVertexProgram, true);
  pass->setFragmentProgram(Shaders::kDecalFragmentProgram, true);
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  if (mHydrax->getMaterialManager()->_bindsSamplers()) {
    pass->getFragmentProgramParameters()->setNamedConstant("uDecalMap", 0);
  }

  Ogre::TextureUnitState* unit = pass->createTextureUnitState(mTextureName, 0);
  unit->setProjectiveTexturing(true, mProjector);
  unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  unit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
  mRegisteredPass = pass;
  setTransparency(mTransparency);
  _updateTextureViewProj();
}

void Decal::unregister() {
  if (!mRegisteredPass) return;
  removeFromTechnique(mRegisteredPass);
  mRegisteredPass = nullptr;
}

void Decal::_updateTextureViewProj() {
  if (!mRegisteredPass) return;
  const Ogre::Matrix4 textureViewProj =
      kClipToImage * mProjector->getProjectionMatrixWithRSDepth() * mProjector->getViewMatrix();
  mRegisteredPass->getVertexProgramParameters()->setNamedConstant("uTextureViewProj", textureViewProj);
}

void Decal::setPosition(const Ogre::Vector2& position) {
  mPosition = position;
  mSceneNode->setPosition(position.x, 0, position.y);
  _updateTextureViewProj();
}

void Decal::setSize(const Ogre::Vector2& size) {
  mSize = size;
  mProjector->setOrthoWindow(size.x, size.y);
  _updateTextureViewProj();
}

void Decal::setOrientation(const Ogre::Radian& orientation) {
  mSceneNode->roll(orientation - mOrientation);
  mOrientation = orientation;
  _updateTextureViewProj();
}

void Decal::setTransparency(const float& transparency) {
  mTransparency = transparency;
  if (!mRegisteredPass) return;
  mRegisteredPass->getTextureUnitState(0)->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE,
                                                             Ogre::LBS_MANUAL, 1, mTransparency, 0);
  mRegisteredPass->getFragmentProgramParameters()->setNamedConstant("uTransparency", mTransparency);
}

void Decal::setVisible(const bool& visible) {
  mVisible = visible;
  unregister();
  mHydrax->getDecalsManager()->_setForceUpdate(true);
}

}  // namespace Hydrax
