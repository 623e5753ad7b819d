// The BMP reader behind _LDbitmap and _LDbitmap8: uncompressed 8-, 16- and 24-bit files, bottom-up
// or top-down, into 24- or 8-bit records; and the header check of the window icon, which SDL reads.
// Sizes read from the file are believed only as far as the file holds them, before allocating.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include "bitmap.h"
#include "blit_kernels.h"
#include "image_limits.h"

namespace {

// Reads little-endian fields; a missing byte marks the reader as failed.
struct FieldReader {
  FILE* file;
  bool ok = true;
  uint32_t read(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) {
      int c = fgetc(file);
      if (c == EOF) ok = false;
      v |= uint32_t(c == EOF ? 0 : c) << (8 * i);
    }
    return v;
  }
};

struct Header {
  uint32_t signature, fileSize, pixelOffset, infoSize, planes, bitsPerPixel, compression, imageSize, coloursUsed;
  int32_t width, height;
};

bool readHeader(FILE* f, Header& h) {
  FieldReader r{f};
  h.signature = r.read(2);
  h.fileSize = r.read(4);
  r.read(4);
  h.pixelOffset = r.read(4);
  h.infoSize = r.read(4);
  h.width = int32_t(r.read(4));
  h.height = int32_t(r.read(4));
  h.planes = r.read(2);
  h.bitsPerPixel = r.read(2);
  h.compression = r.read(4);
  h.imageSize = r.read(4);
  r.read(4);
  r.read(4);
  h.coloursUsed = r.read(4);
  r.read(4);
  return r.ok;
}

// Reads `n` bytes of a row; bytes past the end of the file repeat the last byte read.
void readRow(FILE* f, uint8_t* out, size_t n, uint8_t& last) {
  size_t got = fread(out, 1, n, f);
  if (got > 0) last = out[got - 1];
  for (size_t i = got; i < n; i++) out[i] = last;
}

// Skips forward; a distance beyond what a seek can say goes to the end of the file.
void skipBytes(FILE* f, int64_t n) {
  if (n > LONG_MAX) {
    fseek(f, 0, SEEK_END);
  } else {
    fseek(f, long(n), SEEK_CUR);
  }
}

void freePixels(int32_t* record) {
  free(lib2d::readBitmapPointer(record, lib2d::BMREC_PIXELS));
  free(lib2d::readBitmapPointer(record, lib2d::BMREC_PALETTE));
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PIXELS, nullptr);
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PALETTE, nullptr);
}

// Converts one file row into one bitmap row; false for a depth the reader does not know.
bool convertRow(const uint8_t* in, uint8_t* out, int32_t width, int sourceBits, int targetBits, const Palette& palette) {
  for (int32_t x = 0; x < width; x++) {
    int r, g, b;
    if (sourceBits == 8) {
      if (targetBits == 8) {
        out[x] = in[x];
        continue;
      }
      r = palette.plane[0][in[x]], g = palette.plane[1][in[x]], b = palette.plane[2][in[x]];
    } else if (sourceBits == 16) {
      // 5-5-5 with red in the high field, as BMP files store it.
      int v = in[2 * x] | (in[2 * x + 1] << 8);
      r = ((v >> 10) & 31) * 8, g = ((v >> 5) & 31) * 8, b = (v & 31) * 8;
    } else if (sourceBits == 24) {
      b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
    } else {
      return false;
    }
    if (targetBits == 24) {
      out[3 * x] = uint8_t(b);
      out[3 * x + 1] = uint8_t(g);
      out[3 * x + 2] = uint8_t(r);
    } else {
      out[x] = uint8_t(nearestPaletteEntry(palette, r, g, b));
    }
  }
  return true;
}

// The bytes of an open file, or -1.
int64_t fileBytes(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// True when `rows` rows of `fileRow` bytes from the pixel offset, the last holding `pixelRow`
// bytes, lie inside a file of `size` bytes.
bool rowsFit(const Header& h, int64_t rows, int64_t fileRow, int64_t pixelRow, int64_t size) {
  return int64_t(h.pixelOffset) + fileRow * (rows - 1) + pixelRow <= size;
}

// Why an uncompressed file can't be believed (rows beyond its end, more pixels than the limit),
// logged for the native; true when it can.
bool declaredSizeBelieved(const char* native, const Header& h, int64_t rows, int64_t fileRow, int64_t pixelRow,
                          int64_t size) {
  if (!zelm::imageSizeAllowed(native, h.width, rows)) return false;
  if (rowsFit(h, rows, fileRow, pixelRow, size)) return true;
  zelm::logRefusal(native, "the BMP file declares rows beyond its end");
  return false;
}

void loadFrom(FILE* f, const char* path, int32_t* record, int targetBits) {
  const char* native = targetBits == 8 ? "_LDbitmap8" : "_LDbitmap";
  Header h;
  if (!readHeader(f, h)) return;
  if (h.signature != 0x4D42) {
    ww->MMechostr(1, "File \"%s\" isn't a BMP file : %d is found as file type.\n", path, int(h.signature));
    return;
  }
  int64_t rows = h.height < 0 ? -int64_t(h.height) : h.height;
  if (rows == 0 || h.width < 1 || rows > INT32_MAX) {
    ww->MMechostr(1, "Loading Bitmap failed.\n");
    return;
  }
  // Nothing is allocated for a file that can't be read: its kind is judged from the header alone.
  if (h.compression != 0) {
    ww->MMechostr(1, "Unsupported type of BMP compression :%d", int(h.compression));
    return;
  }
  int sourceBits = int(h.bitsPerPixel);
  if (sourceBits != 8 && sourceBits != 16 && sourceBits != 24) {
    if (targetBits == 24) ww->MMechostr(1, "Unsupported type of BMP Plans count :%d\n", int(h.planes));
    return;
  }
  int64_t fileRow = h.imageSize != 0 ? int64_t(h.imageSize) / rows : (int64_t(h.fileSize) - h.pixelOffset) / rows;
  int64_t pixelRow = int64_t(h.width) * (sourceBits / 8);
  if (fileRow < pixelRow) fileRow = pixelRow;
  if (!declaredSizeBelieved(native, h, rows, fileRow, pixelRow, fileBytes(f))) return;
  Palette palette;
  greyRamp(palette);
  if (h.bitsPerPixel == 8) {
    // Entries beyond the file's colour count are black.
    palette = Palette{};
    uint32_t colours = h.coloursUsed == 0 || h.coloursUsed > 256 ? 256 : h.coloursUsed;
    if (fseek(f, 14 + long(h.infoSize), SEEK_SET) == 0) {
      uint8_t entries[1024] = {};
      size_t got = fread(entries, 4, colours, f);
      for (size_t i = 0; i < got; i++) {
        palette.plane[0][i] = entries[4 * i + 2];
        palette.plane[1][i] = entries[4 * i + 1];
        palette.plane[2][i] = entries[4 * i];
      }
    }
  }
  record[lib2d::BMREC_WIDTH] = h.width;
  record[lib2d::BMREC_HEIGHT] = int32_t(rows);
  record[lib2d::BMREC_BITS_PER_PIXEL] = targetBits;
  record[lib2d::BMREC_BYTES_PER_PIXEL] = targetBits / 8;
  record[lib2d::BMREC_PALETTE_SIZE] = targetBits == 8 ? 256 : 0;
  // A 16- or 24-bit file loaded into 8 bits is projected onto the grey ramp it then carries.
  record[lib2d::BMREC_HANDLE] = ObjBitmap_New(record, &palette);
  lib2d::BitmapFields out = lib2d::readBitmapFields(record);
  if (!out.pixels || record[lib2d::BMREC_HANDLE] == 0) {
    ww->MMechostr(1, "Loading Bitmap failed.\n");
    freePixels(record);
    return;
  }
  std::vector<uint8_t> row(static_cast<size_t>(pixelRow));
  uint8_t last = 0;
  if (h.pixelOffset > uint32_t(LONG_MAX)) {
    fseek(f, 0, SEEK_END);
  } else {
    fseek(f, long(h.pixelOffset), SEEK_SET);
  }
  for (int64_t i = 0; i < rows; i++) {
    readRow(f, row.data(), row.size(), last);
    if (fileRow > pixelRow) skipBytes(f, fileRow - pixelRow);
    int32_t y = int32_t(h.height < 0 ? i : rows - 1 - i);
    convertRow(row.data(), out.row(y), h.width, sourceBits, targetBits, palette);
  }
}

}  // namespace

void LoadBMP(const char* path, int32_t* record, int targetBits) {
  FILE* f = fopen(path, "rb");
  if (!f) return;
  loadFrom(f, path, record, targetBits);
  fclose(f);
}

bool BMPheaderBelieved(const char* native, const char* path) {
  FILE* f = fopen(path, "rb");
  // What can't be opened or is no BMP is left to the loader, which says so.
  if (!f) return true;
  uint8_t b[54] = {};
  size_t got = fread(b, 1, sizeof b, f);
  int64_t size = fileBytes(f);
  fclose(f);
  auto u16 = [&b](int at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
  auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  if (got < 26 || u16(0) != 0x4D42) return true;
  uint32_t offset = u32(10), infoSize = u32(14);
  int64_t width, rows, bits;
  uint32_t compression = 0;
  if (infoSize == 12) {
    // The old core header: 16-bit sides, then planes and depth.
    width = u16(18);
    rows = u16(20);
    bits = u16(24);
  } else {
    if (got < 34) return true;
    width = int32_t(u32(18));
    int64_t height = int32_t(u32(22));
    rows = height < 0 ? -height : height;
    bits = u16(28);
    compression = u32(30);
  }
  if (!zelm::imageSizeAllowed(native, width, rows)) return false;
  // Plain rows and rows of bit fields have the size the header says; run-length rows are bounded
  // by the pixel count alone.
  bool plain = compression == 0 || compression == 3 || compression == 6;
  if (!plain || width < 1 || rows < 1 || bits < 1 || bits > 32) return true;
  int64_t stride = (width * bits + 31) / 32 * 4;
  if (int64_t(offset) + stride * rows <= size) return true;
  zelm::logRefusal(native, "the BMP file declares rows beyond its end");
  return false;
}
