// The GPU normal map's height texels: the FFT noise's heights and the Perlin noise's packed values
// turned into 16-bit texels, written straight into a locked texture row by the noises' refresh.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Hydrax {
namespace Noise {

// Heights of [0, 1] as texels of [0, 65535] (truncated); anything else is held to the range and
// not a number reads as 0.
void heightTexels(const float* heights, uint16_t* texels, size_t count);
// Packed values held to [-32768, 32767], then offset by 32768.
void packedTexels(const int32_t* values, uint16_t* texels, size_t count);

}  // namespace Noise
}  // namespace Hydrax
