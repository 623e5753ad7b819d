// The sky kit's volumetric clouds (SkyX::VClouds::VClouds): a shell of 48 slices of a tileable
// noise volume between the cloud base and the radius, covering the sky as far as the humidity
// says, moving with the wind, coloured by the sun and lit by its lightning. Each camera of a
// viewport the sky draws into gets them at half its resolution, laid over its sky by a composite;
// any other camera draws them in full. The volumetric cloud manager makes and removes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreTexture.h>

#include "CloudTarget.h"
#include "LightningManager.h"

namespace SkyX {

class SkyX;

namespace VClouds {

// How often the clouds change their shape: one cell of the noise volume per update time.
class DataManager {
 public:
  void setUpdateTime(const float& seconds);
  float getUpdateTime() const { return updateTime; }

 private:
  float updateTime = 10.0f;
};

class VClouds : private Ogre::MovableObject::Listener {
 public:
  static const int SLICES = 48;
  static const int NOISE_SIZE = 128;

  explicit VClouds(SkyX* skyx);
  ~VClouds() override;

  // Builds the noise volume and the shell for the radius; the base lies at 7.5 % of it.
  void create(const float& radius);
  void remove();
  bool isCreated() const { return entity != nullptr; }
  float getShellRadius() const { return radius; }

  void setWindDirection(const Ogre::Radian& direction);
  Ogre::Radian getWindDirection() const { return windDirection; }
  // Units of the shell per second.
  void setWindSpeed(const float& speed) { windSpeed = speed; }
  float getWindSpeed() const { return windSpeed; }
  // Humidity 0 clear to 1 overcast and the clouds' size, both clamped to 0 to 1; a delayed
  // response moves the cover toward them over ten seconds, otherwise at once.
  void setWheater(const float& humidity, const float& averageCloudSize, const bool& delayedResponse);
  float getHumidity() const { return humidity; }
  float getTargetHumidity() const { return targetHumidity; }
  float getAverageCloudSize() const { return cloudSize; }

  // The cameras the clouds were drawn for, in the order they were first seen, with their
  // half-resolution pictures.
  struct CameraData {
    Ogre::Camera* camera;
    Ogre::Vector3 lastPosition;
    std::unique_ptr<CloudTarget> target;
  };
  const std::vector<CameraData>& getCamerasData() const { return cameras; }
  // Draws the camera's half-resolution clouds for the viewport about to be drawn, which then shows
  // them through the composite.
  void notifyCameraRender(Ogre::Camera* camera, const Ogre::Viewport* viewport, const float& domeRadius);
  void unregisterCamera(Ogre::Camera* camera);

  DataManager* getDataManager() { return &dataManager; }
  LightningManager* getLightningManager() { return &lightningManager; }
  void update(const float& seconds);

 private:
  void writeConstants();
  void createComposite();
  void createHalfScene();
  // The composite shows only to the camera whose picture it holds; the clouds in full to the rest.
  bool objectRendering(const Ogre::MovableObject* object, const Ogre::Camera* camera) override;

  SkyX* skyx;
  DataManager dataManager;
  LightningManager lightningManager;
  Ogre::Radian windDirection{0};
  float windSpeed = 80.0f;
  float humidity = 0.5f;
  float targetHumidity = 0.5f;
  float cloudSize = 0.5f;
  float radius = 0;
  Ogre::Vector3 drift{0, 0, 0};
  std::vector<CameraData> cameras;
  Ogre::TexturePtr noise;
  Ogre::MaterialPtr material;
  Ogre::Entity* entity = nullptr;
  Ogre::MaterialPtr compositeMaterial;
  Ogre::Entity* composite = nullptr;
  // The scene the half-resolution pictures are drawn from: the clouds alone on a dome of their own,
  // seen by a camera that takes the view and projection of the camera being drawn for.
  Ogre::SceneManager* halfScene = nullptr;
  Ogre::Camera* mirror = nullptr;
  Ogre::MaterialPtr halfMaterial;
  Ogre::SceneNode* halfNode = nullptr;
  const Ogre::Camera* shownCamera = nullptr;
  unsigned targetSerial = 0;
};

}  // namespace VClouds
}  // namespace SkyX
