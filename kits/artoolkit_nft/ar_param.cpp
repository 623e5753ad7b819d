// The camera's distortion of version 4 and its tables of ideal and observed pixel places, made once
// per frame size by the NFT detector.
#include <cmath>
#include <cstdlib>
#include <new>

#include "ar.h"

namespace {

// Tables beyond this many entries are refused: no camera of the toolkit comes near it.
constexpr long long kMaxTableEntries = 1LL << 24;

// Both conversions divide by f[4], f[5] and f[8], so a zero in one of them is refused, and a NaN
// or infinity in any factor would spread into every result computed from it.
bool usableFactors(const double f[AR_DIST_FACTOR_NUM_MAX]) {
  for (int i = 0; i < AR_DIST_FACTOR_NUM_MAX; i++)
    if (!std::isfinite(f[i])) return false;
  return f[4] != 0 && f[5] != 0 && f[8] != 0;
}

void distort(const double f[AR_DIST_FACTOR_NUM_MAX], double x, double y, double* dx, double* dy) {
  double r2 = x * x + y * y;
  double radial = 1 + f[0] * r2 + f[1] * r2 * r2;
  *dx = x * radial + 2 * f[2] * x * y + f[3] * (r2 + 2 * x * x);
  *dy = y * radial + f[2] * (r2 + 2 * y * y) + 2 * f[3] * x * y;
}

}  // namespace

int arParamIdeal2Observ(const double f[AR_DIST_FACTOR_NUM_MAX], double ix, double iy, double* ox, double* oy,
                        int version) {
  if (!f || !ox || !oy || version != 4 || !usableFactors(f)) return -1;
  // Pixels become centred, scaled places here and are turned back after distorting: with centre
  // 160, f[4] = 500 and f[8] = 1, ix = 0 gives x = -0.32.
  double x = (ix - f[6]) * f[8] / f[4];
  double y = (iy - f[7]) * f[8] / f[5];
  double dx, dy;
  distort(f, x, y, &dx, &dy);
  *ox = dx * f[4] / f[8] + f[6];
  *oy = dy * f[5] / f[8] + f[7];
  return 0;
}

int arParamObserv2Ideal(const double f[AR_DIST_FACTOR_NUM_MAX], double ox, double oy, double* ix, double* iy,
                        int version) {
  if (!f || !ix || !iy || version != 4 || !usableFactors(f)) return -1;
  double tx = (ox - f[6]) * f[8] / f[4];
  double ty = (oy - f[7]) * f[8] / f[5];
  // Fixed-point iteration: the distortion of real lenses is mild enough for it to settle quickly.
  double x = tx, y = ty;
  for (int i = 0; i < 20; i++) {
    double dx, dy;
    distort(f, x, y, &dx, &dy);
    // Each round adds what the distorted guess still misses of the target, so an exact guess stays
    // put. For f[0] = -0.2 alone and tx = 0.475, x climbs from 0.475 to 0.4964, then 0.4995,
    // toward 0.5.
    x += tx - dx;
    y += ty - dy;
  }
  *ix = x * f[4] / f[8] + f[6];
  *iy = y * f[5] / f[8] + f[7];
  return 0;
}

ARParamLT* arParamLTCreate(const ARParam* param, int offset) {
  if (!param || offset < 0 || offset > 4096 || param->xsize <= 0 || param->ysize <= 0 ||
      param->dist_function_version != 4 || !usableFactors(param->dist_factor)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "arParamLTCreate: unusable camera parameters\n");
    return nullptr;
  }
  // Widened before the margin is added on both sides, so that neither the sums nor the product w *
  // h can overflow an int.
  long long w = static_cast<long long>(param->xsize) + 2LL * offset;
  long long h = static_cast<long long>(param->ysize) + 2LL * offset;
  if (w * h > kMaxTableEntries) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "arParamLTCreate: image too large\n");
    return nullptr;
  }
  ARParamLT* lt = static_cast<ARParamLT*>(calloc(1, sizeof(ARParamLT)));
  size_t bytes = static_cast<size_t>(w * h) * 2 * sizeof(float);
  // Each allocation is tried only when the one before it succeeded, so o2i alone tells whether all
  // three did; free accepts the null pointers of those that did not.
  float* i2o = lt ? static_cast<float*>(malloc(bytes)) : nullptr;
  float* o2i = i2o ? static_cast<float*>(malloc(bytes)) : nullptr;
  if (!o2i) {
    free(i2o);
    free(lt);
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  lt->param = *param;
  lt->paramLTf = ARParamLTf{i2o, o2i, static_cast<int>(w), static_cast<int>(h), offset, offset};
  const double* f = param->dist_factor;
  for (long long j = 0; j < h; j++) {
    for (long long i = 0; i < w; i++) {
      // Entry (i, j) stands for pixel (i - offset, j - offset), so the margin covers places
      // outside the image: with offset 15, entry 0 is pixel (-15, -15).
      double px = static_cast<double>(i - offset), py = static_cast<double>(j - offset), x, y;
      size_t at = static_cast<size_t>(j * w + i) * 2;
      // The results of both calls go unchecked because the factors were tested on entry and the
      // version is fixed at 4; neither can refuse here.
      arParamIdeal2Observ(f, px, py, &x, &y, 4);
      i2o[at] = static_cast<float>(x);
      i2o[at + 1] = static_cast<float>(y);
      arParamObserv2Ideal(f, px, py, &x, &y, 4);
      o2i[at] = static_cast<float>(x);
      o2i[at + 1] = static_cast<float>(y);
    }
  }
  return lt;
}

int arParamLTFree(ARParamLT** lt) {
  if (!lt) return -1;
  if (*lt) {
    free((*lt)->paramLTf.i2o);
    free((*lt)->paramLTf.o2i);
    free(*lt);
    *lt = nullptr;
  }
  return 0;
}
