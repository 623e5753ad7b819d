// The FFT noise's spectrum, its evaluation by a radix-2 inverse transform, the tiling lookup, the
// option changes and the configuration lines.
#include "FFT.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CfgFileManager.h"
#include "HydraxLog.h"
#include "NormalMapShaders.h"
#include "TexelConversion.h"

namespace Hydrax {
namespace Noise {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.2831855f;
// Columns gathered per block of the column pass: contiguous rows instead of a stride-N walk.
constexpr int kColumnBlock = 8;

// Lists the options that _initNoise bakes into the waves. Scale, AnimationSpeed and the GPU
// options are left out because they are read when used and need no rebuild.
bool spectrumShapeDiffers(const FFT::Options& a, const FFT::Options& b) {
  return a.Resolution != b.Resolution || a.Amplitude != b.Amplitude || a.KwPower != b.KwPower ||
         a.PhysicalResolution != b.PhysicalResolution || a.WindDirection.x != b.WindDirection.x ||
         a.WindDirection.y != b.WindDirection.y;
}

// The cell and the fraction of one sampling coordinate on a grid of side n: the integer part
// reduced modulo n in double, so every finite coordinate lands on the grid; the cell below a
// negative coordinate is the one before it.
void cellOf(const float& scaled, const int& n, int& cell, float& fraction) {
  // Converting NaN or an infinity to int is undefined, so such a coordinate reads cell 0.
  if (!std::isfinite(scaled)) {
    cell = 0;
    fraction = 0;
    return;
  }
  const double reduced = std::fmod(std::trunc(static_cast<double>(scaled)), static_cast<double>(n));
  cell = static_cast<int>(reduced);
  // On a grid of 128, -0.25 truncates to 0, giving cell 127 and fraction -0.25 + 1 = 0.75, three
  // quarters of the way from cell 127 to cell 0. An exact -1 gives cell 126 with fraction 1, which
  // is cell 127 again.
  if (scaled < 0) {
    cell += n - 1;
    fraction = scaled - std::trunc(scaled - 1.0f);
  } else {
    fraction = scaled - std::trunc(scaled);
  }
}

}  // namespace

FFT::FFT() : FFT(Options()) {}

// mResolution is the grid side really used, while mOptions keeps the side asked for. The random
// generator starts from a constant, and remove() does not restart it, so a rebuild draws different
// waves.
FFT::FFT(const Options& options)
    : Noise("FFT", true), mResolution(_getWorkingResolution(options.Resolution)), mMaximalValue(2.0f),
      mTime(10.0f), mGPUNormalMapManager(nullptr), mOptions(options), mRandom(1),
      mNormalMapResources("FFT") {}

FFT::~FFT() {
  FFT::remove();
  logMessage(mName + " destroyed.");
}

// Doubles up from the minimum until the request fits, so one more than a valid size gets the next
// size. _transformLine needs a power of two, hence both limits have to be powers of two.
int FFT::_getWorkingResolution(const int& requested) {
  if (requested <= kMinResolution) return kMinResolution;
  if (requested >= kMaxResolution) return kMaxResolution;
  int n = kMinResolution;
  while (n < requested) n <<= 1;
  return n;
}

void FFT::create() {
  if (mCreated) return;
  _initNoise();
  Noise::create();
}

// The GPU resources are tested by their own flag, ahead of the early return, so they go even if
// the noise was not created. mGPUNormalMapManager stays set, because setOptions uses it to make
// them again.
void FFT::remove() {
  if (mGPUNormalMapResourcesCreated) Noise::removeGPUNormalMapResources(mGPUNormalMapManager);
  if (!mCreated) return;
  // Swapping with a temporary gives the memory back, which clear() would not. The empty mHeights
  // then makes getValue return 0 and stops uploads.
  std::vector<float>().swap(mHeights);
  std::vector<float>().swap(mImaginary);
  std::vector<std::complex<float>>().swap(mInitialWaves);
  std::vector<std::complex<float>>().swap(mCurrentWaves);
  std::vector<float>().swap(mAngularFrequencies);
  std::vector<float>().swap(mScratch);
  // Back to the starting values, so that a rebuilt spectrum is not scaled by the peak of the old
  // one.
  mMaximalValue = 2.0f;
  mTime = 10.0f;
  Noise::remove();
}

bool FFT::createGPUNormalMapResources(GPUNormalMapManager* manager) {
  if (!Noise::createGPUNormalMapResources(manager)) return false;
  mGPUNormalMapManager = manager;
  // The texture tiles as the grid does: one texel per grid cell, whatever the resolution.
  const float texelFactor = 1.0f / static_cast<float>(mResolution);
  // Wrapping matches getValue, where the last cell's neighbour is cell 0.
  NormalMapResources::Layout layout{{"_Hydrax_FFT_Noise"},
                                    {"uFFT"},
                                    mResolution,
                                    Ogre::TextureUnitState::TAM_WRAP,
                                    Shaders::normalMapVertexProgram(texelFactor),
                                    Shaders::fftNormalMapFragmentProgram(texelFactor)};
  // The base class has already set up its part, so a failure here has to undo it before returning
  // false.
  if (!mNormalMapResources.create(manager, layout, _normalMapConstants())) {
    Noise::removeGPUNormalMapResources(manager);
    return false;
  }
  return true;
}

void FFT::update(const float& timeSinceLastFrame) {
  _calculeNoise(timeSinceLastFrame);
  if (mGPUNormalMapResourcesCreated) _updateGPUNormalMapResources();
}

void FFT::_updateGPUNormalMapResources() {
  const int n = mResolution;
  // Without heights of the full grid the row copies below would read past the end of the vector.
  if (mHeights.size() != static_cast<size_t>(n) * n) return;
  const float* heights = mHeights.data();
  // rowPitch counts 16-bit elements, not bytes, and may exceed what a row fills, so each row's
  // start is computed from it.
  mNormalMapResources.upload(mGPUNormalMapManager, 0, n, [heights, n](uint16_t* texels, size_t rowPitch) {
    for (int row = 0; row < n; row++) heightTexels(heights + static_cast<size_t>(row) * n, texels + row * rowPitch, n);
  });
}

NormalMapResources::Constants FFT::_normalMapConstants() const {
  return NormalMapResources::Constants{mOptions.Scale, mOptions.GPU_Strength, mOptions.GPU_LODParameters};
}

float FFT::getValue(const float& x, const float& y) {
  const int n = mResolution;
  if (mHeights.size() != static_cast<size_t>(n) * n) return 0;
  int i, j;
  float fx, fy;
  cellOf(x * mOptions.Scale, n, i, fx);
  cellOf(y * mOptions.Scale, n, j, fy);
  // The neighbour of the last cell is the first one, so the surface tiles without a seam.
  const int i1 = i == n - 1 ? 0 : i + 1;
  const int j1 = j == n - 1 ? 0 : j + 1;
  const float a = mHeights[j * n + i], b = mHeights[j * n + i1];
  const float c = mHeights[j1 * n + i], d = mHeights[j1 * n + i1];
  // Bilinear weights that add up to 1: fx 0.25 and fy 0.5 give 0.375, 0.125, 0.375 and 0.125 for
  // a, b, c and d.
  const float value = a * (1 - fx) * (1 - fy) + b * fx * (1 - fy) + c * (1 - fx) * fy + d * fx * fy;
  // Maps the stored 0..1 to -0.3..0.3, so the middle height 0.5 becomes 0.
  return value * 0.6f - 0.3f;
}

// Before creation the options are just stored. Afterwards a change to the spectrum rebuilds
// everything, while any other change keeps the waves and their time, so the surface moves on
// without a jump.
void FFT::setOptions(const Options& options) {
  if (!mCreated) {
    mOptions = options;
    mResolution = _getWorkingResolution(options.Resolution);
    return;
  }
  if (spectrumShapeDiffers(options, mOptions)) {
    remove();
    mOptions = options;
    mResolution = _getWorkingResolution(options.Resolution);
    create();
    // Has to follow create() and the new mResolution: the texture's size and the texel factor in
    // the shader texts come from it.
    if (mGPUNormalMapManager) createGPUNormalMapResources(mGPUNormalMapManager);
    return;
  }
  mOptions = options;
  mResolution = _getWorkingResolution(options.Resolution);
  if (mGPUNormalMapResourcesCreated) mNormalMapResources.setConstants(mGPUNormalMapManager, _normalMapConstants());
}

void FFT::saveCfg(std::string& data) {
  Noise::saveCfg(data);
  data += CfgFileManager::_getCfgString("FFT_Resolution", mOptions.Resolution) +
          CfgFileManager::_getCfgString("FFT_PhysycalResolution", mOptions.PhysicalResolution) +
          CfgFileManager::_getCfgString("FFT_Scale", mOptions.Scale) +
          CfgFileManager::_getCfgString("FFT_WindDirection", mOptions.WindDirection) +
          CfgFileManager::_getCfgString("FFT_AnimationSpeed", mOptions.AnimationSpeed) +
          CfgFileManager::_getCfgString("FFT_KwPower", mOptions.KwPower) +
          CfgFileManager::_getCfgString("FFT_Amplitude", mOptions.Amplitude) + "\n";
}

bool FFT::loadCfg(Ogre::ConfigFile& cfgFile) {
  if (!Noise::loadCfg(cfgFile)) return false;
  // Files of this system spell the key the first way; the second spelling is read as well.
  const bool firstSpelling = !cfgFile.getSetting("<float>FFT_PhysycalResolution").empty();
  const float physical = CfgFileManager::_getFloatValue(
      cfgFile, firstSpelling ? "FFT_PhysycalResolution" : "FFT_PhysicalResolution");
  setOptions(Options(CfgFileManager::_getIntValue(cfgFile, "FFT_Resolution"), physical,
                     CfgFileManager::_getFloatValue(cfgFile, "FFT_Scale"),
                     CfgFileManager::_getVector2Value(cfgFile, "FFT_WindDirection"),
                     CfgFileManager::_getFloatValue(cfgFile, "FFT_AnimationSpeed"),
                     CfgFileManager::_getFloatValue(cfgFile, "FFT_KwPower"),
                     CfgFileManager::_getFloatValue(cfgFile, "FFT_Amplitude")));
  return true;
}

// The polar method: a point drawn inside the unit circle gives a normally distributed number. With
// w between 0 and 1 the logarithm is negative, so the root's argument is positive. The second
// number the pair could give is dropped.
float FFT::_getGaussianRandomFloat() const {
  float u1, u2, w;
  // A pair at the origin has no logarithm: it is drawn again like one outside the circle.
  do {
    // Maps 0..2^31 to -1..1; a draw of 2^30 gives 0.
    u1 = static_cast<float>(2.0 * static_cast<double>(mRandom()) * (1.0 / 2147483648.0) - 1.0);
    u2 = static_cast<float>(2.0 * static_cast<double>(mRandom()) * (1.0 / 2147483648.0) - 1.0);
    w = u1 * u1 + u2 * u2;
  } while (w >= 1.0f || w == 0.0f);
  return u1 * std::sqrt(-2.0f * std::log(w) / w);
}

float FFT::_getPhillipsSpectrum(const Ogre::Vector2& waveVector, const Ogre::Vector2& wind,
                                const float& kwPower) const {
  const float k = waveVector.length();
  // The middle cell of the grid, r = c = n / 2, has the zero wave vector, for which the divisions
  // by k below have no meaning.
  if (k < 1e-7f) return 0;
  const float w = wind.length();
  // The length scale of the wind's waves, w * w / g: a wind of 10 gives about 10.2. The
  // exponential below suppresses waves much longer than this.
  const float l = static_cast<float>(static_cast<double>(w) * w / static_cast<double>(kGravity));
  const double kl = static_cast<double>(k * l);
  const float e = std::exp(static_cast<float>(-1.0 / (kl * kl)));
  // The negated cosine of the angle between wave and wind: 1 against the wind vector, 0 across it.
  // An even kwPower weighs both directions alike.
  const float alignment = -waveVector.dotProduct(wind) / (k * w);
  const float value = e / (k * k * (k * k)) * mOptions.Amplitude * std::pow(alignment, kwPower);
  // A calm wind (0 / 0) or a negative alignment under a fractional power has no energy.
  return std::isfinite(value) ? value : 0.0f;
}

void FFT::_initNoise() {
  const int n = mResolution;
  if (n != mOptions.Resolution) {
    logMessage("FFT Resolution " + std::to_string(mOptions.Resolution) + " used as " + std::to_string(n) + ".");
  }
  const size_t count = static_cast<size_t>(n) * n;
  mInitialWaves.assign(count, std::complex<float>());
  mCurrentWaves.assign(count, std::complex<float>());
  mAngularFrequencies.assign(count, 0.0f);
  mHeights.assign(count, 0.0f);
  mImaginary.assign(count, 0.0f);
  // Room for one block of columns, real parts first and imaginary parts after them.
  mScratch.assign(2 * static_cast<size_t>(std::min(kColumnBlock, n)) * n, 0.0f);

  const float side = mOptions.PhysicalResolution;
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) {
      const size_t k = static_cast<size_t>(r) * n + c;
      // Wave numbers run from -n/2 to n/2 - 1, so the zero wave sits in the middle of the array.
      // The sign flips that end _executeInverseFFT make up for this shift.
      const Ogre::Vector2 waveVector(static_cast<float>(r - n / 2) * kTwoPi / side,
                                     static_cast<float>(c - n / 2) * kTwoPi / side);
      const float a = std::sqrt(_getPhillipsSpectrum(waveVector, mOptions.WindDirection, mOptions.KwPower) * 0.5f);
      // Two separate statements fix the order of the draws; as constructor arguments their order
      // would be unspecified.
      const float g1 = _getGaussianRandomFloat();
      const float g2 = _getGaussianRandomFloat();
      mInitialWaves[k] = std::complex<float>(g2 * a, g1 * a);
      // A patch of side 0 has no finite wave vectors (and no energy): its waves stand still
      // rather than turn the heights into NaN.
      const float omega = std::sqrt(waveVector.length() * kGravity);
      // The deep-water relation, the root of g times k: a wave number of 1 turns at about 3.13
      // radians per second.
      mAngularFrequencies[k] = std::isfinite(omega) ? omega : 0.0f;
    }
  }
  // A step of 0 fills the heights at once, so getValue has a surface before the first update.
  _calculeNoise(0);
}

void FFT::_calculeNoise(const float& delta) {
  // A time out of the finite numbers would make every height NaN: the waves keep their time.
  const float time = mTime + delta * mOptions.AnimationSpeed;
  if (std::isfinite(time)) mTime = time;
  const size_t count = mCurrentWaves.size();
  if (count == 0) return;
  // Each wave is its initial value turned by the phase for mTime, plus the conjugate of its mirror
  // cell turned by the same phase. The phase comes from the total time, so no rounding error
  // builds up in the waves from frame to frame.
  for (size_t k = 0; k < count; k++) {
    float s, c;
    sincosf(mTime * mAngularFrequencies[k], &s, &c);
    const std::complex<float> h0 = mInitialWaves[k];
    // The cell mirrored through the middle of the array: on a grid of 128, cell 0 pairs with cell
    // 16383.
    const std::complex<float> m = mInitialWaves[count - 1 - k];
    const float re = (h0.real() * c - h0.imag() * s) + (m.real() * c - m.imag() * s);
    const float im = (h0.real() * s + h0.imag() * c) - (m.real() * s + m.imag() * c);
    mCurrentWaves[k] = std::complex<float>(re, im);
  }
  // The transform leaves raw heights in mHeights; getValue expects the 0..1 that the normalisation
  // makes of them, so the two calls belong together in this order.
  _executeInverseFFT();
  _normalizeFFTData(0);
}

// Transforms one line of n complex numbers in place, x holding the real and y the imaginary parts.
// It does not divide by n; _normalizeFFTData sets the final range.
void FFT::_transformLine(float* x, float* y) const {
  const int n = mResolution;
  // Puts the line into bit-reversed order, with j running as the reversed counter of i. The test i
  // < j swaps a pair once and not back: for n = 8, 1 trades with 4 and 3 with 6.
  for (int i = 0, j = 0; i < n; i++) {
    if (i < j) {
      std::swap(x[i], x[j]);
      std::swap(y[i], y[j]);
    }
    int m = n >> 1;
    while (m >= 1 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  // Cosine and sine of the stage's turning step, which starts at half a turn and is halved after
  // each stage.
  float c = -1.0f, s = 0.0f;
  for (int h = 1; h < n; h <<= 1) {
    float u1 = 1.0f, u2 = 0.0f;
    for (int j = 0; j < h; j++) {
      for (int i = j; i < n; i += 2 * h) {
        const int i1 = i + h;
        const float tx = u1 * x[i1] - u2 * y[i1];
        const float ty = u1 * y[i1] + u2 * x[i1];
        // The lower element is written first, while x[i] and y[i] still hold their old values.
        x[i1] = x[i] - tx;
        y[i1] = y[i] - ty;
        x[i] += tx;
        y[i] += ty;
      }
      // u2 still needs the old u1, so the new one waits in z.
      const float z = u1 * c - u2 * s;
      u2 = u1 * s + u2 * c;
      u1 = z;
    }
    // Half-angle formulas: (-1, 0) becomes (0, 1), then about (0.707, 0.707). The sine goes first
    // because both lines read the old cosine.
    s = std::sqrt((1.0f - c) / 2.0f);
    c = std::sqrt((1.0f + c) / 2.0f);
  }
}

void FFT::_executeInverseFFT() {
  const int n = mResolution;
  const size_t count = static_cast<size_t>(n) * n;
  if (mCurrentWaves.size() != count) return;
  for (size_t k = 0; k < count; k++) {
    mHeights[k] = mCurrentWaves[k].real();
    mImaginary[k] = mCurrentWaves[k].imag();
  }
  for (int r = 0; r < n; r++) _transformLine(&mHeights[static_cast<size_t>(r) * n], &mImaginary[static_cast<size_t>(r) * n]);

  // Columns in blocks: each block is gathered into contiguous rows, transformed as rows (the
  // same arithmetic in the same order) and scattered back.
  const int block = std::min(kColumnBlock, n);
  float* sx = mScratch.data();
  float* sy = sx + static_cast<size_t>(block) * n;
  // Steps by whole blocks without handling a remainder, which holds because n and the block are
  // both powers of two.
  for (int c0 = 0; c0 < n; c0 += block) {
    for (int r = 0; r < n; r++) {
      const size_t row = static_cast<size_t>(r) * n + c0;
      for (int b = 0; b < block; b++) {
        sx[static_cast<size_t>(b) * n + r] = mHeights[row + b];
        sy[static_cast<size_t>(b) * n + r] = mImaginary[row + b];
      }
    }
    for (int b = 0; b < block; b++) _transformLine(sx + static_cast<size_t>(b) * n, sy + static_cast<size_t>(b) * n);
    for (int r = 0; r < n; r++) {
      const size_t row = static_cast<size_t>(r) * n + c0;
      for (int b = 0; b < block; b++) {
        mHeights[row + b] = sx[static_cast<size_t>(b) * n + r];
        mImaginary[row + b] = sy[static_cast<size_t>(b) * n + r];
      }
    }
  }

  // Negates the cells whose row and column add up to an even number. This chequerboard undoes the
  // centring of the wave numbers, up to one common sign for the whole surface.
  for (int r = 0; r < n; r++) {
    for (int c = (r & 1); c < n; c += 2) mHeights[static_cast<size_t>(r) * n + c] = -mHeights[static_cast<size_t>(r) * n + c];
  }
}

// A scale of 0 means the largest height met so far. That peak grows but does not shrink until
// remove(), so a calmer frame is not stretched to the full range. With s = 2, heights of -2, 0 and
// 2 become 0, 0.5 and 1.
void FFT::_normalizeFFTData(const float& scale) {
  if (mHeights.empty()) return;
  float s = scale;
  if (s == 0.0f) {
    const auto range = std::minmax_element(mHeights.begin(), mHeights.end());
    const float m = std::max(std::fabs(*range.first), std::fabs(*range.second));
    if (m > mMaximalValue) mMaximalValue = m;
    s = mMaximalValue + 1e-6f;
  }
  for (float& v : mHeights) v = (v + s) / (2.0f * s);
}

}  // namespace Noise
}  // namespace Hydrax
