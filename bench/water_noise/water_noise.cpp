// Times one update of the water's Perlin noise plus 65,536 lookups on a 256 x 256 grid (default
// options) against the classic improved gradient noise (256-entry permutation, quintic fade, 12
// gradients) in float, 8 octaves with the same falloff, at the same points; and one update of the
// FFT noise at N = 128 and 256 against the same spectrum step followed by FFTW's single-precision
// in-place two-dimensional transform with the same checkerboard and normalisation. Prints each
// pair and its ratio.
// Run: build/bench/water_noise/water_noise [--smoke]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <fftw3.h>

#include "../common/best_time.h"
#include "FFT.h"
#include "Perlin.h"

namespace {

constexpr int kSide = 256;
constexpr float kSpacing = 0.75f;
constexpr float kStep = 1.0f / 60.0f;

// The reference: improved gradient noise in three dimensions, time as the third.
class ImprovedNoise {
 public:
  explicit ImprovedNoise(unsigned seed) {
    std::iota(perm, perm + 256, 0);
    std::shuffle(perm, perm + 256, std::mt19937(seed));
    std::copy(perm, perm + 256, perm + 256);
  }

  float at(float x, float y, float z) const {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = static_cast<int>(fx) & 255, Y = static_cast<int>(fy) & 255, Z = static_cast<int>(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const float u = fade(x), v = fade(y), w = fade(z);
    const int A = perm[X] + Y, AA = perm[A] + Z, AB = perm[A + 1] + Z;
    const int B = perm[X + 1] + Y, BA = perm[B] + Z, BB = perm[B + 1] + Z;
    return lerp(w,
                lerp(v, lerp(u, grad(perm[AA], x, y, z), grad(perm[BA], x - 1, y, z)),
                     lerp(u, grad(perm[AB], x, y - 1, z), grad(perm[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(perm[AA + 1], x, y, z - 1), grad(perm[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(perm[AB + 1], x, y - 1, z - 1), grad(perm[BB + 1], x - 1, y - 1, z - 1))));
  }

 private:
  static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  static float lerp(float t, float a, float b) { return a + t * (b - a); }
  // The twelve edge directions of a cube.
  static float grad(int hash, float x, float y, float z) {
    static const float g[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    const float* d = g[hash % 12];
    return d[0] * x + d[1] * y + d[2] * z;
  }

  int perm[512];
};

// The FFT noise's update of side n, and the same spectrum step, FFTW's transform, checkerboard and
// normalisation on the noise's own initial spectrum, best of `rounds` each.
void timeFFT(int n, int rounds) {
  Hydrax::Noise::FFT::Options options;
  options.Resolution = n;
  Hydrax::Noise::FFT noise(options);
  noise.create();
  const std::vector<std::complex<float>> h0 = noise._getInitialSpectrum();
  const std::vector<float> omega = noise._getAngularFrequencies();
  const size_t count = h0.size();
  fftwf_complex* data = fftwf_alloc_complex(count);
  const fftwf_plan plan = fftwf_plan_dft_2d(n, n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  std::vector<float> heights(count);

  const double ours = bestMs(rounds, [&] { noise.update(kStep); });
  float time = 10, peak = 2;
  const double peer = bestMs(rounds, [&] {
    time += kStep;
    for (size_t k = 0; k < count; k++) {
      float s, c;
      sincosf(time * omega[k], &s, &c);
      const std::complex<float> a = h0[k], m = h0[count - 1 - k];
      data[k][0] = (a.real() * c - a.imag() * s) + (m.real() * c - m.imag() * s);
      data[k][1] = (a.real() * s + a.imag() * c) - (m.real() * s + m.imag() * c);
    }
    fftwf_execute(plan);
    float low = 0, high = 0;
    for (int r = 0; r < n; r++) {
      for (int c = 0; c < n; c++) {
        const size_t k = static_cast<size_t>(r) * n + c;
        heights[k] = (r + c) % 2 == 0 ? -data[k][0] : data[k][0];
        low = std::min(low, heights[k]);
        high = std::max(high, heights[k]);
      }
    }
    peak = std::max(peak, std::max(-low, high));
    const float scale = peak + 1e-6f;
    for (float& v : heights) v = (v + scale) / (2 * scale);
  });
  fftwf_destroy_plan(plan);
  fftwf_free(data);

  printf("fft update, N = %-4d          %8.3f ms\n", n, ours);
  printf("fftw update, N = %-4d         %8.3f ms\n", n, peer);
  printf("fft ratio, N = %d %.3f\n", n, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
  const int rounds = smoke ? 1 : 50;

  auto perlin = std::make_unique<Hydrax::Noise::Perlin>();
  perlin->create();
  const Hydrax::Noise::Perlin::Options options = perlin->getOptions();
  float weights[8], sum = 0;
  for (int i = 0; i < 8; i++) sum += (weights[i] = std::pow(options.Falloff, static_cast<float>(i)));
  for (float& w : weights) w /= sum;
  const ImprovedNoise improved(1);

  volatile float sink = 0;
  const double ours = bestMs(rounds, [&] {
    perlin->update(kStep);
    float total = 0;
    for (int y = 0; y < kSide; y++) {
      for (int x = 0; x < kSide; x++) total += perlin->getValue(x * kSpacing, y * kSpacing);
    }
    sink = total;
  });
  float time = 0;
  const double reference = bestMs(rounds, [&] {
    time += kStep * options.Animspeed;
    float total = 0;
    for (int y = 0; y < kSide; y++) {
      for (int x = 0; x < kSide; x++) {
        float value = 0, frequency = options.Scale, speed = time;
        for (int o = 0; o < 8; o++, frequency *= 2, speed *= options.Timemulti) {
          value += weights[o] * improved.at(x * kSpacing * frequency, y * kSpacing * frequency, speed);
        }
        total += value;
      }
    }
    sink = total;
  });

  printf("best of %d rounds, %d x %d points\n", rounds, kSide, kSide);
  printf("perlin update + lookups       %8.3f ms\n", ours);
  printf("improved noise, 8 octaves     %8.3f ms\n", reference);
  printf("ratio %.3f\n", ours / reference);
  for (int n : {128, 256}) timeFFT(n, smoke ? 1 : 50);
  return 0;
}
