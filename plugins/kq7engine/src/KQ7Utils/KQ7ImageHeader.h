// Our own reading of an image file's header before anything decodes it: every format the engine
// decodes (stb_image's, told apart by their first bytes as stb_image tells them; OGRE's DDS, KTX,
// PKM and ASTC codecs, by the codec's type), the size it declares, and whether the file is long
// enough to hold that many pixels in its encoding. The engine's image checks call it before any
// decoder allocates the picture; needs nothing of OGRE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KQ7 {

class SImageHeader {
 public:
  // Reads the header of the `size` bytes at `data`; `codecType` is the type of the codec that
  // will decode them (OGRE names a codec after the file's extension). False, with the reason,
  // for a header that is not one, or declares more than any decoder takes.
  bool Read(const uint8_t* data, size_t size, const std::string& codecType);
  const std::string& Reason() const { return reason; }
  // After a false Read: true when the header is one but declares more than any decoder takes (a
  // file to refuse), false for a file that is no image of the format.
  bool Refused() const { return refused; }

  // The format the header is of ("png", "jpeg", "bmp", "tga", "gif", "psd", "pic", "pnm", "hdr",
  // "dds", "ktx", "pkm", "astc").
  std::string format;
  uint64_t width = 0, height = 0, depth = 1, faces = 1;
  // Whether the samples are 16 bits wide (PNG and PNM; stb_image keeps them so when asked).
  bool wide = false;
  // The most memory its decoding takes, the decoded picture and the decoder's own buffers.
  uint64_t decodeBytes = 0;
  // The smallest file its encoding can hold the declared pixels in: a shorter one lies.
  uint64_t minimumBytes = 0;

  // Width × height × depth × faces: what imagemaxpixels bounds.
  uint64_t Pixels() const { return width * height * depth * faces; }

 private:
  std::string reason;
  bool refused = false;
};

}  // namespace KQ7
