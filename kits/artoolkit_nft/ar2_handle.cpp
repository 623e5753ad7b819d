// The AR2 tracker's handle and its settings; the NFT detector makes one per camera table.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ar2_tracking.h"

namespace {

// The settings a handle starts with, those the NFT detector sets too.
constexpr float kTrackingThresh = 5.0f;
constexpr float kSimThresh = 0.5f;
constexpr int kSearchFeatureNum = 64;
constexpr int kSearchSize = 8;
constexpr int kTemplateSize1 = 4;
// The two template sizes are set and checked separately; no setter compares them.
constexpr int kTemplateSize2 = 6;

// Bounds that keep a frame's search work and the templates' sizes sane.
constexpr int kMaxSearchFeatureNum = 1024;
constexpr int kMaxSearchSize = 64;
constexpr int kMaxTemplateSize = 32;
constexpr int kMaxThreads = 256;

// Logs the caller's name and returns -1, so that a setter can reject and return in one statement.
// ar2CreateHandle ignores the value because it has to return a null pointer.
int rejected(const char* what) {
  arLog(nullptr, AR_LOG_LEVEL_ERROR, "%s: bad argument\n", what);
  return -1;
}

}  // namespace

AR2HandleT* ar2CreateHandle(const ARParamLT* cparamLT, int pixFormat, int threadNum) {
  // A threadNum of -1 or 0 is accepted and stored as it is; only values below -1 or above 256 are
  // refused.
  if (!cparamLT || pixFormat != AR_PIXEL_FORMAT_MONO || threadNum < -1 || threadNum > kMaxThreads || cparamLT->param.xsize <= 0 ||
      cparamLT->param.ysize <= 0) {
    rejected("ar2CreateHandle");
    return nullptr;
  }
  // The nothrow form turns exhausted memory into a null result and a log line instead of an
  // exception.
  AR2HandleT* handle = new (std::nothrow) AR2HandleT();
  if (!handle) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  // Only param is read from the table, and the frame size is repeated in xsize and ysize beside
  // it.
  handle->cparam = cparamLT->param;
  handle->xsize = cparamLT->param.xsize;
  handle->ysize = cparamLT->param.ysize;
  handle->pixFormat = pixFormat;
  handle->threadNum = threadNum;
  handle->trackingThresh = kTrackingThresh;
  handle->simThresh = kSimThresh;
  handle->searchFeatureNum = kSearchFeatureNum;
  handle->searchSize = kSearchSize;
  handle->templateSize1 = kTemplateSize1;
  handle->templateSize2 = kTemplateSize2;
  return handle;
}

// A pointer that is already null is accepted, as delete ignores it, so deleting twice through the
// same variable returns 0 both times.
int ar2DeleteHandle(AR2HandleT** handle) {
  if (!handle) return -1;
  delete *handle;
  *handle = nullptr;
  return 0;
}

int ar2SetTrackingThresh(AR2HandleT* handle, float value) {
  // The isfinite test is needed because NaN compares false with 0 and infinity is above it, so
  // both would pass the range test alone.
  if (!handle || !std::isfinite(value) || value <= 0) return rejected("ar2SetTrackingThresh");
  handle->trackingThresh = value;
  return 0;
}

int ar2SetSimThresh(AR2HandleT* handle, float value) {
  // Both ends, -1 and 1, are accepted. NaN would slip through the two comparisons, which are false
  // for it.
  if (!handle || !std::isfinite(value) || value < -1 || value > 1) return rejected("ar2SetSimThresh");
  handle->simThresh = value;
  return 0;
}

int ar2SetSearchFeatureNum(AR2HandleT* handle, int value) {
  // The lower bound is the tracker's minimum number of matches, so a search cannot be set to fewer
  // features than that.
  if (!handle || value < AR2_MIN_MATCHES || value > kMaxSearchFeatureNum) return rejected("ar2SetSearchFeatureNum");
  handle->searchFeatureNum = value;
  return 0;
}

int ar2SetSearchSize(AR2HandleT* handle, int value) {
  if (!handle || value < 1 || value > kMaxSearchSize) return rejected("ar2SetSearchSize");
  handle->searchSize = value;
  return 0;
}

int ar2SetTemplateSize1(AR2HandleT* handle, int value) {
  if (!handle || value < 1 || value > kMaxTemplateSize) return rejected("ar2SetTemplateSize1");
  handle->templateSize1 = value;
  return 0;
}

int ar2SetTemplateSize2(AR2HandleT* handle, int value) {
  if (!handle || value < 1 || value > kMaxTemplateSize) return rejected("ar2SetTemplateSize2");
  handle->templateSize2 = value;
  return 0;
}

int ar2SetInitTrans(AR2SurfaceSetT* surfaceSet, const float trans[3][4]) {
  // All twelve entries are checked before anything is written, so a rejected call leaves the
  // surface set's earlier trans1 and contNum as they were.
  if (!surfaceSet || !trans) return rejected("ar2SetInitTrans");
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(trans[i][j])) return rejected("ar2SetInitTrans");
  // The size comes from the destination, since trans is a pointer as a parameter and its sizeof
  // would be that of a pointer.
  memcpy(surfaceSet->trans1, trans, sizeof surfaceSet->trans1);
  surfaceSet->contNum = 1;
  return 0;
}
