// The height texel conversions: sixteen values per step with AVX2 where the processor has it (the
// conversion is most of a refresh's time beside the upload itself), one value at a time by the
// same rule for the rest of a row and on other processors.
#include "TexelConversion.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HYDRAX_TEXELS_AVX2 1
#endif

namespace Hydrax {
namespace Noise {

namespace {

uint16_t heightTexel(float height) {
  const float scaled = height * 65535.0f;
  // Not a number fails the comparison and reads as 0.
  if (!(scaled > 0.0f)) return 0;
  return static_cast<uint16_t>(static_cast<int32_t>(scaled < 65535.0f ? scaled : 65535.0f));
}

uint16_t packedTexel(int32_t value) {
  // Held to 16 bits before the offset, which then cannot overflow.
  const int32_t v = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
  return static_cast<uint16_t>(v + 32768);
}

#if defined(HYDRAX_TEXELS_AVX2)
bool hasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

__attribute__((target("avx2"))) __m256i heightOctet(const float* heights) {
  const __m256 top = _mm256_set1_ps(65535.0f);
  // max(x, 0) answers its second operand, 0, for not a number, as the rule above does.
  const __m256 scaled = _mm256_max_ps(_mm256_mul_ps(_mm256_loadu_ps(heights), top), _mm256_setzero_ps());
  return _mm256_cvttps_epi32(_mm256_min_ps(scaled, top));
}

// The packs work on each 128-bit half: the permutation puts the sixteen results back in order.
__attribute__((target("avx2"))) size_t heightTexelsAvx2(const float* heights, uint16_t* texels, size_t count) {
  size_t c = 0;
  for (; c + 16 <= count; c += 16) {
    const __m256i packed = _mm256_packus_epi32(heightOctet(heights + c), heightOctet(heights + c + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texels + c), _mm256_permute4x64_epi64(packed, 0xd8));
  }
  return c;
}

// The signed saturation of the pack is the clamp; flipping the top bit adds the offset.
__attribute__((target("avx2"))) size_t packedTexelsAvx2(const int32_t* values, uint16_t* texels, size_t count) {
  const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
  size_t c = 0;
  for (; c + 16 <= count; c += 16) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + c));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + c + 8));
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texels + c), _mm256_xor_si256(packed, offset));
  }
  return c;
}
#endif

}  // namespace

void heightTexels(const float* heights, uint16_t* texels, size_t count) {
  size_t c = 0;
#if defined(HYDRAX_TEXELS_AVX2)
  if (hasAvx2()) c = heightTexelsAvx2(heights, texels, count);
#endif
  for (; c < count; c++) texels[c] = heightTexel(heights[c]);
}

void packedTexels(const int32_t* values, uint16_t* texels, size_t count) {
  size_t c = 0;
#if defined(HYDRAX_TEXELS_AVX2)
  if (hasAvx2()) c = packedTexelsAvx2(values, texels, count);
#endif
  for (; c < count; c++) texels[c] = packedTexel(values[c]);
}

}  // namespace Noise
}  // namespace Hydrax
