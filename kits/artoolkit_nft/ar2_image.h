// The AR2 image pyramid of an NFT picture: grey levels, each with its resolution in dots per inch,
// made by the NFT markers' training, written to a data set's ".iset" file and read back from it.
#pragma once

#include <cstdio>

#include "ar.h"

// No level of a pyramid, trained or read from a file, holds more pixels than this.
constexpr long long AR2_MAX_LEVEL_PIXELS = 1LL << 28;

struct AR2ImageT {
  ARUint8* imgBW;  // xsize x ysize grey pixels, row by row
  int xsize;
  int ysize;
  float dpi;
};

struct AR2ImageSetT {
  AR2ImageT** scale;  // num levels, level 0 the largest
  int num;
};

// A JPEG image as read from a file: nc channels per pixel, the dpi from its density field (0 when
// the field gives none).
struct AR2JpegImageT {
  ARUint8* image;
  int xsize;
  int ysize;
  int nc;
  float dpi;
};

// The pyramid of a one-channel picture of the given dpi: level 0 the picture itself at dpi_list[0],
// each further level resampled from it to its entry of dpi_list. None (with a log line) for bad
// arguments or when memory runs out.
AR2ImageSetT* ar2GenImageSet(const ARUint8* image, int xsize, int ysize, int pixFormat, float dpi,
                             const float dpi_list[], int dpi_num);
// One level computed from `src` at `dpi` by averaging the boxes of source pixels that each output
// pixel covers. None for a dpi that is not positive and finite or a size out of bounds.
AR2ImageT* ar2GenImageLayer(const AR2ImageT* src, float dpi);
void ar2FreeImage(AR2ImageT* image);
// Frees every level and the set and sets the pointer to none; 0, or -1 for a null argument.
int ar2FreeImageSet(AR2ImageSetT** imageSet);

// Reads one JPEG image at the file's position; none when the bytes there are not a whole JPEG image
// within the pixel bound. The file's position afterwards is unspecified.
AR2JpegImageT* ar2ReadJpegImage2(FILE* fp);
void ar2FreeJpegImage(AR2JpegImageT** jpegImage);

// Writes the compressed form of the pyramid to `filename` followed by ".iset", replacing any file
// of that name only once the whole file is written; 0, or -1 on failure (with a log line).
int ar2WriteImageSet(const char* filename, const AR2ImageSetT* imageSet);
