// Image files decoded for the PDF documents by our own readers (libjpeg and libpng, each behind its
// error handler), never by libharu's loaders, which believe what a file says: a page receives only
// pixels that decoded within the machine's bounds. Called by SPdfDoc::AddPageImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;    // width × height pixels of red, green, blue, top row first
  std::vector<uint8_t> alpha;  // width × height opacities, or empty for an opaque picture
};

// Decodes a JPEG or PNG file (told apart by their signatures); false with the reason, logging
// nothing. Pictures past imagemaxpixels and JPEG files of more scans than the bound are refused.
bool decodeImageFile(const std::string& path, DecodedImage& out, std::string& reason);
bool decodeImageBytes(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& reason);
