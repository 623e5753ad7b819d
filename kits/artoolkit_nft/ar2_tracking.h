// The AR2 tracker: follows a recognised NFT picture from frame to frame by matching templates of its
// feature points around their predicted places and taking the pose from the matches. Used by the
// NFT detector (the handle) and the NFT markers (the tracking calls).
#pragma once

#include "ar.h"
#include "ar2_surface.h"

#define AR_PIXEL_FORMAT_MONO 5

// The tracker's settings for frames of one camera. The camera record is copied, so the table it
// came from may be freed while the handle lives.
struct AR2HandleT {
  ARParam cparam;
  int xsize;
  int ysize;
  int pixFormat;
  int threadNum;
  float trackingThresh;  // the largest mean reprojection error, in pixels, of a tracked pose
  float simThresh;       // the least normalised cross-correlation of a matched template
  int searchFeatureNum;  // templates matched per frame at most
  int searchSize;        // pixels searched around each predicted place
  int templateSize1;     // template pixels left of and above its point
  int templateSize2;     // template pixels right of and below its point
};

// A handle for grey frames (AR_PIXEL_FORMAT_MONO) of the table's camera whose tracking matches its
// templates on threadNum threads (-1: OpenCV's thread count; 0 or 1: the caller's thread alone).
// None (with a log line) for other formats or a missing table.
AR2HandleT* ar2CreateHandle(const ARParamLT* cparamLT, int pixFormat, int threadNum);
// Frees the handle and sets the pointer to none; 0, or -1 for a null argument.
int ar2DeleteHandle(AR2HandleT** handle);

// The setters answer 0, or -1 (the setting unchanged) for a missing handle or a value out of range.
int ar2SetTrackingThresh(AR2HandleT* handle, float trackingThresh);
int ar2SetSimThresh(AR2HandleT* handle, float simThresh);
int ar2SetSearchFeatureNum(AR2HandleT* handle, int searchFeatureNum);
int ar2SetSearchSize(AR2HandleT* handle, int searchSize);
int ar2SetTemplateSize1(AR2HandleT* handle, int templateSize1);
int ar2SetTemplateSize2(AR2HandleT* handle, int templateSize2);

// Starts tracking from a pose of the marker in the camera (rotation and translation in millimetres
// of the picture), forgetting the frames before; 0, or -1 for a missing argument or a pose that is
// not finite.
int ar2SetInitTrans(AR2SurfaceSetT* surfaceSet, const float trans[3][4]);

// Follows the surface set into the frame (grey, of the handle's size) and writes the new pose to
// trans and its mean reprojection error in pixels to err. 0 on success; negative, the tracking
// stopped until the next ar2SetInitTrans, when it has no start pose (-2), when fewer templates
// than AR2_MIN_MATCHES match above the similarity threshold (-3) or when no pose fits the matches
// within the tracking threshold (-4); -1 for bad arguments.
constexpr int AR2_MIN_MATCHES = 8;
int ar2Tracking(AR2HandleT* handle, AR2SurfaceSetT* surfaceSet, const ARUint8* dataPtr, float trans[3][4],
                float* err);
