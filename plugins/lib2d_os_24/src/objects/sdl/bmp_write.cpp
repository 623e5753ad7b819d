// The file natives of "bitmap.pkg": a 24-bit BMP, a BMP followed by a 1-bit mask, and an icon file
// of seven 32-bit images. Everything is checked before the file system is touched, and files are
// written under a temporary name and renamed into place, so a failed write leaves no half file.
#include <algorithm>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bitmap_natives.h"
#include "plugin_files.h"
#include "value_builders.h"

using lib2d::BitmapFields;

namespace {

// Appends the low byte first, the byte order BMP and ICO files use whatever the host's own order.
// Bits above the lowest 16 are dropped.
void put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}
// Low half first, so the four bytes also come out least significant first: 54 becomes 36 00 00 00
// in hexadecimal.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Builds 14 bytes of file header and 40 of image header. That sum is the 54 used both in the size
// field and as the offset of the pixels, so an added field would change both.
std::string bmpHeader(const BitmapFields& f) {
  std::string h;
  h += "BM";
  // Counts the header and the pixel rows only. The mask that GRSaveBitmapWithMask appends lies
  // beyond this size.
  put32(h, uint32_t(54 + f.byteSize()));
  put32(h, 0);
  put32(h, 54);
  put32(h, 40);
  put32(h, uint32_t(f.width));
  // A positive height tells BMP readers that the bottom row comes first, which is the order
  // writeBmp's loop follows.
  put32(h, uint32_t(f.height));
  put16(h, 1);
  put16(h, 24);
  for (int i = 0; i < 6; i++) put32(h, 0);
  return h;
}

// Header and rows, bottom row first, each padded with zero bytes to the record's row length.
bool writeBmp(zelm::AtomicFile& file, const BitmapFields& f) {
  std::string header = bmpHeader(f);
  if (!file.write(header.data(), header.size())) return false;
  // One buffer serves all rows. Only its first 3 * width bytes are ever overwritten, so the
  // padding after them keeps the zeros set here.
  std::vector<uint8_t> row(size_t(f.bytesPerLine), 0);
  size_t used = 3 * size_t(f.width);
  // y is signed so that the loop can end by passing below 0.
  for (int32_t y = f.height - 1; y >= 0; y--) {
    std::copy(f.row(y), f.row(y) + used, row.begin());
    if (!file.write(row.data(), row.size())) return false;
  }
  return true;
}

// Rounds the bits up to whole bytes, then the bytes up to a multiple of 4. Width 33 needs 5 bytes
// and gives 8; width 16 needs 2 and gives 4.
size_t maskRowBytes(int64_t width) { return size_t(((width + 7) / 8 + 3) / 4 * 4); }

// Mask rows, top row first: a bit set where the layer is 0, most significant bit first.
bool writeMask(zelm::AtomicFile& file, const BitmapFields& layer) {
  std::vector<uint8_t> row(maskRowBytes(layer.width));
  for (int32_t y = 0; y < layer.height; y++) {
    // Bits are only ORed in below, so without this reset a row would keep the bits of the one
    // above it.
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* in = layer.row(y);
    for (int32_t x = 0; x < layer.width; x++) {
      // Pixel 10, for instance, is byte 1 and bit 0x80 >> 2, that is 0x20.
      if (in[x] == 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }
    if (!file.write(row.data(), row.size())) return false;
  }
  return true;
}

// The path of a W argument, or empty for NIL.
std::string pathOf(Mmachine* m, int32_t value) {
  std::string path;
  if (value == NIL || !zelm::stringArg(m, value, path)) return std::string();
  return path;
}

// The depth is read only once the lookup has reported a live bitmap. The writers count on this
// test, since they take three bytes per pixel.
bool liveColourBitmap(Mmachine* m, int32_t value, BitmapFields& f) {
  return lookupBitmap(m, value, f) == BitmapState::Live && f.bitsPerPixel == 24;
}

// The directory in GRSaveBitmapAsICO has the count 7 written into it and into its first offset, so
// a change to this list must be made there too.
constexpr int ICON_SIZES[7] = {256, 128, 64, 48, 32, 24, 16};

// One icon image of size s: header, pixels and mask, bottom row first.
void iconImage(std::string& out, const BitmapFields& f, const BitmapFields* layer, int s) {
  put32(out, 40);
  put32(out, uint32_t(s));
  // The icon format wants the height doubled here, because it covers the colour rows and the mask
  // rows together.
  put32(out, uint32_t(2 * s));
  put16(out, 1);
  put16(out, 32);
  for (int i = 0; i < 6; i++) put32(out, 0);
  // Kept because the mask follows all the pixels, and its bits are derived from these same values.
  std::vector<uint8_t> alpha(size_t(s) * size_t(s));
  auto clamp = [](int64_t v, int64_t limit) { return v < 0 ? 0 : (v >= limit ? limit - 1 : v); };
  for (int i = s - 1; i >= 0; i--) {
    // Maps the centre of target row i to a source row. With height 100 and s = 16, row 0 gives
    // 2.625, so M is 2 and M1 is 3.
    int64_t M = clamp(int64_t(float(f.height) * (float(i) + 0.5f) / float(s) - 0.5f), f.height);
    int64_t M1 = M + 1 < f.height ? M + 1 : M;
    for (int j = 0; j < s; j++) {
      int64_t N = clamp(int64_t((float(j) + 0.5f) * float(f.width) / float(s) - 0.5f), f.width);
      int64_t N1 = N + 1 < f.width ? N + 1 : N;
      const uint8_t *a = f.row(int32_t(M)) + 3 * N, *b = f.row(int32_t(M)) + 3 * N1;
      const uint8_t *c = f.row(int32_t(M1)) + 3 * N, *d = f.row(int32_t(M1)) + 3 * N1;
      // A plain mean of a 2 by 2 block, rounded down: 10, 11, 11, 11 sum to 43 and give 10. The
      // block stays this size however far the picture is reduced.
      for (int k = 0; k < 3; k++) out.push_back(char((a[k] + b[k] + c[k] + d[k]) >> 2));
      // Opacity is taken from one source pixel and not averaged; without a layer the image is
      // fully opaque.
      uint8_t value = layer ? layer->row(int32_t(M))[N] : 255;
      alpha[size_t(i) * size_t(s) + size_t(j)] = value;
      out.push_back(char(value));
    }
  }
  size_t maskRow = maskRowBytes(s);
  for (int i = s - 1; i >= 0; i--) {
    std::string row(maskRow, '\0');
    for (int j = 0; j < s; j++) {
      if (alpha[size_t(i) * size_t(s) + size_t(j)] == 0) row[size_t(j) / 8] = char(row[size_t(j) / 8] | (0x80 >> (j % 8)));
    }
    out += row;
  }
}

}  // namespace

int GRSaveBitmap(Mmachine* m) {
  std::string path = pathOf(m, ww->MMget(m, 0));
  int32_t bitmap = ww->MMget(m, 1);
  BitmapFields f;
  if (path.empty() || bitmap == NIL) return answer(m, 2, NIL);
  if (!liveColourBitmap(m, bitmap, f)) {
    ww->MMechostr(16, "_SAVEbitmap : something wrong with the bitmap buffer\n");
    return answer(m, 2, NIL);
  }
  zelm::AtomicFile file(path);
  // The order matters: commit is reached only when header and rows have all been written.
  if (file.temporaryPath().empty() || !writeBmp(file, f) || !file.commit()) {
    ww->MMechostr(16, "_SAVEbitmap : unable to create file %s\n", path.c_str());
    return answer(m, 2, NIL);
  }
  return answer(m, 2, bitmap);
}

int GRSaveBitmapWithMask(Mmachine* m) {
  std::string path = pathOf(m, ww->MMget(m, 0));
  int32_t bitmap = ww->MMget(m, 2);
  BitmapFields f, layer;
  if (path.empty() || bitmap == NIL) return answer(m, 3, NIL);
  if (!liveColourBitmap(m, bitmap, f)) {
    ww->MMechostr(16, "_SAVEbitmapWithMask : something wrong with the bitmap buffer\n");
    return answer(m, 3, NIL);
  }
  // A layer that is not live is no error here: the bitmap is then written alone. A live one of the
  // wrong size or depth is refused.
  bool masked = lookupBitmap(m, ww->MMget(m, 1), layer) == BitmapState::Live;
  if (masked && (layer.width != f.width || layer.height != f.height || layer.bitsPerPixel != 8)) {
    ww->MMechostr(16, "_SAVEbitmapWithMask : ObjBitmap and ObjBitmap8 must have the same size\n");
    return answer(m, 3, NIL);
  }
  zelm::AtomicFile file(path);
  if (file.temporaryPath().empty() || !writeBmp(file, f) || (masked && !writeMask(file, layer)) || !file.commit()) {
    ww->MMechostr(16, "_SAVEbitmapWithMask : unable to create file %s\n", path.c_str());
    return answer(m, 3, NIL);
  }
  return answer(m, 3, bitmap);
}

int GRSaveBitmapAsICO(Mmachine* m) {
  std::string path = pathOf(m, ww->MMget(m, 0));
  int32_t bitmap = ww->MMget(m, 2);
  BitmapFields f, layer;
  if (path.empty() || bitmap == NIL) return answer(m, 3, NIL);
  if (!liveColourBitmap(m, bitmap, f)) {
    ww->MMechostr(16, "_SAVEbitmapAsICO : something wrong with the bitmap buffer\n");
    return answer(m, 3, NIL);
  }
  // Unlike in GRSaveBitmapWithMask, a layer that does not fit is ignored, and the icon comes out
  // opaque.
  bool withLayer = lookupBitmap(m, ww->MMget(m, 1), layer) == BitmapState::Live && layer.bitsPerPixel == 8 &&
                   layer.width == f.width && layer.height == f.height;
  std::string images;
  std::string directory;
  put16(directory, 0);
  put16(directory, 1);
  put16(directory, 7);
  // The first image starts after the 6-byte header and seven 16-byte entries, at 118. The 256
  // image takes 270376 bytes, so the second starts at 270494.
  uint32_t offset = 6 + 7 * 16;
  for (int s : ICON_SIZES) {
    size_t before = images.size();
    iconImage(images, f, withLayer ? &layer : nullptr, s);
    uint32_t length = uint32_t(images.size() - before);
    // One byte cannot hold 256; the icon format uses 0 for it.
    directory.push_back(char(s == 256 ? 0 : s));
    directory.push_back(char(s == 256 ? 0 : s));
    directory.push_back(0);
    directory.push_back(0);
    put16(directory, 1);
    put16(directory, 32);
    put32(directory, length);
    put32(directory, offset);
    offset += length;
  }
  std::string error;
  if (!zelm::writeFileAtomically(path, directory + images, error)) {
    ww->MMechostr(16, "_SAVEbitmapAsICO : unable to create file %s\n", path.c_str());
    return answer(m, 3, NIL);
  }
  return answer(m, 3, bitmap);
}
