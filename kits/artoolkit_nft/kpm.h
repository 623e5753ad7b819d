// The KPM reference data of NFT pictures: key points with their descriptors and the pages they
// belong to, made by the training, written to a data set's ".fset3" file and read back from it.
#pragma once

#include "ar.h"
#include "ar2_image.h"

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

#define KpmProcFullSize 1
#define KpmCompNull 0
#define KpmChangePageNoAllPages (-1)

// Adds the key points of one image of a page (a grey picture level of the given dpi, processed at
// full size without compression): at most maxFeatureNum points, each with its place in the image,
// its place on the page in millimetres (x to the right, y up from the image's lower edge) and its
// descriptor; the image's record joins the page's, the page is made when it is new, and the set
// when *refDataSetPtr is none. An image without key points adds its record only. 0, or -1 (the set
// unchanged, with a log line) for bad arguments or when memory runs out.
int kpmAddRefDataSet(const ARUint8* refImage, int xsize, int ysize, float dpi, int procMode, int compMode,
                     int maxFeatureNum, int pageNo, int imageNo, KpmRefDataSet** refDataSetPtr);
// Renumbers the page oldPageNo (every page for KpmChangePageNoAllPages) as newPageNo, in its
// records and its points; 0, or -1 for a missing set.
int kpmChangePageNoOfRefDataSet(KpmRefDataSet* refDataSet, int oldPageNo, int newPageNo);
// Moves the points and pages of *refDataSetPtr2 into *refDataSetPtr1 (which becomes it when none);
// pages of the same number join. The second set is consumed in every case and its pointer set to
// none; 0, or -1 (the first set unchanged, with a log line) when memory runs out.
int kpmMergeRefDataSet(KpmRefDataSet** refDataSetPtr1, KpmRefDataSet** refDataSetPtr2);
// Re-describes every point of the set from the pyramid level of its image number at its image
// coordinates, as kpmAddRefDataSet describes them, so that a set whose descriptors another tool
// wrote is recognised. False (the set unchanged) when a point's image is missing or it lies outside.
bool kpmRedescribeRefDataSet(KpmRefDataSet* refDataSet, const AR2ImageSetT* imageSet);

// Frees the points, the pages and the set and sets the pointer to none; 0, or -1 for a null argument.
int kpmDeleteRefDataSet(KpmRefDataSet** refDataSetPtr);
// Writes the set to `filename` followed by "." and `ext`, replacing any file of that name only once
// the whole file is written; 0, or -1 on failure (with a log line).
int kpmSaveRefDataSet(const char* filename, const char* ext, const KpmRefDataSet* refDataSet);

// The recognition of a page in a frame: its camera pose (marker to camera, millimetres of the page)
// valid when camPoseF is 0, with the mean reprojection error in pixels and the matches it rests on;
// skipF 1 for a page the matching was told to skip.
struct KpmResult {
  float camPose[3][4];
  int pageNo;
  float error;
  int inlierNum;
  int camPoseF;
  int skipF;
};

// A matcher of grey frames of one camera against a reference data set. A handle is used by one
// thread at a time; handles share nothing.
struct KpmHandle;

// A handle for the table's camera (copied: the table may be freed while the handle lives); none,
// with a log line, for a missing or unusable table.
KpmHandle* kpmCreateHandle(const ARParamLT* cparamLT);
// Frees the handle and sets the pointer to none; 0, or -1 for a null argument.
int kpmDeleteHandle(KpmHandle** kpmHandle);
// The most key points taken from a frame (the strongest); 0, or -1 for a count below 1.
int kpmSetDetectedFeatureMax(KpmHandle* kpmHandle, int detectedMaxFeature);
// Copies the set's points and pages into the handle, replacing those it had; the caller keeps and
// frees the set. 0, or -1 for a missing argument.
int kpmSetRefDataSet(KpmHandle* kpmHandle, const KpmRefDataSet* refDataSet);
// The pages the next matchings leave out; a count of 0 leaves none out. 0, or -1 for bad arguments.
int kpmSetMatchingSkipPage(KpmHandle* kpmHandle, const int* skipPages, int num);
// Matches a frame (grey, of the camera's size) against every page that is not skipped. 0, or -1
// for bad arguments; what was found is in the results.
int kpmMatching(KpmHandle* kpmHandle, const ARUint8* inImage);
// The results of the last matching, one per page of the reference data in its order, owned by the
// handle until the next matching; 0, or -1 for a missing argument.
int kpmGetResult(KpmHandle* kpmHandle, KpmResult** result, int* resultNum);
