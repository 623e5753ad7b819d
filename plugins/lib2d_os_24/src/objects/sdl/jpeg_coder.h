// libjpeg driven in steps for the JPEG natives (jpeg_files.cpp, jpeg_codec.cpp): decoding a file or
// a memory stream into blue-green-red rows, and encoding such rows into a file or memory. Each step
// holds its own jump target, so a libjpeg error comes back as `false` from the step that met it,
// after "jpeg : error" and libjpeg's message were logged; no C++ frame lies under a jump.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrors {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// `native` names the native in the lines of a refused stream (too many pixels or scans); it is set
// before the first step. `cinfo` stays the first member: the progress monitor finds the decoder
// from it.
struct JpegDecoder {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  const char* native = "";
  bool refused = false;
  bool created = false;
};

// Creates the decompressor on the file or the bytes (which must outlive the decoder) and reads the
// header, which must hold an image. A progressive stream is refused past JPEG_MAX_SCANS scans, and
// any stream once the program is asked to end.
bool jpegBeginFile(JpegDecoder& d, FILE* file);
bool jpegBeginMemory(JpegDecoder& d, const uint8_t* bytes, size_t size);
// Accepts the colour spaces libjpeg chose that can be drawn (grey, RGB, CMYK; the message is logged
// for the others) and has RGB delivered as blue, green, red.
bool jpegChooseOutput(JpegDecoder& d);
// True when the frame's size may be a bitmap ("Creation of graphical Buffer failed." otherwise)
// and stays within imagemaxpixels (the refusal's line otherwise).
bool jpegSizeAllowed(const JpegDecoder& d);
bool jpegStart(JpegDecoder& d);
// Reads every row into `pixels` (rows `stride` bytes apart) as blue, green, red, and finishes.
bool jpegReadRows(JpegDecoder& d, uint8_t* pixels, ptrdiff_t stride);
// Destroys the decompressor (nothing when it was never created).
void jpegEnd(JpegDecoder& d);

// Where an encoding goes: a file, or a buffer libjpeg allocates with malloc (the caller frees
// `bytes`, after a failure too).
struct JpegTarget {
  FILE* file;
  unsigned char* bytes;
  unsigned long size;
};

// Encodes `height` rows of `width` blue-green-red pixels with libjpeg's defaults and the quality
// (baseline tables forced, all tables written), one row at a time through `row` (width × 3 bytes).
bool jpegEncode(JpegTarget& target, const uint8_t* pixels, ptrdiff_t stride, int32_t width, int32_t height,
                int quality, uint8_t* row);

// Bytes per line of a 24-bit picture: rows padded to 4 bytes.
inline int64_t jpegBytesPerLine(int64_t width) { return (width * 3 + 3) & ~int64_t(3); }
