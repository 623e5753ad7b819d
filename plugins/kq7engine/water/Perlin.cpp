// The Perlin noise's tables, its fixed-point update and lookup, options and configuration lines.
// Integer products, sums and left shifts wrap as 32-bit values and right shifts are arithmetic,
// for every input: they go through the helpers below, never through signed overflow.
#include "Perlin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CfgFileManager.h"
#include "HydraxLog.h"
#include "NormalMapShaders.h"
#include "TexelConversion.h"

namespace Hydrax {
namespace Noise {

namespace {

constexpr int kFractionBits = 12;
// One texel in fixed point is 4096. With Scale 0.085 the magnitude is 348.16, so x = 100 becomes
// 34816: texel 8 and fraction 2048, halfway to texel 9.
constexpr int32_t kTexel = 1 << kFractionBits;
// Pi / 3 as a float, widened: the blend of the three frames uses that value.
constexpr double kPiThird = static_cast<double>(1.0471976f);

int32_t wrapped(uint32_t value) { return static_cast<int32_t>(value); }
int32_t mul(int32_t a, int32_t b) { return wrapped(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t add(int32_t a, int32_t b) { return wrapped(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t shl(int32_t a, int bits) { return wrapped(static_cast<uint32_t>(a) << bits); }
// Rounds toward minus infinity without shifting a negative number: for -5 and 1 bit, ~(-5) is 4,
// shifted 2, and ~2 is -3.
int32_t sar(int32_t a, int bits) { return a >= 0 ? a >> bits : ~(~a >> bits); }

// Truncated toward zero and reduced modulo 2^32; infinities and NaN read as 0.
int32_t toInt32(double value) {
  // Converting a non-finite or out-of-range double to an integer is undefined in C++, hence this
  // test and the reduction below. 3000000000 comes out as -1294967296.
  if (!std::isfinite(value)) return 0;
  double reduced = std::fmod(std::trunc(value), 4294967296.0);
  if (reduced < 0) reduced += 4294967296.0;
  return wrapped(static_cast<uint32_t>(reduced));
}

// Squared sines at phase, phase + 1 and phase + 2 add up to 1.5, so after the division the three
// amounts share out `scale`, less truncation. At phase 0 they are 0, one half and one half.
int32_t blendAmount(double phase, double scale) {
  const double s = std::sin(phase * kPiThird);
  return toInt32(s * s / 1.5 * scale);
}

}  // namespace

Perlin::Perlin() : Perlin(Options()) {}

// The generator starts from a fixed seed, so noises that are never seeded build the same first
// frame table. The tables start at zero, so lookups before the first update return 0.
Perlin::Perlin(const Options& options)
    : Noise("Perlin", true), mFrameNoise(), mOctaveNoise(), mPackedNoise(), mMagnitude(0), mTime(0),
      mOptions(_clamped(options)), mGPUNormalMapManager(nullptr), mRandom(1),
      mNormalMapResources("Perlin") {
  // Set in the body because mMagnitude is declared, and so initialised, before mOptions.
  mMagnitude = 4096.0f * mOptions.Scale;
}

Perlin::~Perlin() {
  // The manager is not owned and is called from here if GPU resources remain, so it must outlive
  // them.
  Perlin::remove();
  logMessage(mName + " destroyed.");
}

void Perlin::create() {
  // Building the table again would draw further random numbers and change the surface. After
  // remove(), create() does just that: for the same surface, call setSeed() before it.
  if (mCreated) return;
  Noise::create();
  _initNoise();
}

void Perlin::remove() {
  // Comes before the mCreated test because GPU resources can be made without create() and must
  // still be released.
  if (mGPUNormalMapResourcesCreated) Noise::removeGPUNormalMapResources(mGPUNormalMapManager);
  if (!mCreated) return;
  mTime = 0;
  Noise::remove();
}

bool Perlin::createGPUNormalMapResources(GPUNormalMapManager* manager) {
  if (!Noise::createGPUNormalMapResources(manager)) return false;
  mGPUNormalMapManager = manager;
  // Coordinates per pack tile; the mirrored tiles join without a seam.
  const float texelFactor = 1.0f / kPackSide;
  NormalMapResources::Layout layout{{"_Hydrax_Perlin_Noise0", "_Hydrax_Perlin_Noise1"},
                                    {"uNoise0", "uNoise1"},
                                    kPackSide,
                                    Ogre::TextureUnitState::TAM_MIRROR,
                                    Shaders::normalMapVertexProgram(texelFactor),
                                    Shaders::perlinNormalMapFragmentProgram(texelFactor)};
  if (!mNormalMapResources.create(manager, layout, _normalMapConstants())) {
    // Clears the flag the base class has just set, so that update() does not upload to textures
    // that were never made.
    Noise::removeGPUNormalMapResources(manager);
    return false;
  }
  return true;
}

void Perlin::update(const float& timeSinceLastFrame) {
  const float step = timeSinceLastFrame * mOptions.Animspeed;
  // Time is counted in frames of the first octave. The sum is a double, so small steps still
  // register after a long run.
  mTime += step;
  // The packs must be recalculated before the upload copies them.
  _calculeNoise();
  if (mGPUNormalMapResourcesCreated) _updateGPUNormalMapResources();
}

void Perlin::_updateGPUNormalMapResources() {
  for (int pack = 0; pack < 2; pack++) {
    const int32_t* values = _getPackedNoise(pack);
    // The captured pointer goes into the noise's own table and is used only during this call.
    mNormalMapResources.upload(mGPUNormalMapManager, pack, kPackSide, [values](uint16_t* texels, size_t rowPitch) {
      for (int row = 0; row < kPackSide; row++) {
        packedTexels(values + row * kPackSide, texels + row * rowPitch, kPackSide);
      }
    });
  }
}

NormalMapResources::Constants Perlin::_normalMapConstants() const {
  return NormalMapResources::Constants{mOptions.Scale, mOptions.GPU_Strength, mOptions.GPU_LODParameters};
}

float Perlin::getValue(const float& x, const float& y) { return _getHeigthDual(x, y); }

// A new Scale acts on the next lookup and, if the GPU resources exist, on the programs at once.
// Falloff and Timemulti reach the tables with the next update.
void Perlin::setOptions(const Options& options) {
  mOptions = _clamped(options);
  mMagnitude = 4096.0f * mOptions.Scale;
  if (mCreated && mGPUNormalMapResourcesCreated) {
    mNormalMapResources.setConstants(mGPUNormalMapManager, _normalMapConstants());
  }
}

Perlin::Options Perlin::_clamped(const Options& options) {
  Options result = options;
  // The tables have room for 32 octaves, so 40 would write past their end. Counts below 1 pass
  // unchanged; the update and the lookup each test for them.
  if (result.Octaves > kMaxOctaves) {
    result.Octaves = kMaxOctaves;
    logMessage("Perlin Octaves " + std::to_string(options.Octaves) + " used as " + std::to_string(kMaxOctaves) + ".");
  }
  return result;
}

void Perlin::saveCfg(std::string& data) {
  Noise::saveCfg(data);
  data += _getOptionsCfgString(mOptions) + "\n";
}

bool Perlin::loadCfg(Ogre::ConfigFile& cfgFile) {
  // When the entry names another noise, the current options stay as they are.
  if (!Noise::loadCfg(cfgFile)) return false;
  setOptions(_getOptionsFromCfg(cfgFile));
  return true;
}

std::string Perlin::_getOptionsCfgString(const Options& options) {
  return CfgFileManager::_getCfgString("Perlin_Octaves", options.Octaves) +
         CfgFileManager::_getCfgString("Perlin_Scale", options.Scale) +
         CfgFileManager::_getCfgString("Perlin_Falloff", options.Falloff) +
         CfgFileManager::_getCfgString("Perlin_Animspeed", options.Animspeed) +
         CfgFileManager::_getCfgString("Perlin_Timemulti", options.Timemulti) +
         CfgFileManager::_getCfgString("Perlin_GPU_Strength", options.GPU_Strength) +
         CfgFileManager::_getCfgString("Perlin_GPU_LODParameters", options.GPU_LODParameters);
}

Perlin::Options Perlin::_getOptionsFromCfg(Ogre::ConfigFile& cfgFile) {
  // The values are passed by position, so their order must follow the constructor's, and the keys
  // must match those written above.
  return Options(CfgFileManager::_getIntValue(cfgFile, "Perlin_Octaves"),
                 CfgFileManager::_getFloatValue(cfgFile, "Perlin_Scale"),
                 CfgFileManager::_getFloatValue(cfgFile, "Perlin_Falloff"),
                 CfgFileManager::_getFloatValue(cfgFile, "Perlin_Animspeed"),
                 CfgFileManager::_getFloatValue(cfgFile, "Perlin_Timemulti"),
                 CfgFileManager::_getFloatValue(cfgFile, "Perlin_GPU_Strength"),
                 CfgFileManager::_getVector3Value(cfgFile, "Perlin_GPU_LODParameters"));
}

void Perlin::_initNoise() {
  std::vector<float> random(kFrames * kFrameSamples);
  for (float& value : random) {
    // The generator yields 1 to 2^31 - 2, so r covers 0 to 1 and the stored value -2 to 2.
    const float r = static_cast<float>(static_cast<double>(mRandom()) * (1.0 / 2147483648.0));
    value = 4.0f * (r - 0.5f);
  }
  for (int f = 0; f < kFrames; f++) {
    const float* frame = &random[f * kFrameSamples];
    // Adding the side first keeps the remainder from going negative: column -1 becomes 15. Frames
    // therefore wrap at their edges and tile.
    auto at = [frame](int v, int u) { return frame[((v + kFrameSide) % kFrameSide) * kFrameSide + (u + kFrameSide) % kFrameSide]; };
    for (int v = 0; v < kFrameSide; v++) {
      for (int u = 0; u < kFrameSide; u++) {
        float s = at(v - 1, u - 1);
        s += at(v - 1, u);
        s += at(v - 1, u + 1);
        s += at(v, u - 1);
        s += 6 * at(v, u);
        s += at(v, u + 1);
        s += at(v + 1, u - 1);
        s += at(v + 1, u);
        s += at(v + 1, u + 1);
        // The eight neighbours weigh 1 and the centre 6, 14 in all, so a constant frame keeps its
        // value. The factor 16384 gives 14 fraction bits: 1.0 is stored as 16384.
        const float sample = s * (1.0f / 14.0f) * 16384.0f;
        mFrameNoise[f * kFrameSamples + v * kFrameSide + u] = static_cast<int32_t>(sample);
      }
    }
  }
}

void Perlin::_calculeNoise() {
  const int octaves = std::min(mOptions.Octaves, kMaxOctaves);
  if (octaves < 1) return;

  float weights[kMaxOctaves];
  float sum = 0;
  for (int i = 0; i < octaves; i++) {
    weights[i] = std::pow(mOptions.Falloff, static_cast<float>(i));
    sum += weights[i];
  }
  // Dividing by the sum keeps the overall height independent of the octave count. Falloff 0.5 with
  // two octaves gives 2/3 and 1/3.
  for (int i = 0; i < octaves; i++) weights[i] /= sum;

  double rate = 1.0;
  for (int o = 0; o < octaves; o++) {
    double whole;
    // Time 2.25 gives frame 2 and phase 0.25. As the phase reaches 1, the first frame's amount
    // falls to 0 and the other two reach one half, just where the next frame's blend starts, so
    // the surface does not jump.
    const double phase = std::modf(mTime * rate, &whole);
    const float weight = 16384.0f * weights[o];
    const double scale = weight;
    const int32_t a0 = blendAmount(phase + 2, scale);
    const int32_t a1 = blendAmount(phase + 1, scale);
    const int32_t a2 = blendAmount(phase, scale);
    // Unsigned, so the index runs round the table: the frame after 255 is 0.
    const uint32_t frame = static_cast<uint32_t>(toInt32(whole));
    const int32_t* f0 = &mFrameNoise[(frame & 255) * kFrameSamples];
    const int32_t* f1 = &mFrameNoise[((frame + 1) & 255) * kFrameSamples];
    const int32_t* f2 = &mFrameNoise[((frame + 2) & 255) * kFrameSamples];
    int32_t* octave = &mOctaveNoise[o * kFrameSamples];
    for (int k = 0; k < kFrameSamples; k++) {
      // Amounts and samples both carry 14 fraction bits; shifting by 15 instead of 14 also halves
      // the result. Amount 8192 times sample 16384 gives 4096, which is 0.25.
      octave[k] = add(add(sar(mul(a0, f0[k]), 15), sar(mul(a1, f1[k]), 15)), sar(mul(a2, f2[k]), 15));
    }
    rate *= mOptions.Timemulti;
  }

  // The last pack's slots beyond the count are zero, never what a larger count left there.
  const int packs = (octaves + 3) / 4;
  // With 6 octaves there are 2 packs, so slots 6 and 7 are cleared.
  std::fill(&mOctaveNoise[octaves * kFrameSamples], &mOctaveNoise[packs * 4 * kFrameSamples], 0);

  for (int p = 0; p < packs; p++) {
    const int o = 4 * p;
    const int32_t* finest = &mOctaveNoise[(o + 3) * kFrameSamples];
    int32_t* pack = &mPackedNoise[p * kPackSamples];
    for (int v = 0; v < kPackSide; v++) {
      for (int u = 0; u < kPackSide; u++) {
        // The fourth octave is copied unscaled and repeats eight times across the pack. The others
        // are stretched by 8, 4 and 2, so they repeat once, twice and four times, and the pack
        // tiles without a seam.
        int32_t value = finest[(v % kFrameSide) * kFrameSide + u % kFrameSide];
        value = add(value, _mapSample(u, v, 3, o));
        value = add(value, _mapSample(u, v, 2, o + 1));
        value = add(value, _mapSample(u, v, 1, o + 2));
        pack[v * kPackSide + u] = value;
      }
    }
  }
}

int Perlin::_mapSample(const int& u, const int& v, const int& level, const int& octave) {
  // One octave sample spans c pack samples. At level 3, u = 13 lies between samples 1 and 2 with
  // weights 3 and 5. The four products' weights total c * c, which the final shift by 2 * level
  // divides out.
  const int32_t c = 1 << level;
  const int iu = (u >> level) % kFrameSide, iu1 = (iu + 1) % kFrameSide, fu = u % c;
  const int iv = (v >> level) % kFrameSide, iv1 = (iv + 1) % kFrameSide, fv = v % c;
  const int32_t* n = &mOctaveNoise[octave * kFrameSamples];
  int32_t sum = mul((c - fu) * (c - fv), n[iv * kFrameSide + iu]);
  sum = add(sum, mul(fu * (c - fv), n[iv * kFrameSide + iu1]));
  sum = add(sum, mul((c - fu) * fv, n[iv1 * kFrameSide + iu]));
  sum = add(sum, mul(fu * fv, n[iv1 * kFrameSide + iu1]));
  return sar(sum, 2 * level);
}

int Perlin::_readTexelLinearDual(const int32_t* pack, const int& u, const int& v) const {
  const int32_t cu = sar(u, kFractionBits), cv = sar(v, kFractionBits);
  // The mask works as a modulo for negative texels too, as the side is a power of two: -1 reads
  // texel 127. With the masked fraction this keeps the surface continuous across zero.
  const int iu = cu & (kPackSide - 1), iu1 = (cu + 1) & (kPackSide - 1);
  const int iv = cv & (kPackSide - 1), iv1 = (cv + 1) & (kPackSide - 1);
  const int32_t fu = u & (kTexel - 1), fv = v & (kTexel - 1);
  const int32_t* row0 = pack + iv * kPackSide;
  const int32_t* row1 = pack + iv1 * kPackSide;
  // Shifted back before the vertical blend, since a second factor of 4096 on the unshifted sum
  // could exceed 32 bits.
  const int32_t r0 = sar(add(mul(row0[iu], kTexel - fu), mul(row0[iu1], fu)), kFractionBits);
  const int32_t r1 = sar(add(mul(row1[iu1], fu), mul(row1[iu], kTexel - fu)), kFractionBits);
  return sar(add(mul(kTexel - fv, r0), mul(fv, r1)), kFractionBits);
}

float Perlin::_getHeigthDual(float x, float y) const {
  if (mOptions.Octaves < 4) return 0;
  const float px = x * mMagnitude;
  const float py = mMagnitude * y;
  // A pack repeats every 128 * 4096 = 2^19 units, which divides 2^32, so coordinates that wrap
  // still land on the same texel.
  int32_t u = toInt32(px), v = toInt32(py);
  // Only full packs are read: 4 to 7 octaves use one, 8 use two.
  const int packs = std::min(mOptions.Octaves / 4, kPacks);
  const int32_t* pack = mPackedNoise;
  int32_t sum = 0;
  for (int p = 0; p < packs; p++, pack += kPackSamples) {
    sum = add(sum, _readTexelLinearDual(pack, u, v));
    // Each pack is sixteen times finer than the one before, four octaves on. Bits lost at the top
    // are whole pack repeats and do not change the texel.
    u = shl(u, 4);
    v = shl(v, 4);
  }
  // Removes the 14 fraction bits: a sum of 4096 returns 0.25.
  return static_cast<float>(sum) * (1.0f / 16384.0f);
}

}  // namespace Noise
}  // namespace Hydrax
