// The AR2 surface set a tracked NFT marker follows: one surface per picture, owning the picture's
// image pyramid and feature set, with the surface's pose on the marker and its inverse.
#pragma once

#include "ar2_feature_set.h"
#include "ar2_image.h"

struct AR2SurfaceT {
  AR2ImageSetT* imageSet;
  AR2FeatureSetT* featureSet;
  float trans[3][4];
  float itrans[3][4];
};

// Besides its surfaces, the set keeps what the tracker knows of the last frames: the poses of the
// last two tracked frames (trans1 the latest) and how many of them hold a pose (0: not tracking).
struct AR2SurfaceSetT {
  AR2SurfaceT* surface;
  int num;
  int contNum;
  float trans1[3][4];
  float trans2[3][4];
};

// A set of one surface taking over the pyramid and the feature set, with the identity pose and no
// tracked frame; none (with a log line, both left to the caller) when memory runs out or an
// argument is missing.
AR2SurfaceSetT* ar2CreateSurfaceSet(AR2ImageSetT* imageSet, AR2FeatureSetT* featureSet);
// Frees every surface with its pyramid and feature set and sets the pointer to none; 0, or -1 for a
// null argument.
int ar2FreeSurfaceSet(AR2SurfaceSetT** surfaceSet);
