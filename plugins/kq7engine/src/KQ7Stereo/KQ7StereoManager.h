// The stereo output of one render window (KQ7::StereoManager): the mode and the settings a window
// forwards, stored. The eye targets, their viewports and listeners arrive with the engine's stereo
// subsystem; until then no mode builds anything.
#pragma once

#include "KQ7Prerequisites.h"

#include <utility>
#include <vector>

#include "KQ7Point.h"

namespace KQ7 {

class SWindow;
class SViewPort;

class StereoManager {
 public:
  enum StereoMode {
    NONE = 0,
    ANAGLYPH_RC = 1,
    ANAGLYPH_YB = 2,
    INTERLACED_V = 3,
    INTERLACED_H = 4,
    INTERLACED_CB = 5,
    SIDE_BY_SIDE = 6,
    UP_DOWN = 7,
    QUAD_BUFFER = 8,
    OCULUS = 9,
    OCULUS2 = 10,
    CARDBOARD = 11,
    OPENVR = 12,
    OCULUSM = 13,
    OPENXR = 14,
    MONO = 15,
  };

  explicit StereoManager(SWindow* window) : window(window) {}
  ~StereoManager() { SetStereoMode(NONE); }

  // The quad buffer needs a render system that offers it, which none here does.
  void SetStereoMode(const StereoMode& mode) { current = mode == QUAD_BUFFER ? NONE : mode; }
  StereoMode GetStereoMode() const { return current; }

  void RegisterViewport(SViewPort*) {}
  void UnregisterViewport(SViewPort*) {}
  bool IsViewportRegistered(Ogre::Viewport*) const { return false; }
  void SynchViewportSetup(SViewPort*, bool, bool) {}
  bool UpdateStereoCompositorState(Ogre::Viewport*, const std::string&, bool) { return false; }
  void UpdateStereoCamera(Ogre::Viewport*, Ogre::Camera*) {}
  void UpdateStereoCameraMatrix(Ogre::Viewport*, Ogre::Camera*) {}
  void RestoreStereoCamera(Ogre::Viewport*) {}

  float GetEyesSpacing() const { return eyesSpacing; }
  void SetEyesSpacing(float spacing) { eyesSpacing = spacing; }
  bool GetRotateView() const { return rotateView; }
  void SetRotateView(bool rotate) { reapply([&] { rotateView = rotate; }); }
  void SetStereoProjectionOffset(float offset) { reapply([&] { projectionOffset = offset; }); }
  void SetStereoAspectRatio(float ratio) { reapply([&] { aspectRatio = ratio; }); }
  void SetStereoFOVy(float fov) { reapply([&] { fovY = fov; }); }
  void SetStereoDistortion(bool on, const Ogre::Vector4& v) { reapply([&] { distortion = {on, v}; }); }
  void SetStereoChromaticAbCorrection(bool on, const Ogre::Vector4& v) { reapply([&] { chromatic = {on, v}; }); }
  // The time-warp matrix of that index: left start, left end, right start, right end.
  const Ogre::Matrix4& GetTimeWarpMatrix(int index) const { return timeWarp[index & 3]; }
  float GetStereoProjectionOffset() const { return projectionOffset; }
  // Mesh UV scale and offset of each eye: left scale, left offset, right scale, right offset.
  const Ogre::Vector2& GetStereoMeshUV(int index) const { return meshUV[index & 3]; }
  SPoint<int> GetStereoWindowPosition() const { return windowPosition; }
  SPoint<int> GetStereoWindowSize() const { return windowSize; }
  int GetStereoWindowMonitor() const { return windowMonitor; }
  bool GetStereoWindowEnabled() const { return windowEnabled; }
  float GetStereoAspectRatio() const { return aspectRatio; }
  float GetStereoFOVy() const { return fovY; }
  const std::pair<bool, Ogre::Vector4>& GetStereoDistortion() const { return distortion; }
  const std::pair<bool, Ogre::Vector4>& GetStereoChromaticAbCorrection() const { return chromatic; }
  void SetCustomProjectonMatrices(bool use, const Ogre::Matrix4& left, const Ogre::Matrix4& right);
  void GetCustomProjectonMatrices(bool& use, Ogre::Matrix4& left, Ogre::Matrix4& right) const;
  void SetTimeWarpMatrix(const Ogre::Matrix4& leftStart, const Ogre::Matrix4& leftEnd,
                         const Ogre::Matrix4& rightStart, const Ogre::Matrix4& rightEnd);
  void SetStereoMeshUVConfig(const Ogre::Vector2& leftScale, const Ogre::Vector2& leftOffset,
                             const Ogre::Vector2& rightScale, const Ogre::Vector2& rightOffset);
  void SetStereoMeshRttSize(const SPoint<int>& left, const SPoint<int>& right) {
    reapply([&] { rttSize = {left, right}; });
  }
  void SetStereoWindow(const SPoint<int>& position, const SPoint<int>& size, int monitor, bool enable);
  // A distortion mesh of one eye: per vertex its position, texture coordinates and two factors.
  struct Mesh {
    std::vector<Ogre::Vector3> vertices;
    std::vector<std::vector<Ogre::Vector2>> uvs;
    std::vector<float> vignette, timeWarp;
    std::vector<int> indices;
  };
  const Mesh& GetStereoMesh(bool left) const { return left ? meshLeft : meshRight; }
  // The two eye textures' native ids; 0 while no eye target exists.
  std::pair<unsigned int, unsigned int> GetStereoTextures() const { return {0, 0}; }
  std::pair<SPoint<int>, SPoint<int>> GetStereoViewportSize() const { return rttSize; }
  void SetStereoMeshLeft(const std::vector<Ogre::Vector3>& vertices, const std::vector<std::vector<Ogre::Vector2>>& uvs,
                         const std::vector<float>& vignette, const std::vector<float>& timeWarp,
                         const std::vector<int>& indices);
  void SetStereoMeshRight(const std::vector<Ogre::Vector3>& vertices, const std::vector<std::vector<Ogre::Vector2>>& uvs,
                          const std::vector<float>& vignette, const std::vector<float>& timeWarp,
                          const std::vector<int>& indices);

 private:
  // Settings that shape the eye targets take effect by switching the mode off and on again.
  template <typename Store>
  void reapply(Store store) {
    StereoMode previous = current;
    if (previous != NONE) SetStereoMode(NONE);
    store();
    if (previous != NONE) SetStereoMode(previous);
  }

  SWindow* window;
  StereoMode current = NONE;
  float eyesSpacing = 0.06f;
  bool rotateView = false;
  float projectionOffset = 0.0f, aspectRatio = 0.0f, fovY = 0.0f;
  std::pair<bool, Ogre::Vector4> distortion{false, Ogre::Vector4::ZERO}, chromatic{false, Ogre::Vector4::ZERO};
  bool customProjection = false;
  Ogre::Matrix4 customLeft = Ogre::Matrix4::IDENTITY, customRight = Ogre::Matrix4::IDENTITY;
  Ogre::Matrix4 timeWarp[4] = {Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY,
                               Ogre::Matrix4::IDENTITY};
  Ogre::Vector2 meshUV[4] = {Ogre::Vector2::UNIT_SCALE, Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_SCALE,
                             Ogre::Vector2::ZERO};
  std::pair<SPoint<int>, SPoint<int>> rttSize;
  bool windowEnabled = false;
  SPoint<int> windowPosition{0, 0}, windowSize{1280, 800};
  int windowMonitor = 0;
  Mesh meshLeft, meshRight;
};

}  // namespace KQ7
