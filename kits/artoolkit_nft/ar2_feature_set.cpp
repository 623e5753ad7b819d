// The ".fset" writer and the freeing of feature sets; the layout is the one the data-set reader reads:
// level count, then per level scale, maximum dpi, minimum dpi, point count and 20-byte points.
#include "ar2_feature_set.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/support/src/plugin_files.h"

namespace {

// Serialises a feature set into one in-memory string and hands it to the atomic file writer only
// once the whole set has passed its checks, so a bad level leaves the destination untouched.
// Values pass through here as the raw bits of a 4-byte int or float, put out lowest byte first
// whatever the host's byte order. Freeing walks the same level array, so num must match the
// entries in list.
void appendWord(std::string& out, const void* word) {
  uint32_t v;
  memcpy(&v, word, 4);
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

int ar2SaveFeatureSet(const char* filename, const char* ext, const AR2FeatureSetT* set) {
  if (!filename || !*filename || !ext || !set || set->num < 0 || (set->num > 0 && !set->list)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2SaveFeatureSet: nothing to write\n");
    return -1;
  }
  std::string bytes;
  appendWord(bytes, &set->num);
  for (int i = 0; i < set->num; i++) {
    const AR2FeaturePointsT& level = set->list[i];
    if (level.num < 0 || (level.num > 0 && !level.coord)) {
      arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2SaveFeatureSet: level %d has no points\n", i);
      return -1;
    }
    // The file's field order differs from the struct's, where num stands before scale, so a level
    // cannot be copied out whole.
    appendWord(bytes, &level.scale);
    appendWord(bytes, &level.maxdpi);
    appendWord(bytes, &level.mindpi);
    appendWord(bytes, &level.num);
    for (int j = 0; j < level.num; j++) {
      const AR2FeatureCoordT& c = level.coord[j];
      appendWord(bytes, &c.x);
      appendWord(bytes, &c.y);
      appendWord(bytes, &c.mx);
      appendWord(bytes, &c.my);
      appendWord(bytes, &c.maxSim);
    }
  }
  std::string path = std::string(filename) + "." + ext, error;
  if (!zelm::writeFileAtomically(path, bytes, error)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2SaveFeatureSet: cannot write %s: %s\n", path.c_str(), error.c_str());
    return -1;
  }
  return 0;
}

int ar2FreeFeatureSet(AR2FeatureSetT** set) {
  if (!set) return -1;
  if (*set) {
    // The points go before list, since they are reached only through it.
    for (int i = 0; i < (*set)->num; i++) free((*set)->list[i].coord);
    free((*set)->list);
    free(*set);
    *set = nullptr;
  }
  return 0;
}
