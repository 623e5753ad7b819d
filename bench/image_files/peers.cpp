// The direct library calls of peers.h, compiled with -O2.
#include "peers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

namespace {

// Holds the reference work of the image benchmark and the writers of its input files. The JPEG
// functions differ only in where bytes come from or go to: each creates its libjpeg object,
// attaches a source or destination, and leaves the scanline loop to one of two shared helpers.
// Decoded pixels are dropped, since only the time counts. libjpeg's standard error handler ends
// the process on a fatal error, so a corrupt JPEG does not come back as false.
void encodeRows(jpeg_compress_struct& c, const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, because the defaults are derived from it. The quality
  // follows, as the defaults would overwrite its tables.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // libjpeg advances next_scanline itself, which also ends the loop. At width 1920, row 2 starts
    // at byte 2 * 1920 * 3 = 11520. The cast is needed because JSAMPROW is not const; the
    // compressor only reads the row.
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * width * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
}

void decodeRows(jpeg_decompress_struct& d) {
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  // The output size is read after jpeg_start_decompress, which settles it. A 1920 x 1080 RGB
  // picture takes 5760 bytes a row and 6220800 in all.
  size_t line = size_t(d.output_width) * d.output_components;
  std::vector<uint8_t> out(line * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[line * d.output_scanline];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
}

}  // namespace

bool peerDecodeJpegFile(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  jpeg_decompress_struct d;
  jpeg_error_mgr e;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  decodeRows(d);
  jpeg_destroy_decompress(&d);
  fclose(f);
  return true;
}

bool writeJpeg(const char* path, const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  return peerEncodeJpegFile(path, rgb, width, height, quality);
}

bool peerEncodeJpegFile(const char* path, const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  encodeRows(c, rgb, width, height, quality);
  jpeg_destroy_compress(&c);
  // A failing close counts as a failed write, because buffered data may only reach the file here.
  return fclose(f) == 0;
}

// The finished file appears under `path` only through the final rename, so until then a previous
// file there stays whole.
bool peerEncodeJpegFileDurably(const char* path, const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  std::string temporary = std::string(path) + ".new";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  encodeRows(c, rgb, width, height, quality);
  jpeg_destroy_compress(&c);
  // fflush has to come first: fsync only covers what has already left the stdio buffer.
  bool ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
  // fclose stands first so that the file is closed even when flushing failed; the rename happens
  // only if everything before it succeeded.
  return fclose(f) == 0 && ok && rename(temporary.c_str(), path) == 0;
}

bool peerJpegRoundTrip(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  // With a null buffer, jpeg_mem_dest allocates and grows the memory itself and stores the final
  // address and size here when compression finishes.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &bytes, &size);
  encodeRows(c, rgb, width, height, quality);
  jpeg_destroy_compress(&c);
  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes, size);
  decodeRows(d);
  jpeg_destroy_decompress(&d);
  // The decoder reads straight from this buffer, so it is released only after decoding. It came
  // from malloc, and destroying the compressor does not free it.
  free(bytes);
  return true;
}

bool peerReadPng(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 width, height;
  int depth, type;
  png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
  // Palette images, grey below 8 bits and tRNS transparency are expanded to full 8-bit channels.
  // The RGBA file from writePng meets none of these conditions, nor the two below.
  if (type == PNG_COLOR_TYPE_PALETTE || (type == PNG_COLOR_TYPE_GRAY && depth < 8) ||
      png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_expand(png);
  }
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Applies the requested transformations to the info, so the row size read next describes the
  // converted pixels: 1920 * 4 = 7680 bytes for 8-bit RGBA.
  png_read_update_info(png, info);
  size_t line = png_get_rowbytes(png, info);
  std::vector<uint8_t> image(line * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; y++) rows[y] = &image[y * line];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

// Asks for three channels whatever the file holds. A null result, stb_image's sign of failure,
// becomes false.
bool peerLoadTga(const char* path) {
  int w, h, n;
  stbi_uc* pixels = stbi_load(path, &w, &h, &n, 3);
  stbi_image_free(pixels);
  return pixels != nullptr;
}

bool writePng(const char* path, const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alpha, int width,
              int height) {
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(width) * 4);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      // Interleaves the two sources: three colour bytes from `rgb`, then the pixel's alpha as the
      // fourth.
      memcpy(&row[size_t(x) * 4], &rgb[(size_t(y) * width + x) * 3], 3);
      row[size_t(x) * 4 + 3] = alpha[size_t(y) * width + x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

bool writeRunLengthTga(const char* path, const std::vector<uint8_t>& rgb, int width, int height) {
  std::string file(18, '\0');
  file[2] = 10;
  // Sizes are stored low byte first: 1920 is 0x0780 and becomes 0x80, 0x07.
  file[12] = char(width), file[13] = char(width >> 8), file[14] = char(height), file[15] = char(height >> 8);
  file[16] = 24;
  // Marks the first row as the top one, so rows can be written in the order of `rgb`.
  file[17] = 0x20;
  // Runs of equal pixels become run packets, the rest raw packets, never across a row.
  for (int y = 0; y < height; y++) {
    const uint8_t* row = &rgb[size_t(y) * width * 3];
    auto bgr = [&](int x) { return std::string{char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])}; };
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && run < 128 && memcmp(row + 3 * x, row + 3 * (x + run), 3) == 0) run++;
      if (run > 1) {
        // The high bit marks a run and the low seven bits hold its length less one, hence the
        // limit of 128. Five equal pixels become 0x84 and one pixel, 4 bytes instead of 15.
        file += char(0x80 | (run - 1));
        file += bgr(x);
        x += run;
        continue;
      }
      // Grows while neighbours differ, so it also takes the first pixel of a following run. For A
      // B C C C the raw packet holds A B C, with header 2, and the remaining C C become a run.
      int raw = 1;
      while (x + raw < width && raw < 128 && memcmp(row + 3 * (x + raw - 1), row + 3 * (x + raw), 3) != 0) raw++;
      file += char(raw - 1);
      for (int i = 0; i < raw; i++) file += bgr(x + i);
      x += raw;
    }
  }
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
  return fclose(f) == 0 && ok;
}
