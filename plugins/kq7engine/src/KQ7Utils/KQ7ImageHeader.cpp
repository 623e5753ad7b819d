// The image header readers of KQ7ImageHeader.h: one per format, each giving the declared size, the
// smallest file that encoding can hold it in, and what decoding it costs. The stb_image formats are
// recognised in stb_image's own order, so that the header read is the one it will decode.
#include "KQ7ImageHeader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace KQ7 {

namespace {

// The bytes of the file, read at an offset; reads past the end give 0 and mark the view short.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
  size_t Size() const { return size; }
  uint32_t U8(size_t at) const { return at < size ? data[at] : 0; }
  uint32_t Le16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
  uint32_t Be16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
  uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
  uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
  bool Starts(size_t at, const char* text) const {
    const size_t n = std::strlen(text);
    return at + n <= size && std::memcmp(data + at, text, n) == 0;
  }

 private:
  const uint8_t* data;
  size_t size;
};

uint64_t ceilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// What one reader found; `minimum` is the smallest file that can hold the declared pixels.
struct Found {
  uint64_t width = 0, height = 0, depth = 1, faces = 1;
  uint64_t minimum = 0;
  // Bytes per pixel of the decoder's work: its output, its own buffers, OGRE's copy; or, when a
  // reader knows better, the bytes of the whole work.
  uint64_t workPerPixel = 8;
  uint64_t work = 0;
  bool wide = false;
  // Set when the header is one, but declares more than the file or any decoder holds.
  bool tooMuch = false;
};

using Reader = bool (*)(const Bytes&, Found&, std::string&);

bool fail(std::string& reason, const char* why) {
  reason = why;
  return false;
}

// No decoder takes a side of more than 2^24 pixels; with the product bounded too, every size
// computed from the sides fits in 64 bits.
bool declaresTooMuch(Found& f, std::string& reason, const char* why) {
  f.tooMuch = true;
  return fail(reason, why);
}

bool sides(Found& f, std::string& reason) {
  constexpr uint64_t SIDE = uint64_t(1) << 24, PIXELS = uint64_t(1) << 48;
  if (f.width > SIDE || f.height > SIDE || f.depth > SIDE || f.width * f.height > PIXELS ||
      f.width * f.height * f.depth > PIXELS) {
    return declaresTooMuch(f, reason, "the file declares an image larger than any decoder takes");
  }
  return true;
}

// Deflate packs at most 1032 bytes into one.
constexpr uint64_t DEFLATE_RATIO = 1032;

bool png(const Bytes& b, Found& f, std::string& reason) {
  size_t at = 8;
  // The chunk an iPhone PNG puts before its header.
  if (b.Starts(at + 4, "CgBI")) at += 12 + b.Be32(at);
  if (!b.Starts(at + 4, "IHDR")) return fail(reason, "the PNG file has no header chunk first");
  f.width = b.Be32(at + 8);
  f.height = b.Be32(at + 12);
  if (!sides(f, reason)) return false;
  const uint32_t depth = b.U8(at + 16), colour = b.U8(at + 17);
  static const uint8_t CHANNELS[] = {1, 0, 3, 1, 2, 0, 4};
  if (colour >= std::size(CHANNELS) || CHANNELS[colour] == 0 || depth == 0 || depth > 16) {
    return fail(reason, "the PNG file's header declares no known pixel layout");
  }
  f.wide = depth == 16;
  const uint64_t rowBytes = ceilDiv(f.width * CHANNELS[colour] * depth, 8) + 1;
  f.minimum = rowBytes * f.height / DEFLATE_RATIO;
  f.workPerPixel = 4 * (f.wide ? 2 : 1) * 3;
  return true;
}

bool bmp(const Bytes& b, Found& f, std::string& reason) {
  const uint32_t offset = b.Le32(10), header = b.Le32(14);
  uint32_t bits = 0, compression = 0;
  if (header == 12) {
    f.width = b.Le16(18);
    f.height = b.Le16(20);
    bits = b.Le16(24);
  } else {
    f.width = b.Le32(18);
    const int32_t height = static_cast<int32_t>(b.Le32(22));
    f.height = height < 0 ? -int64_t(height) : height;
    bits = b.Le16(28);
    compression = b.Le32(30);
  }
  if (!sides(f, reason)) return false;
  if (compression == 1 || compression == 2 || compression >= 4) return fail(reason, "the BMP file is compressed");
  if (bits == 0 || bits > 32) return fail(reason, "the BMP file's header declares no known pixel size");
  const uint64_t stride = ceilDiv(f.width * bits, 32) * 4;
  f.minimum = f.height == 0 ? 0 : uint64_t(offset) + stride * (f.height - 1) + ceilDiv(f.width * bits, 8);
  return true;
}

bool gif(const Bytes& b, Found& f, std::string&) {
  f.width = b.Le16(6);
  f.height = b.Le16(8);
  // An LZW code gives at most 4096 pixels; stb_image keeps three pictures of four bytes a pixel.
  f.minimum = f.width * f.height / 8192;
  f.workPerPixel = 16;
  return true;
}

bool psd(const Bytes& b, Found& f, std::string& reason) {
  const uint32_t channels = b.Be16(12), bits = b.Be16(22);
  f.height = b.Be32(14);
  f.width = b.Be32(18);
  if (!sides(f, reason)) return false;
  if (b.Be16(24) != 3) return fail(reason, "the PSD file is not of RGB colours");
  if (channels > 16 || (bits != 8 && bits != 16)) return fail(reason, "the PSD file declares no known layout");
  f.wide = bits == 16;
  size_t at = 26;
  for (int section = 0; section < 3; section++) at += 4 + uint64_t(b.Be32(at));
  const uint32_t compression = b.Be16(at);
  const uint64_t samples = f.width * f.height * std::min<uint32_t>(channels, 4) * (bits / 8);
  // Raw samples, or runs of at most 128 in two bytes after a table of two bytes a row.
  f.minimum = at + 2 + (compression == 0 ? samples : f.height * channels * 2 + samples / 64);
  f.workPerPixel = 16;
  return true;
}

bool pic(const Bytes& b, Found& f, std::string&) {
  f.width = b.Be16(92);
  f.height = b.Be16(94);
  // Each row takes at least one packet of a count and a value.
  f.minimum = 104 + f.height * 2;
  return true;
}

// Whether stb_image (2.27) decodes every 16-bit window of coded bits with this Huffman table
// (sixteen counts of codes by length) inside it: its slow path takes the first length whose codes
// reach past the window and indexes its symbols by the window's bits of that length, which for
// some tables of lengths a file gives lands outside them (an assertion in a debug build, a read
// outside the table in others). The table is built the way stb_image builds it.
bool huffmanTableDecodes(const uint8_t counts[16]) {
  constexpr int FAST_BITS = 9;
  uint8_t size[257];
  uint16_t code[256];
  int delta[17] = {0};
  uint32_t maxcode[18] = {0};
  int k = 0;
  for (int i = 0; i < 16; i++) {
    for (int j = 0; j < counts[i]; j++) size[k++] = static_cast<uint8_t>(i + 1);
  }
  const int codes = k;
  size[k] = 0;
  uint32_t next = 0;
  k = 0;
  for (int j = 1; j <= 16; j++) {
    delta[j] = k - static_cast<int>(next);
    if (size[k] == j) {
      while (size[k] == j) code[k++] = static_cast<uint16_t>(next++);
      if (next - 1 >= (1u << j)) return false;
    }
    maxcode[j] = next << (16 - j);
    next <<= 1;
  }
  maxcode[17] = 0xffffffff;
  // The windows that begin with a code of FAST_BITS or fewer are decoded by a table of their own.
  bool fast[1 << FAST_BITS] = {false};
  for (int i = 0; i < codes; i++) {
    if (size[i] > FAST_BITS) continue;
    const int first = code[i] << (FAST_BITS - size[i]);
    for (int j = 0; j < (1 << (FAST_BITS - size[i])); j++) fast[first + j] = true;
  }
  // The windows below maxcode[k] and not below the lengths before take length k: each k-bit value
  // of them, unless its first bits are a fast code, must name a symbol of that length and code.
  uint32_t low = 0;
  for (int length = FAST_BITS + 1; length <= 16; length++) {
    const uint32_t high = std::min<uint32_t>(maxcode[length], 0x10000);
    for (uint32_t bits = low >> (16 - length); high > low && bits <= (high - 1) >> (16 - length); bits++) {
      if (fast[bits >> (length - FAST_BITS)]) continue;
      const int symbol = static_cast<int>(bits) + delta[length];
      if (symbol < 0 || symbol >= codes || size[symbol] != length || code[symbol] != bits) return false;
    }
    low = std::max(low, high);
  }
  return true;
}

// Every Huffman table of a JPEG file, between its scans too: stb_image (2.27) builds a table of as
// many codes as its sixteen counts add up to into room for 256, writing past it for more, decodes
// with it as huffmanTableDecodes tells, and decodes a scan with tables the file never defined.
bool jpegTablesFit(const Bytes& b) {
  bool defined[2][4] = {{false}};  // DC, AC
  size_t at = 2;
  while (at + 4 <= b.Size()) {
    const uint32_t marker = b.U8(at + 1);
    if (marker == 0xD9 && b.U8(at) == 0xFF) break;
    // stb_image passes over bytes between segments to the next marker.
    if (b.U8(at) != 0xFF || marker == 0xFF || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += (b.U8(at) != 0xFF || marker == 0xFF) ? 1 : 2;
      continue;
    }
    const size_t end = at + 2 + b.Be16(at + 2);
    for (size_t table = at + 4; marker == 0xC4 && table < end;) {
      uint8_t counts[16];
      uint32_t codes = 0;
      for (size_t i = 0; i < 16; i++) codes += counts[i] = static_cast<uint8_t>(b.U8(table + 1 + i));
      if ((b.U8(table) >> 4) > 1 || (b.U8(table) & 15) > 3 || codes > 256 || !huffmanTableDecodes(counts)) return false;
      defined[b.U8(table) >> 4][b.U8(table) & 15] = true;
      table += 17 + codes;
    }
    // A scan decodes its DC coefficients (but in refinements) and its AC ones with its tables.
    if (marker == 0xDA) {
      const uint32_t components = b.U8(at + 4);
      const size_t spectrum = at + 5 + 2 * components;
      const bool dc = b.U8(spectrum) == 0 && (b.U8(spectrum + 2) >> 4) == 0, ac = b.U8(spectrum + 1) > 0;
      for (uint32_t c = 0; c < components; c++) {
        const uint32_t tables = b.U8(at + 6 + 2 * c);
        if ((dc && !defined[0][(tables >> 4) & 3]) || (ac && !defined[1][tables & 3])) return false;
      }
    }
    at = end;
    // The coded data of a scan runs to the next marker, as stb_image reads it: 0xFF bytes, then one
    // that is neither 0 (a stuffed 0xFF) nor a restart.
    while (marker == 0xDA && at < b.Size()) {
      if (b.U8(at) != 0xFF) {
        at++;
        continue;
      }
      size_t next = at + 1;
      while (next < b.Size() && b.U8(next) == 0xFF) next++;
      const uint32_t code = b.U8(next);
      if (next < b.Size() && code != 0 && !(code >= 0xD0 && code <= 0xD7)) {
        at = next - 1;
        break;
      }
      at = next + 1;
    }
  }
  return true;
}

// The frame header of a JPEG file: after the start of image, the markers up to the first start of
// frame; a baseline file codes each 8 x 8 block of each component in two bits at least.
bool jpeg(const Bytes& b, Found& f, std::string& reason) {
  if (!jpegTablesFit(b)) return declaresTooMuch(f, reason, "the JPEG file declares a Huffman table its decoder cannot hold");
  size_t at = 2;
  while (at + 4 <= b.Size()) {
    if (b.U8(at) != 0xFF) return fail(reason, "the JPEG file's markers are broken");
    const uint32_t marker = b.U8(at + 1);
    if (marker == 0xFF) {
      at++;
      continue;
    }
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      f.height = b.Be16(at + 5);
      f.width = b.Be16(at + 7);
      const uint32_t components = b.U8(at + 9);
      if (components != 1 && components != 3 && components != 4) {
        return fail(reason, "the JPEG file declares no known component count");
      }
      uint32_t hMax = 1, vMax = 1, blocksPerUnit = 0;
      for (uint32_t c = 0; c < components; c++) {
        const uint32_t sampling = b.U8(at + 11 + 3 * c);
        hMax = std::max(hMax, sampling >> 4);
        vMax = std::max(vMax, sampling & 15);
        blocksPerUnit += (sampling >> 4) * (sampling & 15);
      }
      const uint64_t units = ceilDiv(f.width, 8 * hMax) * ceilDiv(f.height, 8 * vMax);
      f.minimum = marker == 0xC2 ? 0 : units * blocksPerUnit / 4;
      f.workPerPixel = 4 * 4;
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) break;
    // Markers without a length: start of image, restarts.
    at += (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) ? 2 : 2 + b.Be16(at + 2);
  }
  return fail(reason, "the JPEG file has no frame header");
}

// The whole numbers of a PNM header, with its white space and comments, as stb_image reads them.
bool pnm(const Bytes& b, Found& f, std::string& reason) {
  size_t at = 2;
  uint64_t values[3] = {0, 0, 0};
  for (uint64_t& value : values) {
    while (at < b.Size()) {
      const uint32_t c = b.U8(at);
      if (c == '#') {
        while (at < b.Size() && b.U8(at) != '\n' && b.U8(at) != '\r') at++;
      } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
        at++;
      } else {
        break;
      }
    }
    size_t digits = 0;
    while (at < b.Size() && b.U8(at) >= '0' && b.U8(at) <= '9' && digits++ < 10) value = value * 10 + b.U8(at++) - '0';
    if (digits == 0 || digits > 10) return fail(reason, "the PNM file's header is broken");
  }
  if (values[2] == 0 || values[2] > 65535) return fail(reason, "the PNM file declares no known sample size");
  f.width = values[0];
  f.height = values[1];
  if (!sides(f, reason)) return false;
  f.wide = values[2] > 255;
  const uint64_t channels = b.U8(1) == '6' ? 3 : 1;
  // One white space byte ends the header; the samples are raw.
  f.minimum = at + 1 + f.width * f.height * channels * (f.wide ? 2 : 1);
  return true;
}

// The run-length coded scan lines of a Radiance file, each four runs of components of `width`
// values: stb_image (2.27) reads a run of no value, or the end of the file, as such a run for ever.
// A scan line without the coding's mark turns the rest of the file into plain pixels, which end.
bool hdrRunsEnd(const Bytes& b, size_t at, uint64_t width, uint64_t height) {
  for (uint64_t line = 0; line < height; line++) {
    if (b.U8(at) != 2 || b.U8(at + 1) != 2 || (b.U8(at + 2) & 0x80)) return true;
    if ((b.U8(at + 2) << 8 | b.U8(at + 3)) != width) return true;
    at += 4;
    for (int component = 0; component < 4; component++) {
      for (uint64_t done = 0; done < width;) {
        if (at >= b.Size()) return false;
        const uint32_t count = b.U8(at);
        const uint64_t values = count > 128 ? count - 128 : count;
        if (values == 0) return false;
        // A run longer than what is left of the line stb_image refuses by itself.
        if (values > width - done) return true;
        at += count > 128 ? 2 : 1 + count;
        done += values;
      }
    }
  }
  return true;
}

// A Radiance file: lines up to an empty one, then "-Y height +X width"; the scan lines are either
// four bytes a pixel, or run-length coded (two bytes at least for 127 samples of each component).
bool hdr(const Bytes& b, Found& f, std::string& reason) {
  size_t at = 0;
  bool format = false;
  std::string text;
  for (;;) {
    text.clear();
    while (at < b.Size() && b.U8(at) != '\n' && text.size() < 1024) text += static_cast<char>(b.U8(at++));
    if (at >= b.Size()) return fail(reason, "the HDR file's header is broken");
    at++;
    if (text == "FORMAT=32-bit_rle_rgbe") format = true;
    if (text.empty()) break;
  }
  if (!format) return fail(reason, "the HDR file is of no known format");
  text.clear();
  while (at < b.Size() && b.U8(at) != '\n' && text.size() < 1024) text += static_cast<char>(b.U8(at++));
  at++;
  unsigned long long height = 0, width = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "-Y %llu +X %llu%c", &height, &width, &tail) != 2) {
    return fail(reason, "the HDR file declares no known orientation");
  }
  f.width = width;
  f.height = height;
  if (!sides(f, reason)) return false;
  const bool runs = width >= 8 && width < 32768 && b.U8(at) == 2 && b.U8(at + 1) == 2 && !(b.U8(at + 2) & 0x80);
  if (runs && !hdrRunsEnd(b, at, f.width, f.height)) {
    return declaresTooMuch(f, reason, "the HDR file's runs end before its scan lines do");
  }
  f.minimum = at + (runs ? f.height * (4 + 8 * ceilDiv(f.width, 127)) : f.width * f.height * 4);
  // Three floats a pixel, then three bytes.
  f.workPerPixel = 12 + 3 + 4;
  return true;
}

bool tga(const Bytes& b, Found& f, std::string& reason) {
  const uint32_t idLength = b.U8(0), mapType = b.U8(1), type = b.U8(2), bits = b.U8(16);
  const uint32_t mapLength = b.Le16(5), mapBits = b.U8(7);
  f.width = b.Le16(12);
  f.height = b.Le16(14);
  if (mapType > 1 || (mapType == 1 && type != 1 && type != 9) ||
      (mapType == 0 && type != 2 && type != 3 && type != 10 && type != 11) || bits == 0 || bits > 32) {
    return fail(reason, "the file is of no image format the engine reads");
  }
  const uint64_t pixelBytes = ceilDiv(bits, 8);
  const uint64_t start = 18 + idLength + (mapType == 1 ? mapLength * ceilDiv(mapBits, 8) : 0);
  // Raw pixels, or packets of one count byte and one pixel for up to 128 of them.
  f.minimum = start + (type < 8 ? f.width * f.height * pixelBytes : ceilDiv(f.width * f.height, 128) * (1 + pixelBytes));
  return true;
}

// OGRE's DDS codec: the header's size, faces, depth and levels, and the bytes of each level in
// the source format (blocks of 4 x 4 for the compressed ones, whole pixels for the others).
bool dds(const Bytes& b, Found& f, std::string& reason) {
  if (!b.Starts(0, "DDS ") || b.Le32(4) != 124 || b.Le32(76) != 32) return fail(reason, "the file is no DDS file");
  f.height = b.Le32(12);
  f.width = b.Le32(16);
  const uint32_t caps1 = b.Le32(108), caps2 = b.Le32(112), formatFlags = b.Le32(80);
  const uint64_t levels = (caps1 & 0x00400000) ? ((b.Le32(28) - 1) & 0xFF) + 1 : 1;
  if (caps2 & 0x200) {
    f.faces = 6;
  } else if (caps2 & 0x00200000) {
    f.depth = b.Le32(24);
  }
  size_t data = 128;
  uint64_t blockBytes = 0, pixelBytes = 0;
  if (formatFlags & 4) {
    const uint32_t fourCC = b.Le32(84);
    struct Code {
      const char* name;
      uint32_t block, pixel;
    };
    static const Code CODES[] = {{"DXT1", 8, 0}, {"DXT2", 16, 0}, {"DXT3", 16, 0}, {"DXT4", 16, 0}, {"DXT5", 16, 0},
                                 {"ATI1", 8, 0}, {"BC4U", 8, 0},  {"BC4S", 8, 0},  {"ATI2", 16, 0}, {"BC5U", 16, 0},
                                 {"BC5S", 16, 0}};
    for (const Code& code : CODES) {
      if (b.Starts(84, code.name)) blockBytes = code.block;
    }
    // Direct3D's float formats by number: R16F to A32B32G32R32F.
    static const uint8_t FLOATS[] = {2, 4, 8, 4, 8, 16};
    if (fourCC >= 111 && fourCC <= 116) pixelBytes = FLOATS[fourCC - 111];
    if (b.Starts(84, "DX10")) {
      data += 20;
      const uint32_t dxgi = b.Le32(128);
      // The DXGI formats OGRE reads, by number: the bytes of one pixel, or of one block (B).
      struct Dxgi {
        uint8_t first, last, bytes;
        bool block;
      };
      static const Dxgi DXGI[] = {{2, 4, 16, false},  {6, 8, 12, false},  {10, 14, 8, false},  {16, 18, 8, false},
                                  {24, 32, 4, false}, {34, 38, 4, false},  {41, 43, 4, false},  {49, 52, 2, false},
                                  {54, 59, 2, false}, {61, 65, 1, false},  {80, 81, 8, true},   {83, 84, 16, true},
                                  {85, 86, 2, false}, {87, 88, 4, false},  {95, 96, 16, true},  {98, 99, 16, true}};
      for (const Dxgi& d : DXGI) {
        if (dxgi >= d.first && dxgi <= d.last) (d.block ? blockBytes : pixelBytes) = d.bytes;
      }
    }
  } else {
    const uint32_t bits = b.Le32(88);
    if (bits % 8 == 0 && bits >= 8 && bits <= 128) pixelBytes = bits / 8;
  }
  if (!blockBytes && !pixelBytes) return fail(reason, "the DDS file is of no known pixel format");
  if (!sides(f, reason)) return false;
  if (f.width == 0 || f.height == 0 || f.depth == 0) return fail(reason, "the DDS file declares no pixels");
  uint64_t largest = std::max({f.width, f.height, f.depth}), possible = 1;
  while (largest >>= 1) possible++;
  if (levels > possible) return declaresTooMuch(f, reason, "the DDS file declares more levels than its size has");
  uint64_t bytes = 0, pixels = 0, w = f.width, h = f.height, d = f.depth;
  for (uint64_t level = 0; level < levels; level++) {
    bytes += blockBytes ? ceilDiv(w, 4) * ceilDiv(h, 4) * d * blockBytes : w * h * d * pixelBytes;
    pixels += w * h * d;
    w = std::max<uint64_t>(1, w / 2);
    h = std::max<uint64_t>(1, h / 2);
    d = std::max<uint64_t>(1, d / 2);
  }
  f.minimum = data + bytes * f.faces;
  // Compressed levels OGRE unpacks into four bytes a pixel when the renderer cannot take them.
  f.work = pixels * f.faces * std::max<uint64_t>(pixelBytes, 4);
  return true;
}

// The bytes of one level of OGRE's compressed formats by GL internal format, as OGRE sizes them:
// blocks of bw x bh, or PVRTC's padded sizes.
struct KtxFormat {
  uint32_t gl;
  uint8_t blockWidth, blockHeight, bytes;
};
const KtxFormat KTX_FORMATS[] = {
    {37492, 4, 4, 8},   {37496, 4, 4, 8},   {37494, 4, 4, 8},   {35986, 4, 4, 8},   {35987, 4, 4, 16},
    {34798, 4, 4, 16},  {33777, 4, 4, 8},   {33778, 4, 4, 16},  {33779, 4, 4, 16},  {0x93B0, 4, 4, 16},
    {0x93B1, 5, 4, 16}, {0x93B2, 5, 5, 16}, {0x93B3, 6, 5, 16}, {0x93B4, 6, 6, 16}, {0x93B5, 8, 5, 16},
    {0x93B6, 8, 6, 16}, {0x93B7, 8, 8, 16}, {0x93B8, 10, 5, 16}, {0x93B9, 10, 6, 16}, {0x93BA, 10, 8, 16},
    {0x93BB, 10, 10, 16}, {0x93BC, 12, 10, 16}, {0x93BD, 12, 12, 16},
};

uint64_t ktxLevelBytes(uint32_t gl, uint64_t w, uint64_t h) {
  // PVRTC at four and two bits a pixel, padded to 8 x 8 and 16 x 8.
  if (gl == 0x8c00 || gl == 0x8c02) return (std::max<uint64_t>(w, 8) * std::max<uint64_t>(h, 8) * 4 + 7) / 8;
  if (gl == 0x8c01 || gl == 0x8c03) return (std::max<uint64_t>(w, 16) * std::max<uint64_t>(h, 8) * 2 + 7) / 8;
  for (const KtxFormat& k : KTX_FORMATS) {
    if (k.gl == gl) return ceilDiv(w, k.blockWidth) * ceilDiv(h, k.blockHeight) * k.bytes;
  }
  // OGRE takes every other format for ETC1.
  return ceilDiv(w, 4) * ceilDiv(h, 4) * 8;
}

// OGRE's KTX reader writes each level where its computed size puts it, for as many bytes as the
// file says: a level whose size is not the computed one writes past the picture.
bool ktx(const Bytes& b, Found& f, std::string& reason) {
  static const uint8_t IDENTIFIER[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
  for (size_t i = 0; i < sizeof IDENTIFIER; i++) {
    if (b.U8(i) != IDENTIFIER[i]) return fail(reason, "the file is no KTX file");
  }
  if (b.Le32(12) != 0x04030201) return fail(reason, "the KTX file is not little-endian");
  const uint32_t gl = b.Le32(28), levels = b.Le32(56);
  f.width = b.Le32(36);
  f.height = b.Le32(40);
  f.faces = b.Le32(52);
  if (f.faces != 1 && f.faces != 6) return fail(reason, "the KTX file declares neither one face nor six");
  if (f.width == 0 || f.height == 0 || levels == 0) return fail(reason, "the KTX file declares no pixels");
  if (!sides(f, reason)) return false;
  uint64_t largest = std::max(f.width, f.height), possible = 1;
  while (largest >>= 1) possible++;
  if (levels > possible) return declaresTooMuch(f, reason, "the KTX file declares more levels than its size has");
  uint64_t at = 64 + uint64_t(b.Le32(60)), w = f.width, h = f.height;
  for (uint32_t level = 0; level < levels; level++) {
    const uint64_t bytes = ktxLevelBytes(gl, w, h);
    if (b.Le32(at) != bytes) return declaresTooMuch(f, reason, "a KTX level of another size than its pixels take");
    at += 4 + bytes * f.faces;
    w = std::max<uint64_t>(1, w / 2);
    h = std::max<uint64_t>(1, h / 2);
  }
  f.minimum = at;
  return true;
}

bool pkm(const Bytes& b, Found& f, std::string& reason) {
  if (!b.Starts(0, "PKM ")) return fail(reason, "the file is no PKM file");
  const uint64_t paddedWidth = b.Be16(8), paddedHeight = b.Be16(10);
  f.width = b.Be16(12);
  f.height = b.Be16(14);
  // OGRE reads the padded size but uploads the picture's own.
  const uint64_t stored = paddedWidth * paddedHeight / 2;
  if (stored < ceilDiv(f.width, 4) * ceilDiv(f.height, 4) * 8) {
    return declaresTooMuch(f, reason, "the PKM file's padding is smaller than its picture");
  }
  f.minimum = 16 + stored;
  return true;
}

bool astc(const Bytes& b, Found& f, std::string& reason) {
  if (b.Le32(0) != 0x5CA1AB13) return fail(reason, "the file is no ASTC file");
  const uint32_t bw = b.U8(4), bh = b.U8(5), bd = b.U8(6);
  static const uint8_t BLOCKS[][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                      {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
  bool known = false;
  for (const auto& block : BLOCKS) known |= block[0] == bw && block[1] == bh;
  if (!known || bd != 1) return fail(reason, "the ASTC file's blocks are of no known size");
  f.width = b.U8(7) | b.U8(8) << 8 | b.U8(9) << 16;
  f.height = b.U8(10) | b.U8(11) << 8 | b.U8(12) << 16;
  f.depth = b.U8(13) | b.U8(14) << 8 | b.U8(15) << 16;
  if (!sides(f, reason)) return false;
  f.minimum = 16 + ceilDiv(f.width, bw) * ceilDiv(f.height, bh) * 16 * f.depth;
  return true;
}

struct Format {
  const char* name;
  Reader read;
  // The first bytes that tell the format, for stb_image's formats; OGRE's are named by the codec.
  bool (*recognise)(const Bytes&);
};

bool isPng(const Bytes& b) { return b.Starts(0, "\x89PNG\r\n\x1a\n"); }
bool isBmp(const Bytes& b) {
  const uint32_t header = b.Le32(14);
  return b.Starts(0, "BM") && (header == 12 || header == 40 || header == 56 || header == 108 || header == 124);
}
bool isGif(const Bytes& b) { return b.Starts(0, "GIF87a") || b.Starts(0, "GIF89a"); }
bool isPsd(const Bytes& b) { return b.Starts(0, "8BPS"); }
bool isPic(const Bytes& b) { return b.Starts(0, "\x53\x80\xF6\x34") && b.Starts(88, "PICT"); }
bool isJpeg(const Bytes& b) { return b.U8(0) == 0xFF && b.U8(1) == 0xD8; }
bool isPnm(const Bytes& b) { return b.Starts(0, "P5") || b.Starts(0, "P6"); }
bool isHdr(const Bytes& b) { return b.Starts(0, "#?RADIANCE\n") || b.Starts(0, "#?RGBE\n"); }
bool anything(const Bytes&) { return true; }

// stb_image's order, TGA last: it has no signature of its own.
const Format STB_FORMATS[] = {
    {"png", png, isPng},    {"bmp", bmp, isBmp},   {"gif", gif, isGif}, {"psd", psd, isPsd}, {"pic", pic, isPic},
    {"jpeg", jpeg, isJpeg}, {"pnm", pnm, isPnm},   {"hdr", hdr, isHdr}, {"tga", tga, anything},
};
const Format OGRE_FORMATS[] = {
    {"dds", dds, nullptr},
    {"ktx", ktx, nullptr},
    {"pkm", pkm, nullptr},
    {"astc", astc, nullptr},
};

}  // namespace

bool SImageHeader::Read(const uint8_t* data, size_t size, const std::string& codecType) {
  const Bytes bytes(data, size);
  const Format* format = nullptr;
  for (const Format& f : OGRE_FORMATS) {
    if (codecType == f.name) format = &f;
  }
  for (const Format& f : STB_FORMATS) {
    if (!format && f.recognise(bytes)) format = &f;
  }
  Found found;
  if (!format->read(bytes, found, reason)) {
    refused = found.tooMuch;
    return false;
  }
  this->format = format->name;
  width = found.width;
  height = found.height;
  depth = found.depth;
  faces = found.faces;
  wide = found.wide;
  if (Pixels() == 0) {
    reason = "the " + this->format + " file declares no pixels";
    return false;
  }
  minimumBytes = found.minimum;
  decodeBytes = (found.work ? found.work : Pixels() * found.workPerPixel) + size;
  return true;
}

}  // namespace KQ7
