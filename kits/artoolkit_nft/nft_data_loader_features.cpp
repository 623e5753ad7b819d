// The data-set reader's feature set: the stem's ".fset" file, every count checked against the bytes
// the file still holds before anything is allocated.
#include <cstdlib>

#include "nft_data_loader.h"
#include "nft_file.h"

namespace {

// A level's scale, dpi range and point count; a point's five words.
constexpr long long kLevelHeader = 16;
constexpr long long kPointBytes = 20;

bool readPoint(NftFile& file, AR2FeatureCoordT& c) {
  int32_t x, y;
  if (!file.word(x) || !file.word(y) || !file.word(c.mx) || !file.word(c.my) || !file.word(c.maxSim)) return false;
  c.x = x;
  c.y = y;
  return true;
}

bool readLevel(NftFile& file, AR2FeaturePointsT& level) {
  int32_t scale, count;
  if (!file.word(scale) || !file.word(level.maxdpi) || !file.word(level.mindpi) || !file.word(count) || count < 0 ||
      count > file.remaining() / kPointBytes)
    return false;
  level.scale = scale;
  if (count == 0) return true;
  level.coord = static_cast<AR2FeatureCoordT*>(calloc(static_cast<size_t>(count), sizeof(AR2FeatureCoordT)));
  if (!level.coord) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return false;
  }
  for (int32_t i = 0; i < count; i++)
    if (!readPoint(file, level.coord[i])) return false;
  level.num = count;
  return true;
}

}  // namespace

AR2FeatureSetT* NFTDataLoader::ReadFeatureSet(const std::string& stem) {
  if (stem.empty()) return nullptr;
  NftFile file(stem + ".fset");
  int32_t levels = 0;
  if (!file.isOpen() || !file.word(levels)) return nullptr;
  if (levels > file.remaining() / kLevelHeader) return nullptr;
  AR2FeatureSetT* set = static_cast<AR2FeatureSetT*>(calloc(1, sizeof(AR2FeatureSetT)));
  if (!set) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  if (levels <= 0) return set;
  set->list = static_cast<AR2FeaturePointsT*>(calloc(static_cast<size_t>(levels), sizeof(AR2FeaturePointsT)));
  if (!set->list) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    free(set);
    return nullptr;
  }
  // Levels are counted as they are started, so that a failure frees the points of the last one too.
  for (int32_t i = 0; i < levels; i++) {
    set->num = i + 1;
    if (!readLevel(file, set->list[i])) {
      ar2FreeFeatureSet(&set);
      return nullptr;
    }
  }
  return set;
}
