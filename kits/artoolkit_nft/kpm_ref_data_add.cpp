// Building KPM reference data: the key points of a picture's levels added page by page by the NFT
// markers' training, pages renumbered and sets merged by the NFT detector, and the descriptors of a
// loaded set made again from its pyramid.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "kpm.h"
#include "kpm_describe.h"

namespace {

// Logs the message and returns the -1 that the public functions report, so a check can fail in one
// statement. The text goes through "%s", so a percent sign in it would be printed as it is.
int failed(const char* what) {
  arLog(nullptr, AR_LOG_LEVEL_ERROR, "%s", what);
  return -1;
}

// A copy of `count` records of `size` bytes with room for `more`; none when memory runs out.
void* grown(const void* old, size_t count, size_t more, size_t size) {
  // Null also stands for nothing to allocate, so callers must rule out the empty case before they
  // take null for a failure.
  if (count + more == 0) return nullptr;
  // The added room is zeroed. A new page record thus starts with no images and a null imageInfo,
  // which append() relies on.
  void* p = calloc(count + more, size);
  if (p && count) memcpy(p, old, count * size);
  return p;
}

// Finds the first record with this page number, or null. The pointer leads into set.pageInfo and
// is stale once that array is replaced.
KpmPageInfo* pageOf(KpmRefDataSet& set, int pageNo) {
  for (int i = 0; i < set.pageNum; i++)
    if (set.pageInfo[i].pageNo == pageNo) return &set.pageInfo[i];
  return nullptr;
}

// Appends the points and an image record to the set, allocating everything before changing it.
bool append(KpmRefDataSet& set, const std::vector<KpmRefData>& points, int pageNo, const KpmImageInfo& image) {
  size_t num = static_cast<size_t>(set.num), pages = static_cast<size_t>(set.pageNum);
  // Without new points the old array stays in use and refPoint stays null, which the check below
  // must not take for a failure.
  KpmRefData* refPoint = points.empty() ? nullptr
                                        : static_cast<KpmRefData*>(grown(set.refPoint, num, points.size(), sizeof(KpmRefData)));
  KpmPageInfo* page = pageOf(set, pageNo);
  KpmPageInfo* pageInfo = page ? nullptr : static_cast<KpmPageInfo*>(grown(set.pageInfo, pages, 1, sizeof(KpmPageInfo)));
  size_t images = page ? static_cast<size_t>(page->imageNum) : 0;
  // Holds the page's present image records plus one free place at the end. For a page that already
  // has one level, images is 1, two records are allocated and the new one goes to index 1.
  KpmImageInfo* imageInfo =
      static_cast<KpmImageInfo*>(grown(page ? page->imageInfo : nullptr, images, 1, sizeof(KpmImageInfo)));
  // Nothing in the set has been touched yet, so dropping the new arrays leaves it as it was. Those
  // never allocated are null, which free() accepts.
  if ((!points.empty() && !refPoint) || (!page && !pageInfo) || !imageInfo) {
    free(refPoint);
    free(pageInfo);
    free(imageInfo);
    return false;
  }
  // From here on nothing can fail, so the set never ends up with points whose image record is
  // missing.
  if (refPoint) {
    std::copy(points.begin(), points.end(), refPoint + num);
    free(set.refPoint);
    set.refPoint = refPoint;
    set.num += static_cast<int>(points.size());
  }
  if (!page) {
    // Only the array itself is freed. The copied page records still point to the same imageInfo
    // arrays, which now belong to the new array.
    free(set.pageInfo);
    set.pageInfo = pageInfo;
    page = &set.pageInfo[set.pageNum++];
    page->pageNo = pageNo;
  }
  imageInfo[images] = image;
  // For a page added just now this is null, from the zeroed room.
  free(page->imageInfo);
  page->imageInfo = imageInfo;
  page->imageNum++;
  return true;
}

// Finds up to maxCount key points in one level, describes them and adds them to `out` with their
// place both in pixels and in millimetres on the page.
bool detect(const cv::Mat& image, float dpi, int maxCount, int pageNo, int imageNo, std::vector<KpmRefData>& out) {
  std::vector<cv::KeyPoint> found;
  kpm::referenceOrb(maxCount)->detect(image, found);
  kpm::keepStrongest(found, nullptr, maxCount);
  std::vector<cv::Point2f> at;
  std::vector<float> responses;
  // Positions and responses are split into two parallel lists; features[i] below belongs to at[i].
  for (const cv::KeyPoint& k : found) {
    at.push_back(k.pt);
    responses.push_back(k.response);
  }
  std::vector<KpmFeatureVector> features;
  if (!kpm::describe(image, at, responses, features)) return false;
  // Millimetres per pixel: at 80 dpi, 25.4 / 80 = 0.3175.
  float mm = 25.4f / dpi;
  for (size_t i = 0; i < at.size(); i++) {
    KpmRefData p{};
    p.coord2D = KpmCoord2D{at[i].x, at[i].y};
    // Image rows count down from the top while page coordinates count up from the bottom edge. In
    // a 240-row level at 80 dpi, a point at y = 40 lies (240 - 40) * 0.3175 = 63.5 mm up the page.
    p.pageCoord = KpmCoord2D{at[i].x * mm, (static_cast<float>(image.rows) - at[i].y) * mm};
    p.featureVec = features[i];
    p.pageNo = pageNo;
    p.refImageNo = imageNo;
    out.push_back(p);
  }
  return true;
}

}  // namespace

// Adds one level of a picture to a page, creating the set when *refDataSetPtr is null. The
// caller's pointer is set only after success, and a set that already existed is unchanged on
// failure.
int kpmAddRefDataSet(const ARUint8* refImage, int xsize, int ysize, float dpi, int procMode, int compMode,
                     int maxFeatureNum, int pageNo, int imageNo, KpmRefDataSet** refDataSetPtr) {
  // The size is multiplied as long long because two large int sides could overflow. The isfinite()
  // test is needed because NaN would pass a plain `dpi <= 0`.
  if (!refImage || !refDataSetPtr || xsize <= 0 || ysize <= 0 ||
      static_cast<long long>(xsize) * ysize > AR2_MAX_LEVEL_PIXELS || !std::isfinite(dpi) || dpi <= 0 ||
      procMode != KpmProcFullSize || compMode != KpmCompNull || maxFeatureNum <= 0)
    return failed("kpmAddRefDataSet: bad arguments\n");
  KpmRefDataSet* created = nullptr;
  if (!*refDataSetPtr) {
    created = static_cast<KpmRefDataSet*>(calloc(1, sizeof(KpmRefDataSet)));
    if (!created) return failed("Out of memory!!\n");
  }
  KpmRefDataSet& set = created ? *created : **refDataSetPtr;
  bool ok = false;
  // OpenCV reports exhausted memory by throwing.
  try {
    std::vector<KpmRefData> points;
    // Wraps the caller's pixels without copying them, as rows of xsize bytes with no padding. The
    // cast is there because cv::Mat takes a non-const pointer.
    cv::Mat image(ysize, xsize, CV_8U, const_cast<ARUint8*>(refImage));
    ok = detect(image, dpi, maxFeatureNum, pageNo, imageNo, points) &&
         append(set, points, pageNo, KpmImageInfo{xsize, ysize, imageNo});
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    // Frees only a set made in this call. For an existing set `created` is null and nothing is
    // deleted.
    kpmDeleteRefDataSet(&created);
    return failed("Out of memory!!\n");
  }
  if (created) *refDataSetPtr = created;
  return 0;
}

// Gives points and page records the new number together, since each carries its own copy. An
// oldPageNo that the set doesn't contain changes nothing and still returns 0.
int kpmChangePageNoOfRefDataSet(KpmRefDataSet* set, int oldPageNo, int newPageNo) {
  if (!set) return failed("kpmChangePageNoOfRefDataSet: no set\n");
  auto renumber = [&](int& pageNo) {
    if (oldPageNo == KpmChangePageNoAllPages || pageNo == oldPageNo) pageNo = newPageNo;
  };
  for (int i = 0; i < set->num; i++) renumber(set->refPoint[i].pageNo);
  for (int i = 0; i < set->pageNum; i++) renumber(set->pageInfo[i].pageNo);
  return 0;
}

// Moves everything from *from into *into, joining pages with the same number. When there is
// something to merge, *from is null afterwards, even after a failure; *into then keeps its old
// content.
int kpmMergeRefDataSet(KpmRefDataSet** into, KpmRefDataSet** from) {
  if (!into || !from) return failed("kpmMergeRefDataSet: no set\n");
  if (!*from) return 0;
  // With no first set there is nothing to join, so the second one is handed over whole.
  if (!*into) {
    *into = *from;
    *from = nullptr;
    return 0;
  }
  // Everything is built in a new set first, so that a failure leaves the first set whole.
  KpmRefDataSet& a = **into;
  KpmRefDataSet& b = **from;
  KpmRefDataSet* merged = static_cast<KpmRefDataSet*>(calloc(1, sizeof(KpmRefDataSet)));
  bool ok = merged != nullptr;
  if (ok && a.num + b.num > 0) {
    // The first set's points keep their indexes and those of the second move up by a.num. All
    // points are copied here at once, so the append() calls below pass none.
    merged->refPoint = static_cast<KpmRefData*>(grown(a.refPoint, static_cast<size_t>(a.num), static_cast<size_t>(b.num),
                                                      sizeof(KpmRefData)));
    ok = merged->refPoint != nullptr;
    if (ok) {
      std::copy(b.refPoint, b.refPoint + b.num, merged->refPoint + a.num);
      merged->num = a.num + b.num;
    }
  }
  for (const KpmRefDataSet* part : {&a, &b})
    for (int i = 0; ok && i < part->pageNum; i++) {
      const KpmPageInfo& page = part->pageInfo[i];
      // append() joins an image to the page of the same number or opens a new page, so page 1 of
      // both sets becomes one page with the images of both.
      for (int j = 0; ok && j < page.imageNum; j++) ok = append(*merged, {}, page.pageNo, page.imageInfo[j]);
      // A page without images never reaches append(), so its record is added by hand to keep it
      // from being lost.
      if (ok && page.imageNum == 0 && !pageOf(*merged, page.pageNo)) {
        KpmPageInfo* pages = static_cast<KpmPageInfo*>(
            grown(merged->pageInfo, static_cast<size_t>(merged->pageNum), 1, sizeof(KpmPageInfo)));
        ok = pages != nullptr;
        if (ok) {
          free(merged->pageInfo);
          merged->pageInfo = pages;
          merged->pageInfo[merged->pageNum++].pageNo = page.pageNo;
        }
      }
    }
  // Must come after the last use of b, which refers to the set freed here. The same holds for a
  // and the deletion of *into below.
  kpmDeleteRefDataSet(from);
  if (!ok) {
    kpmDeleteRefDataSet(&merged);
    return failed("Out of memory!!\n");
  }
  kpmDeleteRefDataSet(into);
  *into = merged;
  return 0;
}

// Computes the descriptors of all points again from the pyramid level named by their refImageNo.
// The set changes only if every level succeeds.
bool kpmRedescribeRefDataSet(KpmRefDataSet* set, const AR2ImageSetT* images) {
  if (!set || !images || (set->num > 0 && !set->refPoint)) return false;
  std::vector<std::vector<cv::Point2f>> at(static_cast<size_t>(images->num));
  // Remembers which point each position came from. Points on levels 0, 1, 0 give which[0] = {0, 2}
  // and which[1] = {1}.
  std::vector<std::vector<int>> which(static_cast<size_t>(images->num));
  for (int i = 0; i < set->num; i++) {
    int level = set->refPoint[i].refImageNo;
    // refImageNo is used as an index below, so a point that names a level outside the pyramid
    // fails the whole call.
    if (level < 0 || level >= images->num) return false;
    at[static_cast<size_t>(level)].emplace_back(set->refPoint[i].coord2D.x, set->refPoint[i].coord2D.y);
    which[static_cast<size_t>(level)].push_back(i);
  }
  std::vector<std::vector<KpmFeatureVector>> described(static_cast<size_t>(images->num));
  try {
    for (int level = 0; level < images->num; level++) {
      const AR2ImageT* image = images->scale[level];
      // A level without points needs no descriptors, and its empty entry in `described` makes the
      // loop at the end pass over it.
      if (at[static_cast<size_t>(level)].empty()) continue;
      cv::Mat pixels(image->ysize, image->xsize, CV_8U, image->imgBW);
      if (!kpm::describe(pixels, at[static_cast<size_t>(level)], {}, described[static_cast<size_t>(level)])) return false;
    }
  } catch (const std::exception&) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return false;
  }
  // Written back only now, so a failure on a later level cannot leave old and new descriptors
  // mixed.
  for (size_t level = 0; level < described.size(); level++)
    for (size_t j = 0; j < described[level].size(); j++) set->refPoint[which[level][j]].featureVec = described[level][j];
  return true;
}
