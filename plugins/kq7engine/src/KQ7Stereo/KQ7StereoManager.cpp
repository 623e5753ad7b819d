// The stored stereo settings of a render window (see KQ7StereoManager.h).
#include "KQ7StereoManager.h"

namespace KQ7 {

void StereoManager::SetCustomProjectonMatrices(bool use, const Ogre::Matrix4& left, const Ogre::Matrix4& right) {
  customProjection = use;
  customLeft = left;
  customRight = right;
}

void StereoManager::GetCustomProjectonMatrices(bool& use, Ogre::Matrix4& left, Ogre::Matrix4& right) const {
  use = customProjection;
  left = customLeft;
  right = customRight;
}

void StereoManager::SetTimeWarpMatrix(const Ogre::Matrix4& leftStart, const Ogre::Matrix4& leftEnd,
                                      const Ogre::Matrix4& rightStart, const Ogre::Matrix4& rightEnd) {
  timeWarp[0] = leftStart;
  timeWarp[1] = leftEnd;
  timeWarp[2] = rightStart;
  timeWarp[3] = rightEnd;
}

void StereoManager::SetStereoMeshUVConfig(const Ogre::Vector2& leftScale, const Ogre::Vector2& leftOffset,
                                          const Ogre::Vector2& rightScale, const Ogre::Vector2& rightOffset) {
  meshUV[0] = leftScale;
  meshUV[1] = leftOffset;
  meshUV[2] = rightScale;
  meshUV[3] = rightOffset;
}

void StereoManager::SetStereoWindow(const SPoint<int>& position, const SPoint<int>& size, int monitor, bool enable) {
  windowPosition = position;
  windowSize = size;
  windowMonitor = monitor;
  windowEnabled = enable;
}

void StereoManager::SetStereoMeshLeft(const std::vector<Ogre::Vector3>& vertices,
                                      const std::vector<std::vector<Ogre::Vector2>>& uvs,
                                      const std::vector<float>& vignette, const std::vector<float>& warp,
                                      const std::vector<int>& indices) {
  meshLeft = {vertices, uvs, vignette, warp, indices};
}

void StereoManager::SetStereoMeshRight(const std::vector<Ogre::Vector3>& vertices,
                                       const std::vector<std::vector<Ogre::Vector2>>& uvs,
                                       const std::vector<float>& vignette, const std::vector<float>& warp,
                                       const std::vector<int>& indices) {
  meshRight = {vertices, uvs, vignette, warp, indices};
}

}  // namespace KQ7
