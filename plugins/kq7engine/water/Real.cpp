// The Real noise's lists, their update and sum, and its configuration section ("Noise=Real" with
// the Perlin keys; a section headed "Noise=Perlin", as older files hold, is read the same way).
#include "Real.h"

#include <cmath>
#include <stdexcept>

#include "HydraxLog.h"

namespace Hydrax {
namespace Noise {

namespace {

// Periods, lifetimes and wave lengths end up as divisors, so zero is refused along with negatives.
// NaN fails both tests, and infinity passes the comparison but not isfinite.
bool positiveFinite(float value) { return std::isfinite(value) && value > 0; }
bool finite(const Ogre::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Arguments that would turn every height into NaN or infinity are refused.
bool validWave(const Ogre::Vector2& direction, float amplitude, float period, float phase) {
  return finite(direction) && std::isfinite(amplitude) && positiveFinite(period) && std::isfinite(phase);
}

const char* const kIndexError = "\tIdentifier exceed the waves vector dimensions.";

}  // namespace

Real::Real() : Noise("Real", true), mPerlinNoise(new Perlin()) {}

Real::~Real() {
  // The qualified call runs this class's own remove, and it has to come before the delete because
  // remove still uses the Perlin noise.
  Real::remove();
  delete mPerlinNoise;
  logMessage(mName + " destroyed.");
}

void Real::create() {
  if (mCreated) return;
  Noise::create();
  mPerlinNoise->create();
}

// The lists are emptied only when the noise was created, so waves added before create() are still
// there after it.
void Real::remove() {
  if (!mCreated) return;
  mPerlinNoise->remove();
  mWaves.clear();
  mPressurePoints.clear();
  Noise::remove();
}

bool Real::createGPUNormalMapResources(GPUNormalMapManager*) { return false; }

void Real::update(const float& timeSinceLastFrame) {
  mPerlinNoise->update(timeSinceLastFrame);
  for (size_t i = mWaves.size(); i-- > 0;) mWaves[i].update(timeSinceLastFrame);
  // Walking backwards lets an expired point be erased in place. If point 1 of 0, 1, 2 expires,
  // point 2 slides into slot 1 already updated, and the loop goes on with 0; walking forwards
  // would skip it.
  for (size_t i = mPressurePoints.size(); i-- > 0;) {
    if (!mPressurePoints[i].update(timeSinceLastFrame)) mPressurePoints.erase(mPressurePoints.begin() + i);
  }
}

float Real::getValue(const float& x, const float& y) {
  float value = mPerlinNoise->getValue(x, y);
  for (const Wave& wave : mWaves) value += wave.getValue(x, y);
  for (const PressurePoint& point : mPressurePoints) value += point.getValue(x, y);
  return value;
}

int Real::addWave(const Ogre::Vector2& direction, const float& amplitude, const float& period, const float& phase) {
  if (!validWave(direction, amplitude, period, phase)) {
    logMessage("Error (Real::addWave):\tInvalid wave parameters.");
  } else {
    mWaves.push_back(Wave(direction, amplitude, period, phase));
  }
  // A refused wave returns the unchanged size: with one wave in the list a bad call gives 1 and a
  // good one gives 2. The index of a wave just added is the result minus one.
  return static_cast<int>(mWaves.size());
}

int Real::addPressurePoint(const Ogre::Vector2& origin, const float& pressure, const float& lifeTime,
                           const float& waveLength) {
  if (!finite(origin) || !std::isfinite(pressure) || !positiveFinite(lifeTime) || !positiveFinite(waveLength)) {
    logMessage("Error (Real::addPressurePoint):\tInvalid pressure point parameters.");
  } else {
    mPressurePoints.push_back(PressurePoint(origin, pressure, lifeTime, waveLength));
  }
  return static_cast<int>(mPressurePoints.size());
}

Wave Real::getWave(const int& index) const {
  if (index < 0) throw std::out_of_range("Real::getWave: negative wave index");
  return mWaves.at(static_cast<size_t>(index));
}

bool Real::eraseWave(const int& index) {
  if (index < 0 || static_cast<size_t>(index) >= mWaves.size()) {
    logMessage("Error (Real::eraseWave):\tCan't delete the wave.");
    logMessage(kIndexError);
    return false;
  }
  // Later waves move down by one, so indexes a caller kept above this one no longer match.
  mWaves.erase(mWaves.begin() + index);
  return true;
}

bool Real::modifyWave(const int& index, const Ogre::Vector2& direction, const float& amplitude, const float& period,
                      const float& phase) {
  if (index < 0 || static_cast<size_t>(index) >= mWaves.size()) {
    logMessage(kIndexError);
    return false;
  }
  if (!validWave(direction, amplitude, period, phase)) {
    logMessage("Error (Real::modifyWave):\tInvalid wave parameters.");
    return false;
  }
  // The wave is replaced whole, so its time starts again at 0 as well.
  mWaves[index] = Wave(direction, amplitude, period, phase);
  return true;
}

void Real::saveCfg(std::string& data) {
  Noise::saveCfg(data);
  data += Perlin::_getOptionsCfgString(mPerlinNoise->getOptions()) + "\n";
}

bool Real::loadCfg(Ogre::ConfigFile& cfgFile) {
  // The Perlin name is compared first, so for an older section the base check and its log lines
  // are skipped; for other names the base decides.
  if (cfgFile.getSetting("Noise") != mPerlinNoise->getName() && !Noise::loadCfg(cfgFile)) return false;
  logMessage("\tReading options...");
  // The options are replaced as a whole: a key absent from the section does not keep its former
  // value, and without an octaves entry the count becomes 0.
  mPerlinNoise->setOptions(Perlin::_getOptionsFromCfg(cfgFile));
  logMessage("\tOptions readed.");
  return true;
}

}  // namespace Noise
}  // namespace Hydrax
