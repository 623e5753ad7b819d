// Reading an NFT data set, the files beside a stem that a trained marker saved, into the kit's
// records; used by the NFT marker when it is made from a data set.
#pragma once

#include <cstdio>
#include <string>

#include "ar2_feature_set.h"
#include "ar2_image.h"
#include "ar2_surface.h"
#include "kpm.h"

// At most this many pyramid levels are read from a file.
constexpr int NFT_MAX_LEVELS = 64;

class NFTDataLoader {
 public:
  // The reference data and then the surface set of the stem; true when both load and every
  // reference point lies in its image of the pyramid, whose pixels give the points' descriptors
  // anew. On failure both outputs are unchanged and nothing is left allocated.
  bool LoadData(const std::string& stem, KpmRefDataSet** refDataSet, AR2SurfaceSetT** surfaceSet);
  // The stem's ".iset" and ".fset" files as a surface set of one surface stored in `out`; false (out
  // unchanged, nothing left allocated) when either fails.
  bool LoadFeatureSet(const std::string& stem, AR2SurfaceSetT** out);
  // The stem's ".fset3" file into a new set stored in `out`; false (out unchanged, nothing left
  // allocated) when it cannot be read or fails a check.
  bool LoadRefDataSet(const std::string& stem, KpmRefDataSet** out);
  // The stem's ".iset" file in either form; none when it cannot be read or fails a check.
  AR2ImageSetT* GetImageSet(const std::string& stem);
  // The raw form from the start of an open file, which is closed in every case.
  AR2ImageSetT* LoadRawImageSet(FILE* file);
  // One pyramid level computed from level 0.
  AR2ImageT* GetImageLayer(const AR2ImageT* level0, float dpi);
  // The stem's ".fset" file; a level count of 0 or less gives a set without levels. None when the
  // file cannot be read or fails a check.
  AR2FeatureSetT* ReadFeatureSet(const std::string& stem);
};
