// The libjpeg steps of jpeg_coder.h. Every function that sets a jump target keeps only plain data
// between it and the library calls; what a step changes lives in the decoder or the target, which
// the caller owns, so nothing read after a jump sits in a register.
#include "jpeg_coder.h"

#include <cstring>

#include "image_limits.h"
#include "lib2d/bitmap_record.h"
#include "plugin_kernel.h"

namespace {

void exitToStep(j_common_ptr c) { longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }

// Warnings ("Premature end of JPEG file") and traces go to the log, never to standard error.
void logMessage(j_common_ptr c) {
  char text[JMSG_LENGTH_MAX];
  (*c->err->format_message)(c, text);
  ww->MMechostr(16, "%s\n", text);
}

void logFailure(j_common_ptr c) {
  ww->MMechostr(16, "jpeg : error\n");
  logMessage(c);
}

jpeg_error_mgr* installErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.pub);
  errors.pub.error_exit = exitToStep;
  errors.pub.output_message = logMessage;
  return &errors.pub;
}

j_common_ptr common(JpegDecoder& d) { return reinterpret_cast<j_common_ptr>(&d.cinfo); }

// A step's jump back: the refusal was logged by the monitor, libjpeg's errors are logged here.
bool failStep(JpegDecoder& d) {
  if (!d.refused) logFailure(common(d));
  return false;
}

// libjpeg calls it while it reads the stream; each scan of a progressive file is a pass over the
// whole picture, so their number is bounded, and a program asked to end does not wait for the rest.
void boundDecoding(j_common_ptr c) {
  JpegDecoder* d = reinterpret_cast<JpegDecoder*>(c);
  const char* reason = zelm::jpegStopReason(d->cinfo.input_scan_number);
  if (!reason) return;
  zelm::logRefusal(d->native, reason);
  d->refused = true;
  longjmp(d->errors.jump, 1);
}

// Creates the decompressor; the source is attached by the caller inside its own jump target.
void create(JpegDecoder& d) {
  d.created = false;
  d.refused = false;
  d.cinfo.err = installErrors(d.errors);
  jpeg_create_decompress(&d.cinfo);
  d.progress = {};
  d.progress.progress_monitor = boundDecoding;
  d.cinfo.progress = &d.progress;
  d.created = true;
}

}  // namespace

bool jpegBeginFile(JpegDecoder& d, FILE* file) {
  d.created = false;
  if (setjmp(d.errors.jump)) return failStep(d);
  create(d);
  jpeg_stdio_src(&d.cinfo, file);
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

bool jpegBeginMemory(JpegDecoder& d, const uint8_t* bytes, size_t size) {
  d.created = false;
  if (setjmp(d.errors.jump)) return failStep(d);
  create(d);
  jpeg_mem_src(&d.cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

bool jpegChooseOutput(JpegDecoder& d) {
  switch (d.cinfo.out_color_space) {
    case JCS_RGB:
      // libjpeg-turbo writes the bitmap's byte order itself; the pixels are those of RGB output.
      d.cinfo.out_color_space = JCS_EXT_BGR;
      return true;
    case JCS_GRAYSCALE:
    case JCS_CMYK:
      return true;
    default:
      ww->MMechostr(16, "[ERROR] Unsupported color space for jpeg file, must be RGB, Grayscale or CMYK!\n");
      return false;
  }
}

bool jpegSizeAllowed(const JpegDecoder& d) {
  int64_t width = d.cinfo.image_width, height = d.cinfo.image_height;
  if (!zelm::imageSizeAllowed(d.native, width, height)) return false;
  if (width >= 1 && height >= 1 && jpegBytesPerLine(width) * height <= lib2d::BITMAP_MAX_BYTES) return true;
  ww->MMechostr(1, "Creation of graphical Buffer failed.\n");
  ww->MMechostr(1, "W=%d H=%d\n", static_cast<int>(width), static_cast<int>(height));
  return false;
}

bool jpegStart(JpegDecoder& d) {
  if (setjmp(d.errors.jump)) return failStep(d);
  jpeg_start_decompress(&d.cinfo);
  return true;
}

bool jpegReadRows(JpegDecoder& d, uint8_t* pixels, ptrdiff_t stride) {
  if (setjmp(d.errors.jump)) return failStep(d);
  jpeg_decompress_struct& c = d.cinfo;
  const JDIMENSION width = c.output_width;
  if (c.out_color_space == JCS_EXT_BGR) {
    // Straight into the bitmap, as many rows a call as libjpeg gives.
    JSAMPROW rows[16];
    while (c.output_scanline < c.output_height) {
      JDIMENSION n = c.output_height - c.output_scanline;
      if (n > 16) n = 16;
      for (JDIMENSION i = 0; i < n; i++) rows[i] = pixels + ptrdiff_t(c.output_scanline + i) * stride;
      jpeg_read_scanlines(&c, rows, n);
    }
  } else {
    JSAMPARRAY line = (*c.mem->alloc_sarray)(common(d), JPOOL_IMAGE, width * JDIMENSION(c.output_components), 1);
    while (c.output_scanline < c.output_height) {
      uint8_t* out = pixels + ptrdiff_t(c.output_scanline) * stride;
      jpeg_read_scanlines(&c, line, 1);
      const uint8_t* in = line[0];
      if (c.out_color_space == JCS_GRAYSCALE) {
        for (JDIMENSION x = 0; x < width; x++, out += 3) out[0] = out[1] = out[2] = in[x];
      } else {
        // CMYK as libjpeg delivers Adobe files: inverted, so that k = 255 is no black at all.
        for (JDIMENSION x = 0; x < width; x++, in += 4, out += 3) {
          double k = in[3];
          out[0] = static_cast<uint8_t>(in[2] * k / 255.0);
          out[1] = static_cast<uint8_t>(in[1] * k / 255.0);
          out[2] = static_cast<uint8_t>(in[0] * k / 255.0);
        }
      }
    }
  }
  jpeg_finish_decompress(&c);
  return true;
}

void jpegEnd(JpegDecoder& d) {
  if (d.created) jpeg_destroy_decompress(&d.cinfo);
  d.created = false;
}

namespace {

struct JpegEncoder {
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  bool created;
};

bool encodeSteps(JpegEncoder& e, JpegTarget& target, const uint8_t* pixels, ptrdiff_t stride, int32_t width,
                 int32_t height, int quality, uint8_t* row) {
  e.created = false;
  if (setjmp(e.errors.jump)) {
    logFailure(reinterpret_cast<j_common_ptr>(&e.cinfo));
    return false;
  }
  e.cinfo.err = installErrors(e.errors);
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  if (target.file) {
    jpeg_stdio_dest(&e.cinfo, target.file);
  } else {
    jpeg_mem_dest(&e.cinfo, &target.bytes, &target.size);
  }
  e.cinfo.image_width = JDIMENSION(width);
  e.cinfo.image_height = JDIMENSION(height);
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  jpeg_start_compress(&e.cinfo, TRUE);
  JSAMPROW rows[1] = {row};
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    const uint8_t* in = pixels + ptrdiff_t(e.cinfo.next_scanline) * stride;
    for (int32_t x = 0; x < width; x++, in += 3) {
      row[3 * x] = in[2];
      row[3 * x + 1] = in[1];
      row[3 * x + 2] = in[0];
    }
    jpeg_write_scanlines(&e.cinfo, rows, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

bool jpegEncode(JpegTarget& target, const uint8_t* pixels, ptrdiff_t stride, int32_t width, int32_t height,
                int quality, uint8_t* row) {
  JpegEncoder e;
  bool done = encodeSteps(e, target, pixels, stride, width, height, quality, row);
  if (e.created) jpeg_destroy_compress(&e.cinfo);
  return done;
}
