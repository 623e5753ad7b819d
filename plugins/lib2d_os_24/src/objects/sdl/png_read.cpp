// The PNG loader behind _LDalphaBitmap: libpng decodes the file into red-green-blue(-alpha) rows
// (readpng_init, readpng_get_bgcolor, readpng_prepare, readpng_get_image, readpng_cleanup over one
// reading state per load), which become a 24-bit colour bitmap and an 8-bit alpha layer. Failures
// answer NIL and log nothing, but for a picture past imagemaxpixels. The functions that hold
// libpng's jump target keep what they change in the state.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <png.h>

#include "alpha_bitmap.h"
#include "bitmap.h"
#include "blit_kernels.h"
#include "image_limits.h"
#include "lib2d.h"
#include "value_builders.h"

namespace {

struct PngReading {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  uint8_t* image = nullptr;
  png_bytepp rows = nullptr;
};

// libpng's messages are not ours to print: an error jumps back, a warning is dropped.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void readpng_cleanup(PngReading& s, bool freeImage) {
  if (freeImage) {
    free(s.image);
    s.image = nullptr;
  }
  free(s.rows);
  s.rows = nullptr;
  if (s.png && s.info) png_destroy_read_struct(&s.png, &s.info, nullptr);
  if (s.png) png_destroy_read_struct(&s.png, nullptr, nullptr);
  s.png = nullptr;
  s.info = nullptr;
}

int readpng_init(PngReading& s, FILE* file, png_uint_32* width, png_uint_32* height) {
  png_byte signature[8];
  if (fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return 1;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!s.png) return 4;
  s.info = png_create_info_struct(s.png);
  if (!s.info) {
    readpng_cleanup(s, false);
    return 4;
  }
  if (setjmp(png_jmpbuf(s.png))) {
    readpng_cleanup(s, false);
    return 2;
  }
  // No side of a picture may pass what the largest bitmap holds; the area is checked afterwards.
  png_set_user_limits(s.png, static_cast<png_uint_32>(lib2d::BITMAP_MAX_BYTES / 3),
                      static_cast<png_uint_32>(lib2d::BITMAP_MAX_BYTES / 4));
  png_init_io(s.png, file);
  png_set_sig_bytes(s.png, 8);
  png_read_info(s.png, s.info);
  png_get_IHDR(s.png, s.info, &s.width, &s.height, &s.bitDepth, &s.colourType, nullptr, nullptr, nullptr);
  *width = s.width;
  *height = s.height;
  return 0;
}

int readpng_get_bgcolor(PngReading& s, uint8_t* red, uint8_t* green, uint8_t* blue) {
  if (setjmp(png_jmpbuf(s.png))) {
    readpng_cleanup(s, false);
    return 2;
  }
  png_color_16p background = nullptr;
  if (!png_get_valid(s.png, s.info, PNG_INFO_bKGD) || !png_get_bKGD(s.png, s.info, &background)) return 1;
  if (s.bitDepth == 16) {
    *red = static_cast<uint8_t>(background->red >> 8);
    *green = static_cast<uint8_t>(background->green >> 8);
    *blue = static_cast<uint8_t>(background->blue >> 8);
  } else if (s.colourType == PNG_COLOR_TYPE_GRAY && s.bitDepth < 8) {
    int scale = s.bitDepth == 1 ? 255 : s.bitDepth == 2 ? 85 : 17;
    *red = *green = *blue = static_cast<uint8_t>(background->gray * scale);
  } else {
    *red = static_cast<uint8_t>(background->red);
    *green = static_cast<uint8_t>(background->green);
    *blue = static_cast<uint8_t>(background->blue);
  }
  return 0;
}

// Sets the transformations and updates the information: 0, or 2 after a libpng error.
int readpng_prepare(PngReading& s, int* channels, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(s.png))) {
    readpng_cleanup(s, true);
    return 2;
  }
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(s.png);
  if (s.colourType == PNG_COLOR_TYPE_GRAY && s.bitDepth < 8) png_set_expand(s.png);
  if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_expand(s.png);
  if (s.bitDepth == 16) png_set_strip_16(s.png);
  if (s.colourType == PNG_COLOR_TYPE_GRAY || s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
  // Adam7 files are gathered into whole rows before they are handed over.
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  *rowBytes = png_get_rowbytes(s.png, s.info);
  *channels = png_get_channels(s.png, s.info);
  return 0;
}

// Red, green, blue (and alpha) of one decoded row into row y of the colour bitmap and the layer.
void splitRow(const uint8_t* in, int channels, const lib2d::BitmapFields& colour, const lib2d::BitmapFields& layer,
              int32_t y) {
  uint8_t* out = colour.row(y);
  uint8_t* alpha = layer.row(y);
  for (int32_t x = 0; x < colour.width; x++, in += channels, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    alpha[x] = channels == 4 ? in[3] : 255;
  }
}

// Decodes the image into the two bitmaps: a plain file a row at a time through one row, an
// interlaced one through the whole image, whose passes revisit every row. False after a libpng
// error or when memory is lacking.
bool readpng_get_image(PngReading& s, int channels, size_t rowBytes, const lib2d::BitmapFields& colour,
                       const lib2d::BitmapFields& layer) {
  if (setjmp(png_jmpbuf(s.png))) {
    readpng_cleanup(s, true);
    return false;
  }
  bool interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
  s.image = static_cast<uint8_t*>(malloc(rowBytes * (interlaced ? s.height : 1)));
  if (!s.image) return false;
  if (interlaced) {
    s.rows = static_cast<png_bytepp>(malloc(sizeof(png_bytep) * s.height));
    if (!s.rows) return false;
    for (png_uint_32 y = 0; y < s.height; y++) s.rows[y] = s.image + y * rowBytes;
    png_read_image(s.png, s.rows);
    for (png_uint_32 y = 0; y < s.height; y++) splitRow(s.rows[y], channels, colour, layer, int32_t(y));
  } else {
    for (png_uint_32 y = 0; y < s.height; y++) {
      png_read_row(s.png, s.image, nullptr);
      splitRow(s.image, channels, colour, layer, int32_t(y));
    }
  }
  png_read_end(s.png, nullptr);
  return true;
}

// Every exit leaves the reading state to the caller's clean-up.
int loadPng(Mmachine* m, FILE* file, PngReading& s) {
  constexpr int ARITY = 2;  // channel, file
  png_uint_32 width = 0, height = 0;
  uint8_t red = 0, green = 0, blue = 0;
  if (!zelm::pngChunksWithinFile(file)) {
    zelm::logRefusal("_LDalphaBitmap", "the PNG file declares a chunk beyond its end");
    return answer(m, ARITY, NIL);
  }
  if (readpng_init(s, file, &width, &height) != 0 || readpng_get_bgcolor(s, &red, &green, &blue) == 2) {
    return answer(m, ARITY, NIL);
  }
  // The bitmaps' bounds hold before anything is decoded.
  if (!zelm::imageSizeAllowed("_LDalphaBitmap", width, height)) return answer(m, ARITY, NIL);
  int64_t colourBytes = ((int64_t(width) * 3 + 3) & ~int64_t(3)) * height;
  if (width < 1 || height < 1 || colourBytes > lib2d::BITMAP_MAX_BYTES) {
    ww->MMechostr(1, "Creation of graphical Buffer failed.\n");
    ww->MMechostr(1, "W=%d H=%d\n", static_cast<int>(width), static_cast<int>(height));
    return answer(m, ARITY, NIL);
  }
  int channels = 0;
  size_t rowBytes = 0;
  if (readpng_prepare(s, &channels, &rowBytes) != 0 || (channels != 3 && channels != 4)) {
    return answer(m, ARITY, NIL);
  }
  lib2d::BitmapFields colour, layer;
  // Stack: channel, file, then the colour bitmap, then the layer.
  if (ww->MMpush(m, ww->MMget(m, 1))) return -1;
  int k = newBitmapOnChannel(m, 24, int32_t(width), int32_t(height));
  if (k) return k;
  if (!lib2d::readLiveBitmap(m, ww->MMget(m, 0), colour)) {
    ww->MMpull(m);
    return answer(m, ARITY, NIL);
  }
  if (ww->MMpush(m, ww->MMget(m, 2))) return -1;
  k = newBitmapOnChannel(m, 8, int32_t(width), int32_t(height));
  if (k) return k;
  bool layerLive = lib2d::readLiveBitmap(m, ww->MMget(m, 0), layer);
  // No half alpha bitmap: what was made goes with its objects.
  if (!layerLive || !readpng_get_image(s, channels, rowBytes, colour, layer)) {
    ww->OBJdelTH(m, OBJTYPBITMAP, colour.handle);
    if (layerLive) ww->OBJdelTH(m, OBJTYPBITMAP, layer.handle);
    dropValues(m, 2);
    return answer(m, ARITY, NIL);
  }
  if (ww->MMpush(m, ITOO(_COLOR_BGR_TO_I(blue, green, red))) || ww->MMpush(m, NIL) || zelm::pushTuple(m, 4)) return -1;
  int32_t tuple = ww->MMpull(m);
  return answer(m, ARITY, tuple);
}

}  // namespace

int LDpngBitmap(Mmachine* m) {
  constexpr int ARITY = 2;
  std::string path;
  if (ww->MMget(m, 0) == NIL || ww->MMget(m, 1) == NIL || !zelm::stringArg(m, ww->MMget(m, 0), path)) {
    return answer(m, ARITY, NIL);
  }
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return answer(m, ARITY, NIL);
  PngReading s;
  int k = loadPng(m, file, s);
  readpng_cleanup(s, true);
  fclose(file);
  return k;
}

int _LDalphaBitmap(Mmachine* m) { return LDpngBitmap(m); }
