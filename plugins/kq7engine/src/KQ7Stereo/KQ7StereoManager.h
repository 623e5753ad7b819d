// The stereo output of one render window (KQ7::StereoManager): the window builds one, forwards its
// stereo settings to it and registers its viewports; while a mode is on, each registered viewport's
// camera is drawn once per eye into a texture and the viewport shows the two through the mode's
// material. Settings and camera placement live in KQ7StereoManager.cpp, the per-viewport eye
// targets in KQ7StereoTargets.cpp, the distortion meshes in KQ7StereoMeshes.cpp.
#pragma once

#include "KQ7Prerequisites.h"

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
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

  class StereoCameraListener;
  class StereoViewportListener;
  class StereoFrameListener;
  class StereoRTTListener;
  class DeviceLostListener;

  // What the manager keeps of one registered viewport, and the stereo scene built for it.
  struct StereoViewportData {
    std::unordered_map<std::string, bool> compositorStates;
    std::vector<std::string> compositorOrder;
    bool shadows = false, overlays = false, skies = false;
    std::string materialScheme;
    Ogre::uint32 visibilityMask = 0xFFFFFFFF;
    Ogre::ColourValue background = Ogre::ColourValue::Black;
    Ogre::Vector3 cameraPosition = Ogre::Vector3::ZERO;
    Ogre::Vector2 frustumOffset = Ogre::Vector2::ZERO;
    Ogre::Real aspectRatio = 1;
    Ogre::Radian fovY{0};
    Ogre::Matrix4 monoProjection = Ogre::Matrix4::IDENTITY, stereoProjection = Ogre::Matrix4::IDENTITY;
    bool customProjection = false;
    Ogre::Camera* camera = nullptr;
    StereoCameraListener *leftListener = nullptr, *rightListener = nullptr;
    StereoRTTListener* textureListener = nullptr;
    StereoViewportListener* viewportListener = nullptr;
    StereoFrameListener* frameListener = nullptr;
    Ogre::Viewport* viewport = nullptr;
    int width = 0, height = 0;
    SPoint<int> leftSize{1, 1}, rightSize{1, 1};
    Ogre::Viewport *leftViewport = nullptr, *rightViewport = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::SceneManager* stereoScene = nullptr;
    Ogre::Rectangle2D* quad = nullptr;
    Ogre::SceneNode* cameraNode = nullptr;
    Ogre::Camera* stereoCamera = nullptr;
    Ogre::TexturePtr leftTexture, rightTexture;
    Ogre::Entity *leftEntity = nullptr, *rightEntity = nullptr;
    Ogre::RenderWindow* renderWindow = nullptr;
    // This viewport's own copies of the materials it draws with: the quad's, or the meshes' and
    // the distortion materials, so that two viewports never show each other's eyes.
    std::vector<Ogre::MaterialPtr> materials;
    // The suffix that makes this viewport's object names unique: z-order + 1 and the window's name.
    std::string suffix;
    // A listener that failed during a frame says so once.
    bool warned = false;
  };

  // A distortion mesh of one eye as the script gave it: per vertex its position, texture
  // coordinates and two factors, and the triangle list.
  struct Mesh {
    std::vector<Ogre::Vector3> vertices;
    std::vector<std::vector<Ogre::Vector2>> uvs;
    std::vector<float> vignette, timeWarp;
    std::vector<int> indices;
  };

  explicit StereoManager(SWindow* window);
  ~StereoManager();

  void RegisterViewport(SViewPort* viewport);
  void UnregisterViewport(SViewPort* viewport);
  bool IsViewportRegistered(Ogre::Viewport* viewport) const { return viewports.count(viewport) != 0; }

  void SetStereoMode(const StereoMode& mode);
  StereoMode GetStereoMode() const { return current; }
  void ReloadStereo();

  float GetEyesSpacing() const { return eyesSpacing; }
  void SetEyesSpacing(float spacing) { eyesSpacing = spacing; }
  bool GetRotateView() const { return rotateView; }
  void SetRotateView(bool rotate);
  void SetStereoProjectionOffset(float offset);
  float GetStereoProjectionOffset() const { return projectionOffset; }
  void SetStereoAspectRatio(float ratio);
  float GetStereoAspectRatio() const { return aspectRatio; }
  bool GetUseStereoAspectRatio() const { return useAspectRatio; }
  void SetStereoFOVy(float fov);
  float GetStereoFOVy() const { return fovY; }
  void SetStereoDistortion(bool on, const Ogre::Vector4& coefficients);
  void SetStereoChromaticAbCorrection(bool on, const Ogre::Vector4& coefficients);
  const std::pair<bool, Ogre::Vector4>& GetStereoDistortion() const { return distortion; }
  const std::pair<bool, Ogre::Vector4>& GetStereoChromaticAbCorrection() const { return chromatic; }
  void SetCustomProjectonMatrices(bool use, const Ogre::Matrix4& left, const Ogre::Matrix4& right);
  void GetCustomProjectonMatrices(bool& use, Ogre::Matrix4& left, Ogre::Matrix4& right) const;
  void SetTimeWarpMatrix(const Ogre::Matrix4& leftStart, const Ogre::Matrix4& leftEnd,
                         const Ogre::Matrix4& rightStart, const Ogre::Matrix4& rightEnd);
  // The time-warp matrix of that index: left start, left end, right start, right end.
  const Ogre::Matrix4& GetTimeWarpMatrix(int index) const { return timeWarp[index & 3]; }
  void SetStereoMeshUVConfig(const Ogre::Vector2& leftScale, const Ogre::Vector2& leftOffset,
                             const Ogre::Vector2& rightScale, const Ogre::Vector2& rightOffset);
  // Mesh UV scale and offset of each eye: left scale, left offset, right scale, right offset.
  const Ogre::Vector2& GetStereoMeshUV(int index) const { return meshUV[index & 3]; }
  // Eye sizes; a size of 0 or below anywhere, or one past the largest texture side, changes nothing.
  void SetStereoMeshRttSize(const SPoint<int>& left, const SPoint<int>& right);
  std::pair<SPoint<int>, SPoint<int>> GetStereoMeshRttSize() const { return {rttLeft, rttRight}; }

  void SetStereoWindow(const SPoint<int>& position, const SPoint<int>& size, int monitor, bool enable);
  SPoint<int> GetStereoWindowPosition() const { return windowPosition; }
  SPoint<int> GetStereoWindowSize() const { return windowSize; }
  int GetStereoWindowMonitor() const { return windowMonitor; }
  bool GetStereoWindowEnabled() const { return windowEnabled; }
  Ogre::RenderWindow* GetStereoRenderWindow() const { return outputWindow; }

  void UpdateStereoCamera(Ogre::Viewport* viewport, Ogre::Camera* camera);
  void UpdateStereoCameraMatrix(Ogre::Viewport* viewport, Ogre::Camera* camera);
  void RestoreStereoCamera(Ogre::Viewport* viewport);
  void SynchViewportSetup(Ogre::Viewport* viewport, bool takeOverlays, bool takeShadows);
  void SynchViewportSetup(SViewPort* viewport, bool takeOverlays, bool takeShadows);
  bool UpdateStereoCompositorState(Ogre::Viewport* viewport, const std::string& name, bool enabled);

  // The two eye textures' OpenGL names of the first registered viewport; 0 where none exists.
  std::pair<unsigned int, unsigned int> GetStereoTextures() const;
  // The eye sizes of the first registered viewport; (0, 0) where an eye has no texture.
  std::pair<SPoint<int>, SPoint<int>> GetStereoViewportSize() const;
  // The record of a registered viewport, null for another.
  const StereoViewportData* GetViewportData(Ogre::Viewport* viewport) const;

  void SetStereoMeshLeft(const std::vector<Ogre::Vector3>& vertices, const std::vector<std::vector<Ogre::Vector2>>& uvs,
                         const std::vector<float>& vignette, const std::vector<float>& timeWarp,
                         const std::vector<int>& indices);
  void SetStereoMeshRight(const std::vector<Ogre::Vector3>& vertices, const std::vector<std::vector<Ogre::Vector2>>& uvs,
                          const std::vector<float>& vignette, const std::vector<float>& timeWarp,
                          const std::vector<int>& indices);
  const Mesh& GetStereoMesh(bool left) const { return left ? meshLeft : meshRight; }
  const Ogre::MeshPtr& GetStereoOgreMesh(bool left) const { return left ? ogreMeshLeft : ogreMeshRight; }

  // The mode's material name; empty for NONE and QUAD_BUFFER.
  const std::string& GetModeMaterial(StereoMode mode) const;

 private:
  friend class StereoCameraListener;
  friend class StereoViewportListener;
  friend class StereoFrameListener;
  friend class StereoRTTListener;

  // Settings that shape the eye targets take effect by switching the mode off and on again.
  template <typename Store>
  void reapply(Store store) {
    const StereoMode previous = current;
    if (previous != NONE) SetStereoMode(NONE);
    store();
    if (previous != NONE) SetStereoMode(previous);
  }
  // Whether the stored aspect ratio and FOVy reach the camera: their switches say so, and only a
  // finite positive value, since OGRE's frustum aborts on a NaN or negative one.
  bool applyAspectRatio() const { return useAspectRatio && std::isfinite(aspectRatio) && aspectRatio > 0; }
  bool applyFovY() const { return useFovY && std::isfinite(fovY) && fovY > 0; }
  void shutdownAll();
  void initializeAll();

  // The per-viewport eye targets (KQ7StereoTargets.cpp).
  void InitializeViewport(Ogre::Viewport* viewport, StereoViewportData* data);
  void ShutdownViewport(Ogre::Viewport* viewport, StereoViewportData* data);
  void InitializeStereo(Ogre::Viewport* viewport, StereoViewportData* data);
  void ShutdownStereo(Ogre::Viewport* viewport, StereoViewportData* data);
  void InitializeListeners(Ogre::Viewport* viewport, StereoViewportData* data);
  void ConstructRttTarget(StereoViewportData* data);
  void ReleaseRttTarget(StereoViewportData* data);
  Ogre::TexturePtr createEyeTexture(const std::string& name, const SPoint<int>& size, StereoViewportData* data);
  Ogre::MaterialPtr copyMaterial(const std::string& name, StereoViewportData* data);
  Ogre::Viewport* makeEyeViewport(const Ogre::TexturePtr& texture, StereoViewportData* data);
  // The camera's scene's environment, or null.
  class SEnvironment* environmentOf(Ogre::SceneManager* sceneManager) const;

  // The widget placement of one eye before it is drawn (KQ7StereoManager.cpp).
  void placeWidgets(StereoViewportData* data, Ogre::Viewport* eyeViewport, bool leftEye, float e, float focal,
                    const Ogre::Radian& fovY, float width, float height);
  // Pushes the per-frame parameters to this viewport's mesh materials (KQ7StereoMeshes.cpp).
  void pushMeshParameters(StereoViewportData* data);
  Ogre::MeshPtr buildMesh(bool left, const Mesh& mesh);

  SWindow* window;
  std::map<StereoMode, std::string> modeMaterials;
  StereoMode current = NONE;
  float eyesSpacing = 0.06f;
  bool customProjection = false;
  Ogre::Matrix4 customLeft = Ogre::Matrix4::IDENTITY, customRight = Ogre::Matrix4::IDENTITY;
  bool useProjectionOffset = false;
  float projectionOffset = 0.0f;
  bool useAspectRatio = false;
  float aspectRatio = 1.0f;
  bool useFovY = false;
  float fovY = 0.0f;
  std::pair<bool, Ogre::Vector4> distortion{false, Ogre::Vector4::ZERO}, chromatic{false, Ogre::Vector4::ZERO};
  bool rotateView = false;
  Ogre::Matrix4 timeWarp[4] = {Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY,
                               Ogre::Matrix4::IDENTITY};
  Ogre::Vector2 meshUV[4] = {Ogre::Vector2::UNIT_SCALE, Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_SCALE,
                             Ogre::Vector2::ZERO};
  SPoint<int> rttLeft{1, 1}, rttRight{1, 1};
  Mesh meshLeft, meshRight;
  Ogre::MeshPtr ogreMeshLeft, ogreMeshRight;
  bool windowEnabled = false;
  SPoint<int> windowPosition{0, 0}, windowSize{1280, 800};
  int windowMonitor = 0;
  Ogre::RenderWindow* outputWindow = nullptr;
  Ogre::Viewport* outputViewport = nullptr;
  DeviceLostListener* deviceListener = nullptr;
  std::map<Ogre::Viewport*, StereoViewportData*> viewports;
};

}  // namespace KQ7
