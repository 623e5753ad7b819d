// What happens around each of the water's passes: the clip planes moved by the surface's error,
// the internal camera's reflection and clip plane, the water mesh hidden or given another material,
// and the outside listeners told. OGRE calls these inside each pass texture's update.
#include <OgreAutoParamDataSource.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>

#include "Hydrax.h"
#include "HydraxLog.h"
#include "RttManager.h"

namespace Hydrax {

namespace {

// The god rays are drawn only into the depth map seen from under water.
void setGodRaysVisible(Hydrax* hydrax, bool visible) {
  GodRaysManager* rays = hydrax->getGodRaysManager();
  // The manual object is only asked for once the rays have been created.
  if (rays->isCreated()) rays->getManualObject()->setVisible(visible);
}

}  // namespace

// Each pass calls this before its try block, so _recover has values to return to even if the first
// step of the pass throws. One set of fields serves all passes and holds what the latest one found
// at its start, which relies on passes not being nested.
void RttManager::_saveState(const RttType& type) {
  if (mPlanesSceneNode) mSavedPlanesPosition = mPlanesSceneNode->getPosition();
  if (mPlanes[type]) mSavedPlaneNormal = mPlanes[type]->normal;
  mSavedMaterialName = mHydrax->getMesh()->getMaterialName();
}

// It cannot know how far the pass got, so it does not undo single steps: it writes back the saved
// position and normal and switches the camera's reflection and clipping off whether or not they
// were on. The exception ends here as a log line and does not travel into OGRE's render loop.
void RttManager::_recover(const RttType& type, const std::exception& error) {
  if (mPlanesSceneNode) mPlanesSceneNode->setPosition(mSavedPlanesPosition);
  if (mPlanes[type]) mPlanes[type]->setNormal(mSavedPlaneNormal);
  Ogre::Camera* camera = mHydrax->getCamera();
  camera->disableReflection();
  camera->disableCustomNearClipPlane();
  mReflectionListener.mCReflectionQueueListener.mActive = false;
  mReflectionListener.mCameraPlaneDiff = 0;
  Mesh* mesh = mHydrax->getMesh();
  if (mesh->getEntity()) mesh->getEntity()->setRenderQueueGroup(Ogre::RENDER_QUEUE_1);
  // An empty name means there was no material to return to, and an unchanged one needs no second
  // assignment.
  if (!mSavedMaterialName.empty() && mesh->getMaterialName() != mSavedMaterialName) {
    mesh->setMaterialName(mSavedMaterialName);
  }
  _setEntityVisible(true);
  setGodRaysVisible(mHydrax, false);
  // Only this pass touches the special-case queues. An empty list in exclude mode leaves nothing
  // out, so all queues are drawn again.
  if (type == RTT_GPU_NORMAL_MAP) {
    mHydrax->getSceneManager()->clearSpecialCaseRenderQueues();
    mHydrax->getSceneManager()->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);
  }
  // An OGRE exception's what() carries the full text with source details; its description alone
  // makes the shorter line.
  const Ogre::Exception* ogreError = dynamic_cast<const Ogre::Exception*>(&error);
  logMessage(ogreError ? ogreError->getDescription() : std::string(error.what()));
}

void RttManager::_setEntityVisible(const bool& visible) {
  if (Ogre::Entity* entity = mHydrax->getMesh()->getEntity()) entity->setVisible(visible);
}

float RttManager::_cameraHeight() const { return mHydrax->getCamera()->getDerivedPosition().y; }

// The derived position includes parent nodes, so it can be compared with the camera's derived
// height.
float RttManager::_planesHeight() const { return mPlanesSceneNode->_getDerivedPosition().y; }

// Moving in the parent's space keeps the shift independent of the node's own rotation. Passes undo
// a move by calling this again with the opposite sign.
void RttManager::_movePlanes(const float& dy) {
  mPlanesSceneNode->translate(0, dy, 0, Ogre::Node::TS_PARENT);
}

// Flipping is its own inverse: a pass flips before rendering and calls this once more afterwards.
void RttManager::_flipPlane(const RttType& type) { mPlanes[type]->setNormal(-mPlanes[type]->normal); }

// OGRE's parameter source keeps matrices computed from the camera it was given. Handing the camera
// over again makes it drop them, so shaders see a reflection or clip plane changed after the pass
// began. The getter is const, hence the cast.
void RttManager::_refreshAutoParamCamera() {
  Ogre::SceneManager* scene = mHydrax->getSceneManager();
  const_cast<Ogre::AutoParamDataSource*>(scene->_getAutoParamDataSource())
      ->setCurrentCamera(mHydrax->getCamera(), scene->getCameraRelativeRendering());
}

void RttManager::CReflectionListener::CReflectionQueueListener::renderQueueStarted(Ogre::uint8 queueGroupId,
                                                                                   const Ogre::String&, bool&) {
  std::vector<Ogre::RenderQueueGroupID>& freed = mRttManager->getDisableReflectionCustomNearClipPlaneRenderQueues();
  // The flag is set only around the reflection pass, so other renderings of the scene go by
  // untouched, as do queue groups that are not in the list.
  if (!mActive || std::find(freed.begin(), freed.end(), queueGroupId) == freed.end()) return;
  mRttManager->getHydrax()->getCamera()->disableCustomNearClipPlane();
  mRttManager->_refreshAutoParamCamera();
}

void RttManager::CReflectionListener::CReflectionQueueListener::renderQueueEnded(Ogre::uint8 queueGroupId,
                                                                                 const Ogre::String&, bool&) {
  std::vector<Ogre::RenderQueueGroupID>& freed = mRttManager->getDisableReflectionCustomNearClipPlaneRenderQueues();
  if (!mActive || std::find(freed.begin(), freed.end(), queueGroupId) == freed.end()) return;
  // Puts the clip plane back once the listed group is drawn, so the groups after it are clipped
  // again.
  mRttManager->getHydrax()->getCamera()->enableCustomNearClipPlane(mRttManager->getPlane(RTT_REFLECTION));
  mRttManager->_refreshAutoParamCamera();
}

// Order matters here: the planes get their place and side first, then the camera takes its
// reflection and clip plane from them, then the shader parameters are refreshed, and the outside
// listeners are told last, when the camera is ready.
void RttManager::CReflectionListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  m->_saveState(RTT_REFLECTION);
  try {
    Hydrax* hydrax = m->mHydrax;
    Ogre::Camera* camera = hydrax->getCamera();
    Ogre::MovablePlane* plane = m->mPlanes[RTT_REFLECTION];
    const float e = hydrax->getPlanesError();
    const bool under = hydrax->_isCurrentFrameUnderwater();
    mCReflectionQueueListener.mActive = true;
    m->_setEntityVisible(false);
    m->_movePlanes(under ? -e : e);
    mCameraPlaneDiff = 0;
    if (!under) {
      // The frame can count as above water while the camera is lower than the planes. They are
      // then moved below it: with planes at 10, the camera at 9.5 and a displacement error of 0.5,
      // the difference is 1 and the planes go to 9, half a unit under the camera. The amount is
      // kept so the end of the pass can undo it.
      if (m->_cameraHeight() < m->_planesHeight()) {
        mCameraPlaneDiff = (m->_planesHeight() - m->_cameraHeight()) + m->mReflectionDisplacementError;
        m->_movePlanes(-mCameraPlaneDiff);
      }
      camera->enableReflection(plane);
      camera->enableCustomNearClipPlane(plane);
    } else {
      // The flip depends on the underwater component, and the end of the pass tests the same
      // condition so that the two flips pair up.
      if (hydrax->isComponent(HYDRAX_COMPONENT_UNDERWATER)) m->_flipPlane(RTT_REFLECTION);
      camera->enableReflection(plane);
      if (m->_cameraHeight() <= m->_planesHeight()) {
        camera->enableCustomNearClipPlane(plane);
      } else {
        // With no clip plane in this case the queue listener has to rest too, since it would
        // enable one after the first listed group.
        mCReflectionQueueListener.mActive = false;
      }
    }
    m->_refreshAutoParamCamera();
    m->_invokeRttListeners(RTT_REFLECTION, true);
  } catch (const std::exception& error) {
    m->_recover(RTT_REFLECTION, error);
  }
}

// Undoes the start of the pass by opposite moves and a second flip. The moves cancel only if the
// planes' error and the underwater state are the same as at the start.
void RttManager::CReflectionListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  try {
    Hydrax* hydrax = m->mHydrax;
    Ogre::Camera* camera = hydrax->getCamera();
    const float e = hydrax->getPlanesError();
    const bool under = hydrax->_isCurrentFrameUnderwater();
    m->_setEntityVisible(true);
    // Zero means the start of the pass made no extra move under the camera.
    if (mCameraPlaneDiff != 0) m->_movePlanes(mCameraPlaneDiff);
    m->_movePlanes(under ? e : -e);
    camera->disableReflection();
    camera->disableCustomNearClipPlane();
    if (hydrax->isComponent(HYDRAX_COMPONENT_UNDERWATER) && under) m->_flipPlane(RTT_REFLECTION);
    mCReflectionQueueListener.mActive = false;
    mCameraPlaneDiff = 0;
    m->_invokeRttListeners(RTT_REFLECTION, false);
  } catch (const std::exception& error) {
    m->_recover(RTT_REFLECTION, error);
  }
}

void RttManager::CRefractionListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  m->_saveState(RTT_REFRACTION);
  try {
    Hydrax* hydrax = m->mHydrax;
    const float e = hydrax->getPlanesError();
    m->_setEntityVisible(false);
    // Within the error distance of the surface the pass neither moves the planes nor clips: with
    // an error of 2, a camera 1.5 above or below the water renders unclipped. The end of the pass
    // repeats the test, so camera and water must not move in between.
    if (std::fabs(hydrax->getPosition().y - m->_cameraHeight()) > e) {
      if (hydrax->_isCurrentFrameUnderwater()) {
        // Seen from below, the plane must keep the other side of the surface, so its normal is
        // turned and the shift goes down instead of up.
        m->_flipPlane(RTT_REFRACTION);
        m->_movePlanes(-e);
      } else {
        m->_movePlanes(e);
      }
      hydrax->getCamera()->enableCustomNearClipPlane(m->mPlanes[RTT_REFRACTION]);
    }
    m->_invokeRttListeners(RTT_REFRACTION, true);
  } catch (const std::exception& error) {
    m->_recover(RTT_REFRACTION, error);
  }
}

void RttManager::CRefractionListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  try {
    Hydrax* hydrax = m->mHydrax;
    const float e = hydrax->getPlanesError();
    m->_setEntityVisible(true);
    // The same test as at the start: without it, planes that were never moved would be shifted
    // here.
    if (std::fabs(hydrax->getPosition().y - m->_cameraHeight()) > e) {
      if (hydrax->_isCurrentFrameUnderwater()) {
        m->_flipPlane(RTT_REFRACTION);
        m->_movePlanes(e);
      } else {
        m->_movePlanes(-e);
      }
      hydrax->getCamera()->disableCustomNearClipPlane();
    }
    m->_invokeRttListeners(RTT_REFRACTION, false);
  } catch (const std::exception& error) {
    m->_recover(RTT_REFRACTION, error);
  }
}

void RttManager::CDepthListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  m->_saveState(RTT_DEPTH);
  try {
    Hydrax* hydrax = m->mHydrax;
    const float e = hydrax->getPlanesError();
    const bool under = hydrax->_isCurrentFrameUnderwater();
    if (std::fabs(hydrax->getPosition().y - m->_cameraHeight()) > e) {
      if (under) {
        m->_flipPlane(RTT_DEPTH);
        m->_movePlanes(-e);
      } else {
        m->_movePlanes(e);
        // Only the view from above is clipped. Under water the planes are still flipped and moved,
        // but the camera gets no clip plane.
        hydrax->getCamera()->enableCustomNearClipPlane(m->mPlanes[RTT_DEPTH]);
      }
    }
    if (!under) {
      // From above the water itself must not appear in the depth map; from below it is drawn, in a
      // plain material.
      m->_setEntityVisible(false);
    } else {
      const Ogre::MaterialPtr& red = hydrax->getMaterialManager()->getMaterial(MaterialManager::MAT_SIMPLE_RED);
      if (red) hydrax->getMesh()->setMaterialName(red->getName());
      // This queue comes before the main one in OGRE's order, so the surface is drawn ahead of the
      // ordinary scene objects.
      if (Ogre::Entity* entity = hydrax->getMesh()->getEntity()) entity->setRenderQueueGroup(Ogre::RENDER_QUEUE_SKIES_EARLY);
      m->_setEntityVisible(true);
      setGodRaysVisible(hydrax, true);
    }
    m->_invokeRttListeners(RTT_DEPTH, true);
  } catch (const std::exception& error) {
    m->_recover(RTT_DEPTH, error);
  }
}

void RttManager::CDepthListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  try {
    Hydrax* hydrax = m->mHydrax;
    MaterialManager* materials = hydrax->getMaterialManager();
    const float e = hydrax->getPlanesError();
    const bool under = hydrax->_isCurrentFrameUnderwater();
    m->_setEntityVisible(true);
    setGodRaysVisible(hydrax, false);
    // The mesh goes back to the queue that the GPU normal map pass picks out as the only one to
    // draw.
    if (Ogre::Entity* entity = hydrax->getMesh()->getEntity()) entity->setRenderQueueGroup(Ogre::RENDER_QUEUE_1);
    // The material is chosen from the frame's underwater state and not from the saved name, which
    // serves only _recover. It is set after a view from above as well, where the pass had not
    // changed it.
    const Ogre::MaterialPtr& shown = materials->getMaterial(under ? MaterialManager::MAT_UNDERWATER : MaterialManager::MAT_WATER);
    if (shown) hydrax->getMesh()->setMaterialName(shown->getName());
    if (std::fabs(hydrax->getPosition().y - m->_cameraHeight()) > e) {
      if (under) {
        m->_flipPlane(RTT_DEPTH);
        m->_movePlanes(e);
      } else {
        m->_movePlanes(-e);
      }
      // Under water no clip plane was enabled, and disabling one that is off changes nothing.
      hydrax->getCamera()->disableCustomNearClipPlane();
    }
    m->_invokeRttListeners(RTT_DEPTH, false);
  } catch (const std::exception& error) {
    m->_recover(RTT_DEPTH, error);
  }
}

void RttManager::CDepthReflectionListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  m->_saveState(RTT_DEPTH_REFLECTION);
  try {
    Hydrax* hydrax = m->mHydrax;
    Ogre::Camera* camera = hydrax->getCamera();
    Ogre::MovablePlane* plane = m->mPlanes[RTT_DEPTH_REFLECTION];
    m->_setEntityVisible(false);
    // Unlike the plain reflection, this pass shifts the planes down whatever the underwater state,
    // and does not flip them.
    m->_movePlanes(-hydrax->getPlanesError());
    camera->enableReflection(plane);
    // A camera above the shifted planes gets the reflection without a clip plane. The end of the
    // pass disables both without asking.
    if (m->_cameraHeight() <= m->_planesHeight()) camera->enableCustomNearClipPlane(plane);
    m->_invokeRttListeners(RTT_DEPTH_REFLECTION, true);
  } catch (const std::exception& error) {
    m->_recover(RTT_DEPTH_REFLECTION, error);
  }
}

void RttManager::CDepthReflectionListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  try {
    Hydrax* hydrax = m->mHydrax;
    m->_setEntityVisible(true);
    m->_movePlanes(hydrax->getPlanesError());
    hydrax->getCamera()->disableReflection();
    hydrax->getCamera()->disableCustomNearClipPlane();
    m->_invokeRttListeners(RTT_DEPTH_REFLECTION, false);
  } catch (const std::exception& error) {
    m->_recover(RTT_DEPTH_REFLECTION, error);
  }
}

void RttManager::CGPUNormalMapListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  m->_saveState(RTT_GPU_NORMAL_MAP);
  try {
    Hydrax* hydrax = m->mHydrax;
    // Kept by the listener itself for the normal end of the pass; the name stored by _saveState is
    // for the failure path.
    mOldMaterialName = hydrax->getMesh()->getMaterialName();
    const Ogre::MaterialPtr& normalMap = hydrax->getGPUNormalMapManager()->getNormalMapMaterial();
    if (normalMap) hydrax->getMesh()->setMaterialName(normalMap->getName());
    Ogre::SceneManager* scene = hydrax->getSceneManager();
    // The list is cleared first so that include mode leaves exactly one queue, the one holding the
    // water mesh, and nothing else of the scene gets into the normal map.
    scene->clearSpecialCaseRenderQueues();
    scene->addSpecialCaseRenderQueue(Ogre::RENDER_QUEUE_1);
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_INCLUDE);
    m->_invokeRttListeners(RTT_GPU_NORMAL_MAP, true);
  } catch (const std::exception& error) {
    m->_recover(RTT_GPU_NORMAL_MAP, error);
  }
}

void RttManager::CGPUNormalMapListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  RttManager* m = mRttManager;
  try {
    Hydrax* hydrax = m->mHydrax;
    hydrax->getMesh()->setMaterialName(mOldMaterialName);
    Ogre::SceneManager* scene = hydrax->getSceneManager();
    // Both steps are needed: with include mode left on, an emptied list would draw nothing in the
    // passes that follow.
    scene->clearSpecialCaseRenderQueues();
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);
    m->_invokeRttListeners(RTT_GPU_NORMAL_MAP, false);
  } catch (const std::exception& error) {
    m->_recover(RTT_GPU_NORMAL_MAP, error);
  }
}

}  // namespace Hydrax
