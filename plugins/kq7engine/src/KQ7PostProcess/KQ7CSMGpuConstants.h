// The cascaded shadows' shared shader constants (KQ7::CSMGpuConstants): each later cascade's offset
// and scale against cascade 0, written by the cascade camera set-up and read by the receivers. The
// root makes it when its renderer starts and deletes it at its end.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

class CSMGpuConstants : public Ogre::Singleton<CSMGpuConstants> {
 public:
  static const char* const SHARED_SET;
  static const int MAX_CASCADES = 4;

  // Made on first use by either getter, so neither answers null.
  static CSMGpuConstants& getSingleton();
  static CSMGpuConstants* getSingletonPtr();
  static void destroy();

  ~CSMGpuConstants();
  // False when OGRE refused the shared set; the cascaded technique then does not run.
  bool HasSharedParameters() const { return bool(sharedParameters); }
  Ogre::GpuSharedParametersPtr GetSharedParameters() const { return sharedParameters; }

  // Cascade 0 is remembered; a later one gets "texMatrixScaleBias<k>": the offset from cascade 0's
  // texture coordinate in xyz and the scale in w.
  void updateCascade(const Ogre::Camera& texCam, unsigned int cascade);

 private:
  CSMGpuConstants();

  Ogre::GpuSharedParametersPtr sharedParameters;
  Ogre::GpuSharedParametersPtr unused;
  Ogre::Matrix4 firstCascadeView = Ogre::Matrix4::IDENTITY;
  float firstCascadeWidth = 1.0f;
  float viewRange = 1.0f;
  const int maxCascades = MAX_CASCADES;
};

}  // namespace KQ7
