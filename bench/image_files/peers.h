// The libraries called directly, as the image benchmark's measures: libjpeg-turbo decoding a file
// to RGB rows, encoding rows to a file and a memory round trip, libpng's png_read_image with the
// loader's transformations, and stb_image reading a TGA. Each returns false when the work failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool peerDecodeJpegFile(const char* path);
bool peerEncodeJpegFile(const char* path, const std::vector<uint8_t>& rgb, int width, int height, int quality);
// The same, written beside the path, flushed to disk and renamed over it, as the native replaces a file.
bool peerEncodeJpegFileDurably(const char* path, const std::vector<uint8_t>& rgb, int width, int height, int quality);
bool peerJpegRoundTrip(const std::vector<uint8_t>& rgb, int width, int height, int quality);
bool peerReadPng(const char* path);
bool peerLoadTga(const char* path);

// The files the benchmark reads, written from `rgb` (and `alpha` for the PNG).
bool writeJpeg(const char* path, const std::vector<uint8_t>& rgb, int width, int height, int quality);
bool writePng(const char* path, const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alpha, int width,
              int height);
bool writeRunLengthTga(const char* path, const std::vector<uint8_t>& rgb, int width, int height);
