// The plain loops the bitmap benchmark measures the plugin's kernels against.
#pragma once

#include <cstddef>
#include <cstdint>

void peerCopy(uint8_t* dst, const uint8_t* src, size_t bytes);
void peerKeyedCopy(uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int width, int height, int key);
void peerNearest(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int dw, int dh, int sw,
                 int sh);
void peerBlend(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, ptrdiff_t stride, ptrdiff_t alphaStride,
               int width, int height);
// stb_image's reader on a file: the pixels, freed by the caller with peerFree.
uint8_t* peerLoad(const char* path, int* width, int* height);
void peerFree(uint8_t* pixels);
