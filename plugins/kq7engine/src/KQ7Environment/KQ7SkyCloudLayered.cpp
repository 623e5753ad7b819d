// The sky's numbered cloud layers: their records, the kit layers made from them, and the wind,
// humidity and clock each frame gives them (see KQ7SkyComponent.h).
#include "KQ7SkyComponent.h"

#include "CloudsManager.h"
#include "KQ7Environment.h"
#include "SkyX.h"

namespace KQ7 {

// Cloud layers live here twice: as numbered records that hold the settings, and as kit layers made
// from those records and found under the same index. Setters change a record, then
// ApplyLayerOptions copies it into the kit layer or makes that layer. Disabling drops only the kit
// layers, so enabling can build them again from the records. While enabled, Update writes the
// environment's wind, humidity and clock into each record every frame and pushes it on.
SSky::CloudLayered::~CloudLayered() { RemoveAllLayers(); }

float SSky::CloudLayered::TimeMultiplier() const {
  const float factor = GetSky()->GetEnvironment()->GetTimeSpeedFactor();
  // With the sky's time multiplier (the factor / 10000, at least 0.0001 in size) the layers drift
  // at a tenth of the wind speed whatever the clock's speed, backwards while it runs backwards.
  float distance;
  // Factors between -1 and 1 count as size 1, which also keeps the division below away from zero;
  // a factor of 0 counts as forward.
  if (factor > -1.0f && factor < 1.0f) {
    distance = factor < 0 ? -10000.0f : 10000.0f;
  } else {
    // With a factor of 200 this is 50; the sky's multiplier of 0.02 brings it back to 1, so a wind
    // of 20 drifts the layers at 2.
    distance = 10000.0f / std::abs(factor);
  }
  return GetSky()->GetEnvironment()->GetWindSpeed() * distance * 0.1f;
}

Ogre::Vector2 SSky::CloudLayered::WindDirection() const {
  const Ogre::Vector2 wind = GetSky()->GetEnvironment()->GetWindDirection();
  // The second component changes sign for the kit: a wind of (3, 4) becomes (3, -4).
  return Ogre::Vector2(wind.x, -wind.y);
}

unsigned int SSky::CloudLayered::AddLayer(const float& heightFromCeiling, const float& scale,
                                          const float& attenuationDistance, const float& attenuationDetail,
                                          const float& heightVolume, const float& volumetricDisplacement) {
  // Gaps are filled first: with 1, 2 and 4 in use the new layer gets 3, so the number of a removed
  // layer can come to name another one.
  unsigned int index = 1;
  while (layerParameters.count(index)) index++;
  auto options = std::make_unique<SkyX::CloudLayer::Options>();
  // The record holds the absolute height, ceiling included; GetHeightFromCloudCeiling subtracts
  // the ceiling as it stands when asked.
  options->Height = GetSky()->GetCloudCeiling() + heightFromCeiling;
  options->Scale = scale;
  options->WindDirection = WindDirection();
  options->TimeMultiplier = TimeMultiplier();
  options->DistanceAttenuation = attenuationDistance;
  options->DetailAttenuation = attenuationDetail;
  options->HeightVolume = heightVolume;
  options->VolumetricDisplacement = volumetricDisplacement;
  // The record must be stored before it is applied, because ApplyLayerOptions looks it up by index
  // and throws when it is absent.
  layerParameters[index] = std::move(options);
  ApplyLayerOptions(index);
  return index;
}

void SSky::CloudLayered::RemoveLayer(const unsigned int& index) {
  auto record = layerParameters.find(index);
  if (record == layerParameters.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Cannot remove cloud layer, there's no layer associated with this index!",
                "SSky::CloudLayered::RemoveLayer");
  }
  auto kit = kitLayers.find(index);
  if (kit != kitLayers.end()) {
    if (SkyX::SkyX* skyx = GetSky()->GetSkyX()) skyx->getCloudsManager()->remove(kit->second);
    // The pointer goes together with the kit layer, so that no later apply writes through it.
    kitLayers.erase(kit);
  }
  layerParameters.erase(record);
}

void SSky::CloudLayered::RemoveAllLayers() {
  if (SkyX::SkyX* skyx = GetSky()->GetSkyX()) skyx->getCloudsManager()->removeAll();
  kitLayers.clear();
  layerParameters.clear();
}

std::vector<int> SSky::CloudLayered::GetLayerIndexes() const {
  std::vector<int> indexes;
  // The map is ordered by key, so the indexes come out ascending.
  for (const auto& record : layerParameters) indexes.push_back(static_cast<int>(record.first));
  return indexes;
}

SkyX::CloudLayer::Options& SSky::CloudLayered::GetLayerOptions(const unsigned int& index) {
  auto record = layerParameters.find(index);
  if (record == layerParameters.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Cannot find cloud layer, there's no layer associated with this index!",
                "SSky::CloudLayered::GetLayerOptions");
  }
  // The reference stays valid until this record is removed. A change made through it reaches the
  // kit only with the next ApplyLayerOptions for the index.
  return *record->second;
}

void SSky::CloudLayered::SetParameters(const unsigned int& index, const float& heightFromCeiling, const float& scale,
                                       const float& attenuationDistance, const float& attenuationDetail,
                                       const float& heightVolume, const float& volumetricDisplacement) {
  SkyX::CloudLayer::Options& options = GetLayerOptions(index);
  options.Height = GetSky()->GetCloudCeiling() + heightFromCeiling;
  options.Scale = scale;
  options.DistanceAttenuation = attenuationDistance;
  // While the component is enabled, the next Update replaces this value with the one it derives
  // from the humidity.
  options.DetailAttenuation = attenuationDetail;
  options.HeightVolume = heightVolume;
  options.VolumetricDisplacement = volumetricDisplacement;
  ApplyLayerOptions(index);
}

float SSky::CloudLayered::GetHeightFromCloudCeiling(const unsigned int& index) {
  return GetLayerOptions(index).Height - GetSky()->GetCloudCeiling();
}

void SSky::CloudLayered::SetHeightFromCloudCeiling(const unsigned int& index, const float& height) {
  Set(index, &SkyX::CloudLayer::Options::Height, GetSky()->GetCloudCeiling() + height);
}

float SSky::CloudLayered::Get(const unsigned int& index, float SkyX::CloudLayer::Options::*field) {
  return GetLayerOptions(index).*field;
}

void SSky::CloudLayered::Set(const unsigned int& index, float SkyX::CloudLayer::Options::*field, const float& value) {
  GetLayerOptions(index).*field = value;
  ApplyLayerOptions(index);
}

void SSky::CloudLayered::ApplyLayerOptions(const unsigned int& index) {
  // The lookup comes first, so an unknown index throws before anything is touched.
  const SkyX::CloudLayer::Options& options = GetLayerOptions(index);
  SkyX::SkyX* skyx = GetSky()->GetSkyX();
  if (!skyx) {
    // Without a kit the stored layer pointers mean nothing and are dropped; the records stay for a
    // later kit.
    kitLayers.clear();
    return;
  }
  auto kit = kitLayers.find(index);
  if (kit != kitLayers.end()) {
    kit->second->getOptions() = options;
    kit->second->_updatePassParameters();
  } else if (SkyX::CloudLayer* layer = skyx->getCloudsManager()->add(options)) {
    // Only a layer the kit really made is remembered; after a null the next apply tries again.
    kitLayers[index] = layer;
  }
}

void SSky::CloudLayered::SetEnableImpl(const bool& on) {
  SkyX::SkyX* skyx = GetSky()->GetSkyX();
  if (!skyx) return;
  if (on) {
    // Layers that already exist are only refreshed, so enabling twice makes no duplicates.
    for (const auto& record : layerParameters) ApplyLayerOptions(record.first);
  } else {
    skyx->getCloudsManager()->removeAll();
    kitLayers.clear();
  }
}

void SSky::CloudLayered::Update(const float&) {
  if (!GetEnabled()) return;
  SEnvironment* environment = GetSky()->GetEnvironment();
  const Ogre::Vector2 wind = WindDirection();
  // Humidity runs in percent: 0 gives 2, 50 gives 1 and 100 gives 0.
  const float detail = 2.0f - environment->GetHumidity() * 0.02f;
  // A paused environment gives 0, which stops the drift while wind direction and detail still
  // follow the weather.
  const float multiplier = environment->GetPaused() ? 0.0f : TimeMultiplier();
  for (auto& record : layerParameters) {
    record.second->WindDirection = wind;
    record.second->DetailAttenuation = detail;
    record.second->TimeMultiplier = multiplier;
    ApplyLayerOptions(record.first);
  }
}

}  // namespace KQ7
