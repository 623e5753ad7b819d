// The data-set reader's whole loads: the reference data, then the surface set of the stem's pyramid
// and feature set.
#include "nft_data_loader.h"

bool NFTDataLoader::LoadData(const std::string& stem, KpmRefDataSet** refDataSet, AR2SurfaceSetT** surfaceSet) {
  if (!refDataSet || !surfaceSet) return false;
  KpmRefDataSet* refs = nullptr;
  if (!LoadRefDataSet(stem, &refs)) return false;
  // Both or neither: a caller whose load failed has nothing to delete.
  AR2SurfaceSetT* surfaces = nullptr;
  if (!LoadFeatureSet(stem, &surfaces)) {
    kpmDeleteRefDataSet(&refs);
    return false;
  }
  // The stored descriptors may come from another tool: they are made again from the pyramid, the
  // way the training makes them, so that any data set of this layout is recognised.
  if (!kpmRedescribeRefDataSet(refs, surfaces->surface[0].imageSet)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "NFTDataLoader: %s.fset3 has points outside its images\n", stem.c_str());
    kpmDeleteRefDataSet(&refs);
    ar2FreeSurfaceSet(&surfaces);
    return false;
  }
  *refDataSet = refs;
  *surfaceSet = surfaces;
  return true;
}

bool NFTDataLoader::LoadFeatureSet(const std::string& stem, AR2SurfaceSetT** out) {
  if (!out || stem.empty()) return false;
  AR2ImageSetT* images = GetImageSet(stem);
  if (!images) return false;
  AR2FeatureSetT* features = ReadFeatureSet(stem);
  AR2SurfaceSetT* set = features ? ar2CreateSurfaceSet(images, features) : nullptr;
  if (!set) {
    ar2FreeFeatureSet(&features);
    ar2FreeImageSet(&images);
    return false;
  }
  *out = set;
  return true;
}
