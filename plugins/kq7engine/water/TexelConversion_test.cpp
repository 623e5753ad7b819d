// The height texel conversions over values in and out of range, at every place of a run long
// enough for the wide steps and the one-by-one rest, writing nothing past the run.
#include "TexelConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

template <typename Value>
struct Case {
  Value value;
  uint16_t texel;
};

// Runs of every length up to 40 starting at every case, so each case meets the wide steps and the
// rest; the texel after the run keeps its guard.
template <typename Value, typename Convert>
void expectTexels(const std::vector<Case<Value>>& cases, Convert convert) {
  const uint16_t guard = 0x1234;
  for (size_t count = 0; count <= 40; count++) {
    for (size_t first = 0; first < cases.size(); first++) {
      std::vector<Value> values(count);
      for (size_t k = 0; k < count; k++) values[k] = cases[(first + k) % cases.size()].value;
      std::vector<uint16_t> texels(count + 1, guard);
      convert(values.data(), texels.data(), count);
      for (size_t k = 0; k < count; k++) {
        ASSERT_EQ(texels[k], cases[(first + k) % cases.size()].texel) << "count " << count << " place " << k;
      }
      ASSERT_EQ(texels[count], guard) << "count " << count;
    }
  }
}

TEST(WaterTexelConversion, HeightsAreTruncatedAndHeldToTheRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case<float>> cases = {
      {0.0f, 0},         {1.0f, 65535},     {0.5f, 32767},    {0.25f, 16383},
      {1.0f / 65535, 1}, {1e-9f, 0},        {-0.25f, 0},      {1.5f, 65535},
      {3e9f, 65535},     {inf, 65535},      {-inf, 0},        {std::numeric_limits<float>::quiet_NaN(), 0},
      {-0.0f, 0},        {0.75f, 49151},    {-3e9f, 0},       {std::numeric_limits<float>::max(), 65535},
      {0.125f, 8191}};
  expectTexels(cases, Hydrax::Noise::heightTexels);
}

TEST(WaterTexelConversion, PackedValuesAreHeldToSixteenBitsAndOffset) {
  const std::vector<Case<int32_t>> cases = {
      {0, 32768},       {1, 32769},       {-1, 32767},     {32767, 65535},
      {32768, 65535},   {-32768, 0},      {-32769, 0},     {40000, 65535},
      {-40000, 0},      {std::numeric_limits<int32_t>::max(), 65535},
      {std::numeric_limits<int32_t>::min(), 0},           {1234, 34002},
      {-1234, 31534},   {65536, 65535},   {-65536, 0},     {100, 32868},
      {7, 32775}};
  expectTexels(cases, Hydrax::Noise::packedTexels);
}

}  // namespace
