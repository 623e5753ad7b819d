// The KPM reference data of NFT pictures: key points with their descriptors and the pages they
// belong to, made by the training, written to a data set's ".fset3" file and read back from it.
#pragma once

#include "ar.h"

struct KpmCoord2D {
  float x;
  float y;
};

// The kit's 108-byte descriptor record of one key point: a 32-byte ORB descriptor in v[0..31], the
// rest of v zero, then the key point's angle in degrees, its scale (the size OpenCV gives it) and its
// detector response. Files store the record whole, in this order, little-endian.
struct KpmFeatureVector {
  unsigned char v[96];
  float angle;
  float scale;
  float response;
};
static_assert(sizeof(KpmFeatureVector) == 108, "the descriptor record is stored whole");

struct KpmRefData {
  KpmCoord2D coord2D;    // in pixels of its image
  KpmCoord2D pageCoord;  // in millimetres of the picture
  KpmFeatureVector featureVec;
  int pageNo;
  int refImageNo;
};

struct KpmImageInfo {
  int width;
  int height;
  int imageNo;
};

struct KpmPageInfo {
  KpmImageInfo* imageInfo;
  int imageNum;
  int pageNo;
};

struct KpmRefDataSet {
  KpmRefData* refPoint;
  int num;
  KpmPageInfo* pageInfo;
  int pageNum;
};

// Frees the points, the pages and the set and sets the pointer to none; 0, or -1 for a null argument.
int kpmDeleteRefDataSet(KpmRefDataSet** refDataSetPtr);
// Writes the set to `filename` followed by "." and `ext`, replacing any file of that name only once
// the whole file is written; 0, or -1 on failure (with a log line).
int kpmSaveRefDataSet(const char* filename, const char* ext, const KpmRefDataSet* refDataSet);
