// Choosing the template points the AR2 tracker follows on each pyramid level: a map of how much each
// pixel's template resembles its surroundings, and well-spread distinctive points picked from it.
// Called by the NFT markers' training.
#pragma once

#include "ar2_feature_set.h"
#include "ar2_image.h"

// Per pixel the largest normalised cross-correlation of its template (ts1 pixels left of and above
// it, ts2 right of and below it) with the templates shifted by up to search_size1 pixels, leaving
// out shifts of up to search_size2 (its own neighbourhood). 1 where the templates do not fit, where
// the template's standard deviation is below sd_thresh or the similarity reaches max_sim_thresh.
struct AR2FeatureMapT {
  float* map;
  int xsize;
  int ysize;
};

AR2FeatureMapT* ar2GenFeatureMap(const AR2ImageT* image, int ts1, int ts2, int search_size1, int search_size2,
                                 float max_sim_thresh, float sd_thresh);
void ar2FreeFeatureMap(AR2FeatureMapT* featureMap);

// The least self-similar points of the map below max_sim_thresh, least similar first, no two within
// occ_size pixels of each other; each with a standard deviation of at least sd_thresh, and a template
// that still matches itself at shifts of up to search_size2 with at least min_sim_thresh (a noise-like
// template would not track). mx and my give the point in millimetres of the level: x and the rows
// from the bottom edge, divided by the dpi. Freed with free(); none with *num 0 when no point fits.
AR2FeatureCoordT* ar2SelectFeature2(const AR2ImageT* image, const AR2FeatureMapT* featureMap, int ts1, int ts2,
                                    int search_size2, int occ_size, float max_sim_thresh, float min_sim_thresh,
                                    float sd_thresh, int* num);
