// Image files decoded for the PDF documents by our own readers (libjpeg and libpng, each behind its
// error handler), never by libharu's loaders, which believe what a file says: a page receives only
// pixels that decoded within the machine's bounds, or a JPEG file that decoded whole and clean and
// that a PDF reader decodes as ours did. Called by SPdfDoc::AddPageImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;    // width × height pixels of red, green, blue, top row first
  std::vector<uint8_t> alpha;  // width × height opacities, or empty for an opaque picture
  // The file itself, for a JPEG that goes into a document as it is (a DCT image, far smaller than
  // its pixels): one that decoded without a warning, in Huffman coding of 8 bits, grey, YCbCr or one
  // of Adobe's RGB, CMYK and YCCK, whose frame header libharu's walk of the segments finds where
  // ours did. Empty for every other picture.
  std::vector<uint8_t> jpeg;
};

// Decodes a JPEG or PNG file (told apart by their signatures); false with the reason, logging
// nothing. Pictures past imagemaxpixels and JPEG files of more scans than the bound are refused.
bool decodeImageFile(const std::string& path, DecodedImage& out, std::string& reason);
bool decodeImageBytes(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& reason);
