// JPEG reading and writing for the image sets. libjpeg's own error handler ends the program, so each
// call installs one that jumps back here and fails only that call.
#include "ar2_jpeg.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// Decodes a JPEG from an open file into pixels and encodes a grey level into bytes, both through
// libjpeg. Both directions install the same error handlers and call setjmp before the first
// libjpeg call that can fail; a fatal error then jumps back to that point, where everything is
// released. Their working state lives on the heap, so what changed after setjmp is still intact
// after the jump. The base member has to stay first, because jumpBack casts libjpeg's error
// pointer to this whole struct.
struct JumpingErrors {
  jpeg_error_mgr base;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void jumpBack(j_common_ptr info) {
  JumpingErrors* errors = reinterpret_cast<JumpingErrors*>(info->err);
  info->err->format_message(info, errors->message);
  longjmp(errors->back, 1);
}

// Warnings about damaged data go to the kit's log instead of the standard error stream.
void logWarning(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  arLog("jpeg", AR_LOG_LEVEL_DEBUG, "%s\n", message);
}

// A warning while decoding means damaged data (a truncated or corrupt stream, which libjpeg would
// otherwise patch with grey): the image is refused.
void refuseDamage(j_common_ptr info, int level) {
  // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped.
  if (level < 0) jumpBack(info);
}

// jpeg_std_error fills the whole table, so the replacements must come after it. The writer keeps
// the standard emit_message, while the reader puts refuseDamage in its place.
void installErrors(JumpingErrors& errors) {
  jpeg_std_error(&errors.base);
  errors.base.error_exit = jumpBack;
  errors.base.output_message = logWarning;
  errors.message[0] = 0;
}

float densityDpi(const jpeg_decompress_struct& info) {
  if (info.density_unit == 1) return info.X_density;
  // Unit 2 is dots per centimetre: 40 of them make 101.6 dpi.
  if (info.density_unit == 2) return static_cast<float>(info.X_density * 2.54);
  return 0;
}

// What a read has allocated, kept outside the frame that setjmp returns into.
struct Decoding {
  jpeg_decompress_struct info;
  JumpingErrors errors;
  AR2JpegImageT* image = nullptr;
};

}  // namespace

AR2JpegImageT* ar2ReadJpegImage2(FILE* fp) {
  if (!fp) return nullptr;
  Decoding* d = new (std::nothrow) Decoding();
  if (!d) return nullptr;
  d->info.err = &d->errors.base;
  installErrors(d->errors);
  d->errors.base.emit_message = refuseDamage;
  if (setjmp(d->errors.back)) {
    jpeg_destroy_decompress(&d->info);
    ar2FreeJpegImage(&d->image);
    delete d;
    return nullptr;
  }
  jpeg_create_decompress(&d->info);
  jpeg_stdio_src(&d->info, fp);
  jpeg_read_header(&d->info, TRUE);
  long long pixels = static_cast<long long>(d->info.image_width) * d->info.image_height;
  long long bytes = pixels * d->info.num_components;
  // The bound is applied to samples, not pixels, so a three-channel image may have only a third of
  // 2^28 pixels. It is checked before decompression starts and before the pixels are allocated.
  if (pixels <= 0 || d->info.num_components <= 0 || bytes > AR2_MAX_LEVEL_PIXELS) {
    jpeg_destroy_decompress(&d->info);
    delete d;
    return nullptr;
  }
  jpeg_start_decompress(&d->info);
  size_t stride = static_cast<size_t>(d->info.output_width) * d->info.output_components;
  d->image = static_cast<AR2JpegImageT*>(calloc(1, sizeof(AR2JpegImageT)));
  if (d->image) d->image->image = static_cast<ARUint8*>(malloc(stride * d->info.output_height));
  if (!d->image || !d->image->image) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    // Takes the same way out as a libjpeg error, so the cleanup stands in one place.
    longjmp(d->errors.back, 1);
  }
  while (d->info.output_scanline < d->info.output_height) {
    // jpeg_read_scanlines advances output_scanline, which moves the row pointer and ends the loop.
    JSAMPROW row = d->image->image + stride * d->info.output_scanline;
    jpeg_read_scanlines(&d->info, &row, 1);
  }
  d->image->xsize = static_cast<int>(d->info.output_width);
  d->image->ysize = static_cast<int>(d->info.output_height);
  d->image->nc = d->info.output_components;
  d->image->dpi = densityDpi(d->info);
  // Damage can still be reported here, so the image stays in d, where the error path frees it,
  // until this has passed.
  jpeg_finish_decompress(&d->info);
  jpeg_destroy_decompress(&d->info);
  AR2JpegImageT* image = d->image;
  delete d;
  return image;
}

void ar2FreeJpegImage(AR2JpegImageT** jpegImage) {
  if (!jpegImage || !*jpegImage) return;
  free((*jpegImage)->image);
  free(*jpegImage);
  *jpegImage = nullptr;
}

namespace {

// libjpeg updates buffer and size while it writes; kept here, the error path sees their current
// values.
struct Encoding {
  jpeg_compress_struct info;
  JumpingErrors errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

}  // namespace

bool ar2AppendJpeg(const AR2ImageT& image, int quality, std::string& out) {
  // 65500 is the largest width or height libjpeg encodes.
  if (!image.imgBW || image.xsize <= 0 || image.ysize <= 0 || image.xsize > 65500 || image.ysize > 65500) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2WriteImageSet: level 0 cannot be stored as JPEG\n");
    return false;
  }
  Encoding* e = new (std::nothrow) Encoding();
  if (!e) return false;
  e->info.err = &e->errors.base;
  installErrors(e->errors);
  if (setjmp(e->errors.back)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2WriteImageSet: %s\n", e->errors.message);
    jpeg_destroy_compress(&e->info);
    free(e->buffer);
    delete e;
    return false;
  }
  jpeg_create_compress(&e->info);
  // The buffer comes from malloc and belongs to this function, which frees it on both ways out.
  jpeg_mem_dest(&e->info, &e->buffer, &e->size);
  e->info.image_width = static_cast<JDIMENSION>(image.xsize);
  e->info.image_height = static_cast<JDIMENSION>(image.ysize);
  e->info.input_components = 1;
  e->info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&e->info);
  jpeg_set_quality(&e->info, quality, TRUE);
  e->info.write_JFIF_header = TRUE;
  e->info.density_unit = 1;
  float dpi = image.dpi < 1 ? 1 : image.dpi > 65535 ? 65535 : image.dpi;
  // The density field is a whole number of 16 bits, so dpi is limited to 1 to 65535 and rounded:
  // 81.28 becomes 81.
  e->info.X_density = e->info.Y_density = static_cast<UINT16>(dpi + 0.5f);
  jpeg_start_compress(&e->info, TRUE);
  while (e->info.next_scanline < e->info.image_height) {
    JSAMPROW row = image.imgBW + static_cast<size_t>(e->info.next_scanline) * static_cast<size_t>(image.xsize);
    jpeg_write_scanlines(&e->info, &row, 1);
  }
  jpeg_finish_compress(&e->info);
  jpeg_destroy_compress(&e->info);
  // Buffer and size are final only after jpeg_finish_compress. Appending last also leaves out
  // unchanged when encoding fails.
  out.append(reinterpret_cast<const char*>(e->buffer), e->size);
  free(e->buffer);
  delete e;
  return true;
}
