// The ".fset3" writer and the freeing of reference data sets; the layout is the one the data-set
// reader reads: point count, 132-byte points, page count, pages with their image records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kpm.h"
#include "plugins/support/src/plugin_files.h"

namespace {

// Writes any 4-byte field, int or float, lowest byte first whatever the machine's own order. The
// memcpy reads a float's bits without breaking the aliasing rules. 640 is 0x280 and becomes 80 02
// 00 00.
void appendWord(std::string& out, const void* word) {
  uint32_t v;
  memcpy(&v, word, 4);
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Takes 108 bytes: 96 of descriptor and three words.
void appendFeature(std::string& out, const KpmFeatureVector& f) {
  out.append(reinterpret_cast<const char*>(f.v), sizeof f.v);
  appendWord(out, &f.angle);
  appendWord(out, &f.scale);
  appendWord(out, &f.response);
}

// Builds the whole file in memory. It returns false for a negative count or a count without its
// array, and `out` may then hold a part that must not be used.
bool describe(std::string& out, const KpmRefDataSet& set) {
  if (set.num < 0 || (set.num > 0 && !set.refPoint) || set.pageNum < 0 || (set.pageNum > 0 && !set.pageInfo))
    return false;
  appendWord(out, &set.num);
  // Each point takes 16 bytes of coordinates, 108 of feature and 8 of page and image number, 132
  // together.
  for (int i = 0; i < set.num; i++) {
    const KpmRefData& p = set.refPoint[i];
    appendWord(out, &p.coord2D.x);
    appendWord(out, &p.coord2D.y);
    appendWord(out, &p.pageCoord.x);
    appendWord(out, &p.pageCoord.y);
    appendFeature(out, p.featureVec);
    appendWord(out, &p.pageNo);
    appendWord(out, &p.refImageNo);
  }
  appendWord(out, &set.pageNum);
  for (int i = 0; i < set.pageNum; i++) {
    const KpmPageInfo& page = set.pageInfo[i];
    if (page.imageNum < 0 || (page.imageNum > 0 && !page.imageInfo)) return false;
    appendWord(out, &page.pageNo);
    appendWord(out, &page.imageNum);
    for (int j = 0; j < page.imageNum; j++) {
      appendWord(out, &page.imageInfo[j].width);
      appendWord(out, &page.imageInfo[j].height);
      appendWord(out, &page.imageInfo[j].imageNo);
    }
  }
  return true;
}

}  // namespace

int kpmSaveRefDataSet(const char* filename, const char* ext, const KpmRefDataSet* set) {
  std::string bytes;
  // The set is checked and laid out before any file is opened, so an invalid one leaves an
  // existing file as it is.
  if (!filename || !*filename || !ext || !set || !describe(bytes, *set)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "kpmSaveRefDataSet: nothing to write\n");
    return -1;
  }
  std::string path = std::string(filename) + "." + ext, error;
  if (!zelm::writeFileAtomically(path, bytes, error)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "kpmSaveRefDataSet: cannot write %s: %s\n", path.c_str(), error.c_str());
    return -1;
  }
  return 0;
}

// Frees the set with all its arrays and clears the caller's pointer, so a second call finds null
// and returns 0.
int kpmDeleteRefDataSet(KpmRefDataSet** set) {
  if (!set) return -1;
  if (*set) {
    free((*set)->refPoint);
    // The image arrays go first, as their addresses are stored in pageInfo.
    for (int i = 0; i < (*set)->pageNum; i++) free((*set)->pageInfo[i].imageInfo);
    free((*set)->pageInfo);
    free(*set);
    *set = nullptr;
  }
  return 0;
}
