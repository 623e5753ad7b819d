// The lightning of the sky kit's volumetric clouds (SkyX::VClouds::LightningManager): bolts asked
// for by the engine or, while enabled, appearing at random inside the cloud shell, each a bright
// chain of billboards that lives a fifth of a second times the time multiplier and flashes the
// clouds around it.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include <OgreBillboardChain.h>
#include <OgreCamera.h>
#include <OgreMaterial.h>
#include <OgreVector.h>

namespace SkyX {

class SkyX;

namespace VClouds {

class VClouds;

class LightningManager {
 public:
  struct Lightning {
    std::vector<Ogre::Vector3> joints;
    float age = 0;
    Ogre::BillboardChain* chain = nullptr;
  };

  LightningManager(SkyX* skyx, VClouds* vclouds);
  ~LightningManager();

  void create();
  void remove();

  void setEnabled(const bool& enabled);
  bool isEnabled() const { return enabled; }
  void setLightningColor(const Ogre::Vector3& colour);
  const Ogre::Vector3& getLightningColor() const { return colour; }
  // A bolt from position along direction over length, in divisions segments whose joints stray
  // sideways by up to a tenth of the length; null before create() or for no segments.
  Lightning* addLightning(const Ogre::Vector3& position, const Ogre::Vector3& direction, const float& length,
                          const unsigned int& divisions);
  // The mean time between random bolts; it becomes the time until the next one too.
  void setAverageLightningApparitionTime(const float& seconds);
  float getAverageLightningApparitionTime() const { return averageTime; }
  float getTimeUntilNextLightning() const { return untilNext; }
  void setLightningTimeMultiplier(const float& multiplier);
  float getLightningTimeMultiplier() const { return timeMultiplier; }
  const std::vector<std::unique_ptr<Lightning>>& getLightnings() const { return lightnings; }

  // Ages the bolts, drops the dead ones and, while enabled, makes the random ones.
  void update(const float& seconds);
  // Places the bolts for the camera: pulled in toward it to within the dome, directions kept.
  void updateForCamera(const Ogre::Camera* camera, const float& domeRadius);
  // The flash: the direction toward the bolts from the observer and their brightness, 0 to 1.
  Ogre::Vector4 getFlash() const;

 private:
  float lifeTime() const { return 0.2f * timeMultiplier; }
  void drawChain(Lightning* lightning);
  float random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator); }

  SkyX* skyx;
  VClouds* vclouds;
  bool created = false;
  bool enabled = false;
  Ogre::Vector3 colour{1.0f, 1.0f, 1.0f};
  float averageTime = 5.0f;
  float untilNext = 5.0f;
  float timeMultiplier = 1.0f;
  std::mt19937 generator{20260101u};
  std::vector<std::unique_ptr<Lightning>> lightnings;
  Ogre::SceneNode* node = nullptr;
  Ogre::MaterialPtr material;
  unsigned serial = 0;
};

}  // namespace VClouds
}  // namespace SkyX
