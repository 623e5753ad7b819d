// The readers of image_file.h. Each library's error handler jumps back into the one function that
// set the jump target; what that function changes after it lives in the reading state the caller
// owns, so nothing read after a jump sits in a register, and the state's destructor releases the
// library's objects on every exit.
#include "image_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "image_limits.h"

namespace {

const uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};
const uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(const uint8_t* bytes, size_t size, const uint8_t* signature, size_t length) {
  return size >= length && memcmp(bytes, signature, length) == 0;
}

bool sizeAllowed(uint64_t width, uint64_t height, std::string& reason) {
  if (width == 0 || height == 0) {
    reason = "the image has no pixels";
    return false;
  }
  uint64_t limit = uint64_t(zelm::imageMaxPixels());
  if (width * height <= limit) return true;
  char text[160];
  snprintf(text, sizeof text, "an image of %llu x %llu pixels passes imagemaxpixels (%llu)",
           static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
           static_cast<unsigned long long>(limit));
  reason = text;
  return false;
}

// --- JPEG ----------------------------------------------------------------------------------------

// `cinfo` stays the first member: the library's callbacks find the reading from it.
struct JpegReading {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  std::string* reason = nullptr;
  bool created = false;
  ~JpegReading() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

void jpegFailed(j_common_ptr c) {
  JpegReading* r = reinterpret_cast<JpegReading*>(c);
  char text[JMSG_LENGTH_MAX];
  (*c->err->format_message)(c, text);
  *r->reason = std::string("the JPEG file does not decode: ") + text;
  longjmp(r->jump, 1);
}

// Warnings (a stream cut short is read as grey) are not ours to print.
void jpegWarning(j_common_ptr) {}

void jpegScans(j_common_ptr c) {
  JpegReading* r = reinterpret_cast<JpegReading*>(c);
  const char* reason = zelm::jpegStopReason(r->cinfo.input_scan_number);
  if (!reason) return;
  *r->reason = reason;
  longjmp(r->jump, 1);
}

// One decoded row of grey, RGB or inverted CMYK (as libjpeg delivers Adobe files) into RGB.
void jpegRow(const jpeg_decompress_struct& c, const uint8_t* in, uint8_t* out) {
  for (JDIMENSION x = 0; x < c.output_width; x++, out += 3) {
    if (c.out_color_space == JCS_GRAYSCALE) {
      out[0] = out[1] = out[2] = in[x];
    } else if (c.out_color_space == JCS_RGB) {
      memcpy(out, in + 3 * x, 3);
    } else {
      const uint8_t* p = in + 4 * x;
      for (int i = 0; i < 3; i++) out[i] = static_cast<uint8_t>(p[i] * p[3] / 255);
    }
  }
}

// Colour spaces that a PDF reader takes from a DCT stream as our reader does. Without an Adobe marker
// a PDF reader reads three components as YCbCr, where libjpeg reads components named R, G, B as RGB;
// four components our pixels and libharu's image both take as Adobe's inverted CMYK.
bool readersAgreeOnColours(const jpeg_decompress_struct& c) {
  switch (c.num_components) {
    case 1:
      return c.jpeg_color_space == JCS_GRAYSCALE;
    case 3:
      return c.jpeg_color_space == JCS_YCbCr || (c.jpeg_color_space == JCS_RGB && c.saw_Adobe_marker);
    case 4:
      return (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK) && c.saw_Adobe_marker;
    default:
      return false;
  }
}

// libharu reads a JPEG's size and components from the first baseline, extended or progressive frame
// header that its walk of the segments meets, trusting every length on the way. True when that walk,
// made strictly (each marker where the previous segment ends, each length within the file, no scan
// or other frame before it), finds the frame that libjpeg decoded.
bool frameWhereLibharuReadsIt(const uint8_t* bytes, size_t size, const jpeg_decompress_struct& c) {
  for (size_t at = 2; at + 4 <= size;) {
    const unsigned marker = unsigned(bytes[at]) << 8 | bytes[at + 1];
    const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    // Fill bytes, markers without a length and lengths past the end read differently in the two.
    if (marker < 0xFFC0 || marker == 0xFFFF || (marker >= 0xFFD0 && marker <= 0xFFD9) || length < 2 ||
        at + 2 + length > size) {
      return false;
    }
    if (marker == 0xFFC0 || marker == 0xFFC1 || marker == 0xFFC2) {
      const uint8_t* frame = bytes + at + 4;
      return length >= 8 && frame[0] == 8 && (unsigned(frame[1]) << 8 | frame[2]) == c.image_height &&
             (unsigned(frame[3]) << 8 | frame[4]) == c.image_width && frame[5] == c.num_components;
    }
    const bool otherFrame = marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC;
    if (otherFrame || marker == 0xFFDA) return false;
    at += 2 + length;
  }
  return false;
}

bool decodeJpeg(JpegReading& r, const uint8_t* bytes, size_t size, DecodedImage& out) {
  if (setjmp(r.jump)) return false;
  r.cinfo.err = jpeg_std_error(&r.errors);
  r.errors.error_exit = jpegFailed;
  r.errors.output_message = jpegWarning;
  jpeg_create_decompress(&r.cinfo);
  r.created = true;
  r.progress = {};
  r.progress.progress_monitor = jpegScans;
  r.cinfo.progress = &r.progress;
  jpeg_mem_src(&r.cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&r.cinfo, TRUE);
  if (!sizeAllowed(r.cinfo.image_width, r.cinfo.image_height, *r.reason)) return false;
  J_COLOR_SPACE space = r.cinfo.out_color_space;
  if (space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_CMYK) {
    *r.reason = "the JPEG file's colour space is neither grey, RGB nor CMYK";
    return false;
  }
  jpeg_start_decompress(&r.cinfo);
  const jpeg_decompress_struct& c = r.cinfo;
  out.width = c.output_width;
  out.height = c.output_height;
  out.rgb.resize(size_t(out.width) * out.height * 3);
  JSAMPARRAY line = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&r.cinfo), JPOOL_IMAGE,
                                           c.output_width * JDIMENSION(c.output_components), 1);
  while (c.output_scanline < c.output_height) {
    uint8_t* row = out.rgb.data() + size_t(c.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&r.cinfo, line, 1);
    jpegRow(c, line[0], row);
  }
  jpeg_finish_decompress(&r.cinfo);
  if (r.errors.num_warnings == 0 && !c.arith_code && c.data_precision == 8 && readersAgreeOnColours(c) &&
      frameWhereLibharuReadsIt(bytes, size, c)) {
    out.jpeg.assign(bytes, bytes + size);
  }
  return true;
}

// --- PNG -----------------------------------------------------------------------------------------

struct PngReading {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const uint8_t* bytes = nullptr;
  size_t size = 0, at = 0;
  std::string* reason = nullptr;
  std::vector<uint8_t> image;
  std::vector<png_bytep> rows;
  ~PngReading() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void pngFailed(png_structp png, png_const_charp message) {
  PngReading* r = static_cast<PngReading*>(png_get_error_ptr(png));
  *r->reason = std::string("the PNG file does not decode: ") + message;
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t n) {
  PngReading* r = static_cast<PngReading*>(png_get_io_ptr(png));
  if (r->size - r->at < n) png_error(png, "the file is cut short");
  memcpy(out, r->bytes + r->at, n);
  r->at += n;
}

// Red, green, blue and perhaps alpha of one row into the picture.
void pngRow(const uint8_t* in, int channels, uint32_t y, DecodedImage& out) {
  uint8_t* rgb = out.rgb.data() + size_t(y) * out.width * 3;
  uint8_t* alpha = out.alpha.empty() ? nullptr : out.alpha.data() + size_t(y) * out.width;
  for (uint32_t x = 0; x < out.width; x++, in += channels, rgb += 3) {
    memcpy(rgb, in, 3);
    if (alpha) alpha[x] = in[3];
  }
}

// True when every chunk fits in the bytes: libpng allocates what a chunk declares before reading it.
bool pngChunksWithinBytes(const uint8_t* bytes, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
  if (!file) return false;
  const bool fits = zelm::pngChunksWithinFile(file);
  fclose(file);
  return fits;
}

bool decodePng(PngReading& r, DecodedImage& out) {
  if (!pngChunksWithinBytes(r.bytes, r.size)) {
    *r.reason = "the PNG file declares a chunk beyond its end";
    return false;
  }
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngFailed, pngWarning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    *r.reason = "libpng could not start";
    return false;
  }
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r, pngRead);
  png_read_info(r.png, r.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (!sizeAllowed(width, height, *r.reason)) return false;
  png_set_expand(r.png);
  if (depth == 16) png_set_strip_16(r.png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  int passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  int channels = png_get_channels(r.png, r.info);
  size_t rowBytes = png_get_rowbytes(r.png, r.info);
  if ((channels != 3 && channels != 4) || rowBytes < size_t(width) * channels) {
    *r.reason = "the PNG file decodes to no RGB picture";
    return false;
  }
  out.width = width;
  out.height = height;
  out.rgb.resize(size_t(width) * height * 3);
  if (channels == 4) out.alpha.resize(size_t(width) * height);
  // Interlaced passes revisit every row: only they need the whole image at once.
  r.image.resize(rowBytes * (passes > 1 ? height : 1));
  if (passes > 1) {
    r.rows.resize(height);
    for (png_uint_32 y = 0; y < height; y++) r.rows[y] = r.image.data() + y * rowBytes;
    png_read_image(r.png, r.rows.data());
    for (png_uint_32 y = 0; y < height; y++) pngRow(r.rows[y], channels, y, out);
  } else {
    for (png_uint_32 y = 0; y < height; y++) {
      png_read_row(r.png, r.image.data(), nullptr);
      pngRow(r.image.data(), channels, y, out);
    }
  }
  png_read_end(r.png, nullptr);
  return true;
}

// An alpha layer that is opaque everywhere says nothing: the picture goes without a mask.
void dropOpaqueAlpha(DecodedImage& out) {
  for (uint8_t a : out.alpha) {
    if (a != 255) return;
  }
  out.alpha.clear();
}

}  // namespace

bool decodeImageBytes(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& reason) {
  out = DecodedImage();
  bool decoded;
  if (startsWith(bytes, size, JPEG_SIGNATURE, sizeof JPEG_SIGNATURE)) {
    JpegReading r;
    r.reason = &reason;
    decoded = decodeJpeg(r, bytes, size, out);
  } else if (startsWith(bytes, size, PNG_SIGNATURE, sizeof PNG_SIGNATURE)) {
    PngReading r;
    r.bytes = bytes;
    r.size = size;
    r.reason = &reason;
    decoded = decodePng(r, out);
  } else {
    reason = "the file is no JPEG or PNG image";
    return false;
  }
  if (!decoded) {
    out = DecodedImage();
    return false;
  }
  dropOpaqueAlpha(out);
  return true;
}

bool decodeImageFile(const std::string& path, DecodedImage& out, std::string& reason) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  // No file of a picture within the bound is larger than eight bytes a pixel and its chunks.
  if (size < 0 || uint64_t(size) > uint64_t(zelm::imageMaxPixels()) * 8 + (1u << 20)) {
    reason = size < 0 ? "cannot read " + path : path + " is larger than any image within imagemaxpixels";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    reason = "cannot read " + path;
    return false;
  }
  return decodeImageBytes(bytes.data(), bytes.size(), out, reason);
}
