// The data-set reader's reference data: the stem's ".fset3" file, every count checked against the
// bytes the file still holds before anything is allocated.
#include <cstdlib>

#include "nft_data_loader.h"
#include "nft_file.h"

namespace {

// Nine words (four coordinates, angle, scale, response, page and image) take 36 bytes, which
// leaves 96 for the descriptor f.v. This must agree with what readPoint reads.
constexpr long long kPointBytes = 132;
// The page's number and its image count.
constexpr long long kPageHeader = 8;
// Width, height and image number, a word each.
constexpr long long kImageBytes = 12;

// Zeroed memory keeps counts at 0 and pointers null until they are read, so a set abandoned
// halfway can still be handed to kpmDeleteRefDataSet.
void* zeroed(size_t count, size_t size) {
  void* p = calloc(count, size);
  if (!p) arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
  return p;
}

// Fields are read in the file's order, the descriptor as plain bytes between the coordinates and
// the angle. The page and image numbers are taken as stored, without a look at the pages, which
// come later in the file.
bool readPoint(NftFile& file, KpmRefData& p) {
  KpmFeatureVector& f = p.featureVec;
  int32_t page, image;
  if (!file.word(p.coord2D.x) || !file.word(p.coord2D.y) || !file.word(p.pageCoord.x) || !file.word(p.pageCoord.y) ||
      !file.bytes(f.v, sizeof f.v) || !file.word(f.angle) || !file.word(f.scale) || !file.word(f.response) ||
      !file.word(page) || !file.word(image))
    return false;
  p.pageNo = page;
  p.refImageNo = image;
  return true;
}

bool readPage(NftFile& file, KpmPageInfo& page) {
  int32_t number, images;
  if (!file.word(number) || !file.word(images) || images < 0 || images > file.remaining() / kImageBytes) return false;
  page.pageNo = number;
  // A page without images is accepted and keeps a null imageInfo.
  if (images == 0) return true;
  page.imageInfo = static_cast<KpmImageInfo*>(zeroed(static_cast<size_t>(images), sizeof(KpmImageInfo)));
  if (!page.imageInfo) return false;
  for (int32_t i = 0; i < images; i++) {
    int32_t w, h, n;
    if (!file.word(w) || !file.word(h) || !file.word(n)) return false;
    page.imageInfo[i] = KpmImageInfo{w, h, n};
  }
  // The count is set only once every image is read; on an earlier failure the array already hangs
  // on the page for the caller to free.
  page.imageNum = images;
  return true;
}

// Fills a zeroed set and frees nothing itself: on false, whatever was allocated stays attached to
// the set. With 1000 bytes left after the point count, at most (1000 - 4) / 132 = 7 points are
// accepted; with none left the quotient is 0 and any count is refused.
bool readSet(NftFile& file, KpmRefDataSet& set) {
  int32_t points = 0, pages = 0;
  // The page count's word follows the points.
  if (!file.word(points) || points <= 0 || points > (file.remaining() - 4) / kPointBytes) return false;
  set.refPoint = static_cast<KpmRefData*>(zeroed(static_cast<size_t>(points), sizeof(KpmRefData)));
  if (!set.refPoint) return false;
  set.num = points;
  for (int32_t i = 0; i < points; i++)
    if (!readPoint(file, set.refPoint[i])) return false;
  if (!file.word(pages) || pages <= 0 || pages > file.remaining() / kPageHeader) return false;
  set.pageInfo = static_cast<KpmPageInfo*>(zeroed(static_cast<size_t>(pages), sizeof(KpmPageInfo)));
  if (!set.pageInfo) return false;
  // Pages are counted as they are started, so that a failure frees the last one's images too.
  for (int32_t i = 0; i < pages; i++) {
    set.pageNum = i + 1;
    if (!readPage(file, set.pageInfo[i])) return false;
  }
  // Bytes after the last page are ignored.
  return true;
}

}  // namespace

bool NFTDataLoader::LoadRefDataSet(const std::string& stem, KpmRefDataSet** out) {
  if (stem.empty() || !out) return false;
  NftFile file(stem + ".fset3");
  if (!file.isOpen()) return false;
  KpmRefDataSet* set = static_cast<KpmRefDataSet*>(zeroed(1, sizeof(KpmRefDataSet)));
  if (!set) return false;
  // A partly read set is deleted here, and `out` is written only after a full read.
  if (!readSet(file, *set)) {
    kpmDeleteRefDataSet(&set);
    return false;
  }
  *out = set;
  return true;
}
