// The cascaded shadows' shared constants (see KQ7CSMGpuConstants.h).
#include "KQ7CSMGpuConstants.h"

#include <cmath>

// Holds one named OGRE parameter set with a float4 for each of cascades 1 to 3, made on first use
// and emptied on destruction. Each update round has to begin with cascade 0: its view, width and
// depth range are stored, and the later cascades are expressed relative to them. If the set could
// not be made, those later updates return without writing.
template <>
KQ7::CSMGpuConstants* Ogre::Singleton<KQ7::CSMGpuConstants>::msSingleton = nullptr;

namespace KQ7 {

const char* const CSMGpuConstants::SHARED_SET = "params_shadowMatrixScaleBias";

namespace {

// Named once, so that the per-frame update allocates nothing.
const std::string& constantName(int cascade) {
  static const std::string names[CSMGpuConstants::MAX_CASCADES] = {"", "texMatrixScaleBias1", "texMatrixScaleBias2",
                                                                   "texMatrixScaleBias3"};
  // The index is not checked here; both callers keep it between 1 and 3, and entry 0 only fills
  // the place of the cascade that has no constant.
  return names[cascade];
}

}  // namespace

CSMGpuConstants& CSMGpuConstants::getSingleton() { return *getSingletonPtr(); }

CSMGpuConstants* CSMGpuConstants::getSingletonPtr() {
  // The Ogre::Singleton base constructor stores the new object in msSingleton, so the result of
  // new needs no assignment; its destructor clears the pointer, so a getter called after destroy()
  // makes a fresh object.
  if (!msSingleton) new CSMGpuConstants();
  return msSingleton;
}

void CSMGpuConstants::destroy() { delete msSingleton; }

CSMGpuConstants::CSMGpuConstants() {
  try {
    Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
    // A set left by an earlier root (OGRE keeps them by name) is taken over.
    sharedParameters = programs.getAvailableSharedParameters().count(SHARED_SET)
                           ? programs.getSharedParameters(SHARED_SET)
                           : programs.createSharedParameters(SHARED_SET);
    // OGRE refuses to define a name twice, so a set taken over must be emptied before the loop.
    sharedParameters->removeAllConstantDefinitions();
    for (int k = 1; k < maxCascades; k++) {
      sharedParameters->addConstantDefinition(constantName(k), Ogre::GCT_FLOAT4, 1);
    }
  } catch (const Ogre::Exception& e) {
    sharedParameters.reset();
    Ogre::LogManager::getSingleton().logError("[CSMGpuConstants] cannot make the shared set: " + e.getDescription());
  }
}

CSMGpuConstants::~CSMGpuConstants() {
  if (sharedParameters) {
    try {
      Ogre::GpuProgramManager::getSingleton().getSharedParameters(SHARED_SET);
    } catch (const Ogre::Exception&) {
    }
    sharedParameters->removeAllConstantDefinitions();
  }
  sharedParameters.reset();
  unused.reset();
}

void CSMGpuConstants::updateCascade(const Ogre::Camera& texCam, unsigned int cascade) {
  if (cascade == 0) {
    firstCascadeView = texCam.getViewMatrix();
    firstCascadeWidth = texCam.getOrthoWindowWidth();
    viewRange = texCam.getFarClipDistance() - texCam.getNearClipDistance();
    return;
  }
  if (!sharedParameters || cascade >= static_cast<unsigned int>(maxCascades)) return;
  const Ogre::Matrix4& view = texCam.getViewMatrix();
  const float w0 = firstCascadeWidth;
  const float w1 = texCam.getOrthoWindowWidth();
  // Subtracting the translation columns gives the shift between the cascades only while both
  // cameras have the same orientation.
  const float offX = view[0][3] - firstCascadeView[0][3];
  const float offY = view[1][3] - firstCascadeView[1][3];
  const float offZ = view[2][3] - firstCascadeView[2][3];
  // Moves the origin from cascade 0's corner to this one's. With w0 = 10, w1 = 40 and no shift,
  // off is 1.5 and the scale 0.25, so the centre stays put: (0.5 + 1.5) * 0.25 = 0.5.
  const float off = w1 / (2 * w0) - 0.5f;
  Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
  // The length of the renderer's depth input range: 2 for -1 to 1, 1 for 0 to 1. Without a render
  // system 2 is assumed.
  const float d = system ? std::fabs(system->getMinimumDepthInputValue() - system->getMaximumDepthInputValue()) : 2.0f;
  sharedParameters->setNamedConstant(constantName(static_cast<int>(cascade)),
                                     Ogre::Vector4(offX / w0 + off, off - offY / w0, -d * offZ / viewRange, w0 / w1));
}

}  // namespace KQ7
