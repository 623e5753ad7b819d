// Tests of building reference data: levels added page by page, pages renumbered and sets merged,
// and descriptors made again from a pyramid.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ar2_image.h"
#include "kpm.h"
#include "kpm_describe.h"
#include "nft_scene_test.h"

namespace {

// One pyramid level as the tests pass it in: its pixels and their resolution.
struct Level {
  cv::Mat pixels;
  float dpi;
};

// The seed is fixed, so equal sizes give the same picture each time.
Level textured(int w, int h, float dpi) { return Level{scene::texturedPicture(w, h, 11), dpi}; }

// Passes a level with the only modes that kpmAddRefDataSet accepts, so the tests name just what
// differs between calls.
int add(const Level& l, int count, int page, int image, KpmRefDataSet** set) {
  return kpmAddRefDataSet(l.pixels.data, l.pixels.cols, l.pixels.rows, l.dpi, KpmProcFullSize, KpmCompNull, count, page,
                          image, set);
}

}  // namespace

TEST(KpmRefDataAdd, LevelsJoinTheirPageWithPointsInMillimetres) {
  // Two levels of the same printed size: 320 pixels at 80 dpi and 160 at 40 dpi are both 4 inches,
  // or 101.6 mm.
  Level big = textured(320, 240, 80), small = textured(160, 120, 40);
  KpmRefDataSet* set = nullptr;
  ASSERT_EQ(add(big, 200, 1, 0, &set), 0);
  ASSERT_NE(set, nullptr);
  // Points are appended in the order of the calls, so this index separates those of the big level
  // from those of the small one.
  int first = set->num;
  EXPECT_GT(first, 50);
  EXPECT_LE(first, 200);
  ASSERT_EQ(add(small, 50, 1, 1, &set), 0);
  EXPECT_GT(set->num, first);
  EXPECT_LE(set->num, first + 50);
  // Both calls name page 1, so the second adds an image to that page and opens no new one.
  ASSERT_EQ(set->pageNum, 1);
  const KpmPageInfo& page = set->pageInfo[0];
  EXPECT_EQ(page.pageNo, 1);
  ASSERT_EQ(page.imageNum, 2);
  EXPECT_EQ(page.imageInfo[0].width, 320);
  EXPECT_EQ(page.imageInfo[0].height, 240);
  EXPECT_EQ(page.imageInfo[1].imageNo, 1);
  for (int i = 0; i < set->num; i++) {
    const KpmRefData& p = set->refPoint[i];
    const Level& l = i < first ? big : small;
    EXPECT_EQ(p.refImageNo, i < first ? 0 : 1);
    EXPECT_EQ(p.pageNo, 1);
    EXPECT_FLOAT_EQ(p.pageCoord.x, p.coord2D.x * 25.4f / l.dpi);
    // Page y is measured up from the bottom edge, hence the subtraction from the level's own
    // height.
    EXPECT_FLOAT_EQ(p.pageCoord.y, (l.pixels.rows - p.coord2D.y) * 25.4f / l.dpi);
    EXPECT_EQ(p.featureVec.scale, 31);
    // The descriptor fills only the first 32 of the 96 bytes; the rest must stay zero.
    EXPECT_TRUE(std::all_of(p.featureVec.v + 32, p.featureVec.v + 96, [](unsigned char c) { return c == 0; }));
  }
  kpmDeleteRefDataSet(&set);
}

TEST(KpmRefDataAdd, AFlatImageAddsItsRecordOnlyAndBadArgumentsChangeNothing) {
  // A uniform grey has no corners for the detector, so the call succeeds with an image record and
  // no points.
  cv::Mat flat(100, 100, CV_8U, cv::Scalar(90));
  KpmRefDataSet* set = nullptr;
  ASSERT_EQ(kpmAddRefDataSet(flat.data, 100, 100, 50, 1, 0, 100, 3, 0, &set), 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->num, 0);
  ASSERT_EQ(set->pageNum, 1);
  EXPECT_EQ(set->pageInfo[0].imageInfo[0].width, 100);
  // Each row changes one thing in the successful call above. The last asks for 2^20 by 2^10, about
  // a thousand million pixels, and has to be refused before the small buffer is read.
  struct {
    const ARUint8* pixels;
    int w, h;
    float dpi;
    int proc, comp, count;
  } bad[] = {{nullptr, 100, 100, 50, 1, 0, 100},   {flat.data, 0, 100, 50, 1, 0, 100},
             {flat.data, 100, -1, 50, 1, 0, 100},  {flat.data, 100, 100, 0, 1, 0, 100},
             {flat.data, 100, 100, std::nanf(""), 1, 0, 100}, {flat.data, 100, 100, 50, 2, 0, 100},
             {flat.data, 100, 100, 50, 1, 1, 100}, {flat.data, 100, 100, 50, 1, 0, 0},
             {flat.data, 1 << 20, 1 << 10, 50, 1, 0, 100}};
  for (const auto& b : bad) {
    EXPECT_EQ(kpmAddRefDataSet(b.pixels, b.w, b.h, b.dpi, b.proc, b.comp, b.count, 3, 1, &set), -1);
    // The calls pass image number 1 for the same page, so one accepted by mistake would show up
    // here as a second record.
    EXPECT_EQ(set->pageInfo[0].imageNum, 1);
  }
  EXPECT_EQ(kpmAddRefDataSet(flat.data, 100, 100, 50, 1, 0, 100, 3, 1, nullptr), -1);
  kpmDeleteRefDataSet(&set);
}

TEST(KpmRefDataAdd, PagesAreRenumberedAndSetsMerged) {
  Level l = textured(200, 150, 60);
  KpmRefDataSet *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(add(l, 60, 1, 0, &a), 0);
  ASSERT_EQ(add(l, 60, 1, 0, &b), 0);
  // The second set holds two images on one page, so the merge is also tried with a page of several
  // images.
  ASSERT_EQ(add(l, 60, 1, 1, &b), 0);
  ASSERT_EQ(add(l, 60, 5, 0, &c), 0);
  int na = a->num, nb = b->num, nc = c->num;

  // All sets but the third start with page 1. Renumbering this one keeps its points apart from
  // those of the first after the merge.
  ASSERT_EQ(kpmChangePageNoOfRefDataSet(b, KpmChangePageNoAllPages, 7), 0);
  EXPECT_EQ(b->pageInfo[0].pageNo, 7);
  EXPECT_EQ(b->refPoint[nb - 1].pageNo, 7);
  ASSERT_EQ(kpmChangePageNoOfRefDataSet(b, 3, 9), 0) << "no page 3: nothing changes";
  EXPECT_EQ(b->pageInfo[0].pageNo, 7);
  EXPECT_EQ(kpmChangePageNoOfRefDataSet(nullptr, 1, 2), -1);

  KpmRefDataSet* merged = nullptr;
  // Merging into a null set hands the first set over whole and empties the caller's pointer.
  ASSERT_EQ(kpmMergeRefDataSet(&merged, &a), 0);
  EXPECT_EQ(a, nullptr);
  ASSERT_EQ(kpmMergeRefDataSet(&merged, &b), 0);
  EXPECT_EQ(b, nullptr);
  // The third set now has the same page number as the first, so its image must join that page and
  // not open a third one.
  ASSERT_EQ(kpmChangePageNoOfRefDataSet(c, 5, 1), 0);
  ASSERT_EQ(kpmMergeRefDataSet(&merged, &c), 0);
  EXPECT_EQ(c, nullptr);
  ASSERT_EQ(merged->num, na + nb + nc);
  ASSERT_EQ(merged->pageNum, 2);
  EXPECT_EQ(merged->pageInfo[0].pageNo, 1);
  EXPECT_EQ(merged->pageInfo[0].imageNum, 2) << "page 1 of the first and of the third set";
  EXPECT_EQ(merged->pageInfo[1].pageNo, 7);
  EXPECT_EQ(merged->pageInfo[1].imageNum, 2);
  // Pages are joined but points are not regrouped: they stay in merge order, so those of page 1
  // lie in two runs with page 7 between them.
  EXPECT_EQ(merged->refPoint[na].pageNo, 7);
  EXPECT_EQ(merged->refPoint[na + nb].pageNo, 1);
  // A null second set is an empty merge that succeeds, whereas a null pointer to the first set
  // below is an error.
  KpmRefDataSet* none = nullptr;
  EXPECT_EQ(kpmMergeRefDataSet(&merged, &none), 0);
  EXPECT_EQ(merged->num, na + nb + nc);
  EXPECT_EQ(kpmMergeRefDataSet(nullptr, &none), -1);
  kpmDeleteRefDataSet(&merged);
}

TEST(KpmRefDataAdd, DescriptorsAreMadeAgainFromThePyramid) {
  cv::Mat picture = scene::texturedPicture(320, 240, 5);
  float dpis[] = {80, 60};
  AR2ImageSetT* images = ar2GenImageSet(picture.data, 320, 240, 1, 80, dpis, 2);
  ASSERT_NE(images, nullptr);
  KpmRefDataSet* set = nullptr;
  for (int i = 0; i < 2; i++) {
    const AR2ImageT* level = images->scale[i];
    // The image number is the level's index in the pyramid, which is how kpmRedescribeRefDataSet
    // finds the pixels again.
    ASSERT_EQ(kpmAddRefDataSet(level->imgBW, level->xsize, level->ysize, level->dpi, 1, 0, 100, 1, i, &set), 0);
  }
  // A copy of the points as trained, to compare with once the descriptors have been wiped and made
  // again.
  std::vector<KpmRefData> trained(set->refPoint, set->refPoint + set->num);
  for (int i = 0; i < set->num; i++) set->refPoint[i].featureVec = KpmFeatureVector{};
  ASSERT_TRUE(kpmRedescribeRefDataSet(set, images));
  for (int i = 0; i < set->num; i++) {
    // Only the descriptor bytes and the angle are compared. The response is left out because
    // describing again is given no responses.
    ASSERT_EQ(memcmp(set->refPoint[i].featureVec.v, trained[static_cast<size_t>(i)].featureVec.v, 96), 0) << i;
    EXPECT_EQ(set->refPoint[i].featureVec.angle, trained[static_cast<size_t>(i)].featureVec.angle);
  }
  // A point near the border is described over the mirrored edge; one outside its image is refused.
  set->refPoint[0].coord2D = {0, 0};
  EXPECT_TRUE(kpmRedescribeRefDataSet(set, images));
  // Columns of the 320-pixel level run from 0 to 319, so x = 320 is the first one outside.
  set->refPoint[0].coord2D = {320, 10};
  EXPECT_FALSE(kpmRedescribeRefDataSet(set, images));
  // Moves the point back inside so that only the level number is wrong in the next call: the
  // pyramid has levels 0 and 1.
  set->refPoint[0].coord2D = {10, 10};
  set->refPoint[0].refImageNo = 2;
  EXPECT_FALSE(kpmRedescribeRefDataSet(set, images));
  EXPECT_FALSE(kpmRedescribeRefDataSet(nullptr, images));
  kpmDeleteRefDataSet(&set);
  ar2FreeImageSet(&images);
}

TEST(KpmRefDataAdd, TiedScoresDoNotExceedTheCount) {
  // ORB keeps every point that ties with its last one: the kit cuts them to the count.
  std::vector<cv::KeyPoint> points;
  // Each row is filled with the index of its point, so the test can see whether rows move together
  // with their points.
  cv::Mat rows(5, kpm::kDescriptorBytes, CV_8U);
  const float responses[] = {1, 3, 3, 3, 2};
  for (int i = 0; i < 5; i++) {
    points.emplace_back(cv::Point2f(static_cast<float>(i), 0), 31.0f, 0.0f, responses[i]);
    rows.row(i).setTo(i);
  }
  // Points 1, 2 and 3 tie at the top score of 3 and only two places exist: the first two of them
  // stay, in their original order.
  kpm::keepStrongest(points, &rows, 2);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].pt.x, 1);
  EXPECT_EQ(points[1].pt.x, 2);
  ASSERT_EQ(rows.rows, 2);
  EXPECT_EQ(rows.at<uchar>(1, 0), 2);
  // A count above the number of points removes nothing, and the descriptor rows may be left out.
  kpm::keepStrongest(points, nullptr, 5);
  EXPECT_EQ(points.size(), 2u);
}
