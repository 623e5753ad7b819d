// The AR2 feature set of an NFT picture: per pyramid level the template points the tracker follows,
// made by the training, written to a data set's ".fset" file and read back from it.
#pragma once

#include "ar.h"

struct AR2FeatureCoordT {
  int x;
  int y;
  float mx;      // the point in millimetres of the picture
  float my;
  float maxSim;  // the template's largest similarity to its surroundings
};

struct AR2FeaturePointsT {
  AR2FeatureCoordT* coord;
  int num;
  int scale;     // the pyramid level
  float maxdpi;  // the range of frame resolutions this level serves
  float mindpi;
};

struct AR2FeatureSetT {
  AR2FeaturePointsT* list;  // num levels; none when there are no levels
  int num;
};

// Writes the set to `filename` followed by "." and `ext`, replacing any file of that name only once
// the whole file is written; 0, or -1 on failure (with a log line).
int ar2SaveFeatureSet(const char* filename, const char* ext, const AR2FeatureSetT* featureSet);
// Frees every level's points and the set and sets the pointer to none; 0, or -1 for a null argument.
int ar2FreeFeatureSet(AR2FeatureSetT** featureSet);
