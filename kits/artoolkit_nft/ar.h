// The kit's camera record with its distortion tables, the pose inverse and the kit's log; used by
// the NFT detector and markers and by the rest of the kit.
#pragma once

#include <cstdint>

typedef unsigned char ARUint8;

#define AR_DIST_FUNCTION_VERSION_MAX 4
#define AR_DIST_FACTOR_NUM_MAX 9

// A camera: the image size, the 3 x 4 projection matrix and the distortion of version 4, whose nine
// factors are k1, k2, p1, p2, fx, fy, x0, y0 and the scale s.
struct ARParam {
  int xsize;
  int ysize;
  double mat[3][4];
  double dist_factor[AR_DIST_FACTOR_NUM_MAX];
  int dist_function_version;
};

// The camera with, for every pixel of the image widened by `offset` on each side, the ideal place
// of an observed pixel and the observed place of an ideal one (x, y pairs, row by row).
struct ARParamLTf {
  float* i2o;
  float* o2i;
  int xsize;
  int ysize;
  int xOff;
  int yOff;
};

struct ARParamLT {
  ARParam param;
  ARParamLTf paramLTf;
};

// The tables of a camera of version 4 with a positive size; none (with a log line) otherwise.
ARParamLT* arParamLTCreate(const ARParam* param, int offset);
// Frees the tables and sets the pointer to none; 0, or -1 for a null argument.
int arParamLTFree(ARParamLT** paramLT_p);
// The observed place of an ideal point and the ideal place of an observed one under the camera's
// distortion; 0, or -1 for an unknown version.
int arParamIdeal2Observ(const double dist_factor[AR_DIST_FACTOR_NUM_MAX], double ix, double iy, double* ox,
                        double* oy, int dist_function_version);
int arParamObserv2Ideal(const double dist_factor[AR_DIST_FACTOR_NUM_MAX], double ox, double oy, double* ix,
                        double* iy, int dist_function_version);

// The inverse of a 3 x 4 transformation (rotation and translation, or any invertible affine map);
// 0, or -1 when it cannot be inverted.
int arUtilMatInvf(const float s[3][4], float d[3][4]);

enum {
  AR_LOG_LEVEL_DEBUG = 0,
  AR_LOG_LEVEL_INFO,
  AR_LOG_LEVEL_WARN,
  AR_LOG_LEVEL_ERROR,
  AR_LOG_LEVEL_REL_INFO
};

// Where the kit's lines go: the line and the level of the host's log it belongs at (2 for the
// kit's errors, 16 for everything else). The default writes to the standard error stream.
typedef void (*ARLogSink)(int hostLevel, const char* line);
void arLogSetSink(ARLogSink sink);
void arLog(const char* tag, int logLevel, const char* format, ...) __attribute__((format(printf, 3, 4)));
