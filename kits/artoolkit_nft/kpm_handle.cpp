// The KPM matcher's handle and its settings; the NFT detector makes one per camera table and gives
// it the merged reference data of its markers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "kpm_describe.h"
#include "kpm_handle.h"

namespace {

constexpr int kDetectedMax = 250;
// More key points than this per frame would not be matched in frame time.
constexpr int kMaxDetected = 20000;
constexpr int kMaxSkipPages = 1 << 16;
// Two descriptors of one place on neighbouring levels lie within this share of the page's size.
constexpr float kDistinctShare = 0.01f;

// Returns -1 so that callers can log and fail in one statement; kpmCreateHandle ignores the value
// and returns a null pointer instead.
int rejected(const char* what) {
  arLog(nullptr, AR_LOG_LEVEL_ERROR, "%s: bad argument\n", what);
  return -1;
}

// Gathers the points of one page number in two passes, counting first to size the matrix.
// Descriptor row n and pageCoord[n] must stay the same point, because the matching looks up both
// by one index.
KpmPage pageFrom(const KpmRefDataSet& set, int pageNo) {
  KpmPage page{pageNo, cv::Mat(), {}, {}, 0};
  float minX = HUGE_VALF, minY = HUGE_VALF, maxX = -HUGE_VALF, maxY = -HUGE_VALF;
  int count = 0;
  for (int i = 0; i < set.num; i++)
    if (set.refPoint[i].pageNo == pageNo) count++;
  page.descriptors.create(count, kpm::kDescriptorBytes, CV_8U);
  for (int i = 0, row = 0; i < set.num; i++) {
    const KpmRefData& p = set.refPoint[i];
    if (p.pageNo != pageNo) continue;
    memcpy(page.descriptors.ptr<uchar>(row++), p.featureVec.v, kpm::kDescriptorBytes);
    page.pageCoord.emplace_back(p.pageCoord.x, p.pageCoord.y, 0.0f);
    minX = std::min(minX, p.pageCoord.x);
    maxX = std::max(maxX, p.pageCoord.x);
    minY = std::min(minY, p.pageCoord.y);
    maxY = std::max(maxY, p.pageCoord.y);
  }
  // Without points the bounds are still infinite, so extent and distinct keep their zeros, and the
  // matching passes over a page with no descriptors. A box of 300 by 400 mm has a diagonal of 500,
  // which makes distinct 5 mm.
  if (count > 0) {
    page.extent = cv::Rect2f(minX, minY, maxX - minX, maxY - minY);
    page.distinct = kDistinctShare * std::hypot(maxX - minX, maxY - minY);
  }
  return page;
}

}  // namespace

KpmHandle* kpmCreateHandle(const ARParamLT* cparamLT) {
  // The focal lengths are tested as !(x > 0) rather than x <= 0 so that a NaN is refused too.
  if (!cparamLT || cparamLT->param.xsize <= 0 || cparamLT->param.ysize <= 0 ||
      !(cparamLT->param.mat[0][0] > 0) || !(cparamLT->param.mat[1][1] > 0)) {
    rejected("kpmCreateHandle");
    return nullptr;
  }
  KpmHandle* handle = new (std::nothrow) KpmHandle();
  if (!handle) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  handle->cparam = cparamLT->param;
  // Stands until kpmSetDetectedFeatureMax replaces it.
  handle->detectedMax = kDetectedMax;
  return handle;
}

int kpmDeleteHandle(KpmHandle** handle) {
  if (!handle) return -1;
  delete *handle;
  *handle = nullptr;
  return 0;
}

int kpmSetDetectedFeatureMax(KpmHandle* handle, int count) {
  if (!handle || count < 1 || count > kMaxDetected) return rejected("kpmSetDetectedFeatureMax");
  handle->detectedMax = count;
  return 0;
}

int kpmSetRefDataSet(KpmHandle* handle, const KpmRefDataSet* set) {
  if (!handle || !set || set->num < 0 || (set->num > 0 && !set->refPoint) || set->pageNum < 0 ||
      (set->pageNum > 0 && !set->pageInfo))
    return rejected("kpmSetRefDataSet");
  // The pages are built aside and swapped in at the end, so running out of memory leaves the
  // handle with its former pages and results.
  std::vector<KpmPage> pages;
  try {
    for (int i = 0; i < set->pageNum; i++) {
      int pageNo = set->pageInfo[i].pageNo;
      // A set may list a page number more than once. pageFrom already collects every point of that
      // number, so a second entry would only repeat the page and its result.
      bool seen = std::any_of(pages.begin(), pages.end(), [&](const KpmPage& p) { return p.pageNo == pageNo; });
      if (!seen) pages.push_back(pageFrom(*set, pageNo));
    }
  } catch (const std::exception&) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return -1;
  }
  handle->pages.swap(pages);
  // Results belong to pages by index, so those of the replaced pages must go. Pointers obtained
  // earlier from kpmGetResult are invalid from here on.
  handle->results.clear();
  return 0;
}

int kpmSetMatchingSkipPage(KpmHandle* handle, const int* skipPages, int num) {
  if (!handle || num < 0 || num > kMaxSkipPages || (num > 0 && !skipPages)) return rejected("kpmSetMatchingSkipPage");
  // Replaces the former list with a copy, which holds for all matchings until the next call. With
  // num 0 the range is empty, even for a null skipPages, and the list is cleared.
  handle->skipPages.assign(skipPages, skipPages + num);
  return 0;
}

// Gives a null pointer and a count of 0 before the first matching and again after new reference
// data. The pointer leads into the handle's own vector, so callers must not free it.
int kpmGetResult(KpmHandle* handle, KpmResult** result, int* resultNum) {
  if (!handle || !result || !resultNum) return rejected("kpmGetResult");
  *result = handle->results.empty() ? nullptr : handle->results.data();
  *resultNum = static_cast<int>(handle->results.size());
  return 0;
}
