// Tests of the self-similarity map and the choice of template points, with the training's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ar2_feature_map.h"

namespace {

// Blurred noise: every template differs from its surroundings.
cv::Mat textured(int w, int h) {
  cv::Mat noise(h, w, CV_8U);
  // The fixed seed gives the same picture on each run.
  cv::RNG rng(7);
  rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(noise, noise, cv::Size(0, 0), 2.0);
  // Blurring averages neighbours and narrows the range of grey values; stretching it back to 0 to
  // 255 keeps the templates' deviation well above the thresholds.
  cv::normalize(noise, noise, 0, 255, cv::NORM_MINMAX);
  return noise;
}

// Owns the returned array and frees it even when an assertion leaves the test early. num starts at
// -1 so that a 0 shows the call really wrote it.
struct Selection {
  AR2FeatureCoordT* coords = nullptr;
  int num = -1;
  ~Selection() { free(coords); }
};

// Returns through out because ASSERT_NE needs a void function. A failed assertion leaves only this
// helper, and the caller then sees num still at -1. The map can go before the points are read, as
// they are in an array of their own.
void select(cv::Mat& pixels, float dpi, Selection& out) {
  AR2ImageT image{pixels.data, pixels.cols, pixels.rows, dpi};
  AR2FeatureMapT* map = ar2GenFeatureMap(&image, 22, 22, 10, 2, 0.95f, 5.0f);
  ASSERT_NE(map, nullptr);
  out.coords = ar2SelectFeature2(&image, map, 22, 22, 2, 16, 0.98f, 0.45f, 6.0f, &out.num);
  ar2FreeFeatureMap(map);
}

}  // namespace

TEST(Ar2FeatureMap, TexturedPictureGivesSpreadDistinctivePoints) {
  cv::Mat pixels = textured(240, 180);
  Selection s;
  select(pixels, 60.96f, s);
  ASSERT_GT(s.num, 10);
  ASSERT_NE(s.coords, nullptr);
  // The template reaches 22 pixels and the search 10 more, so no point lies within 32 pixels of an
  // edge.
  for (int i = 0; i < s.num; i++) {
    const AR2FeatureCoordT& c = s.coords[i];
    EXPECT_GE(c.x, 32);
    EXPECT_LT(c.x, 240 - 32);
    EXPECT_GE(c.y, 32);
    EXPECT_LT(c.y, 180 - 32);
    EXPECT_LT(c.maxSim, 0.95f);
    EXPECT_FLOAT_EQ(c.mx, c.x * 25.4f / 60.96f);
    EXPECT_FLOAT_EQ(c.my, (180 - c.y) * 25.4f / 60.96f);
    if (i > 0) {
      EXPECT_LE(s.coords[i - 1].maxSim, c.maxSim);
    }
    // An occ_size of 16 requires each pair to be 16 or more apart along at least one axis, hence
    // the larger of the two distances.
    for (int j = 0; j < i; j++)
      EXPECT_GE(std::max(std::abs(c.x - s.coords[j].x), std::abs(c.y - s.coords[j].y)), 16) << i << " " << j;
  }
}

TEST(Ar2FeatureMap, MapHoldsTheBestCorrelationOfTheShiftedTemplates) {
  cv::Mat pixels = textured(60, 50);
  AR2ImageT image{pixels.data, 60, 50, 20};
  // Unequal ts1 and ts2 would expose swapped sides. The limits 2.0 and 0 filter nothing, as a
  // correlation does not exceed 1, so each fitting pixel holds its raw similarity.
  AR2FeatureMapT* map = ar2GenFeatureMap(&image, 4, 6, 4, 1, 2.0f, 0);
  ASSERT_NE(map, nullptr);
  int compared = 0;
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 60; x++) {
      bool fits = x - 8 >= 0 && x + 10 < 60 && y - 8 >= 0 && y + 10 < 50;
      if (!fits) {
        ASSERT_EQ(map->map[y * 60 + x], 1.0f) << x << "," << y;
        continue;
      }
      // The 11 x 11 template slides over 19 x 19 pixels, giving 9 x 9 scores with the unshifted
      // one at (4, 4).
      cv::Mat tmpl = pixels(cv::Rect(x - 4, y - 4, 11, 11)), scores;
      cv::matchTemplate(pixels(cv::Rect(x - 8, y - 8, 19, 19)), tmpl, scores, cv::TM_CCOEFF_NORMED);
      // Shifts of at most one pixel are the template's own neighbourhood.
      scores(cv::Rect(3, 3, 3, 3)).setTo(-1);
      double best;
      cv::minMaxLoc(scores, nullptr, &best);
      ASSERT_NEAR(map->map[y * 60 + x], best, 1e-4) << x << "," << y;
      compared++;
    }
  // Margins of 8 and 10 leave 42 x 32 = 1344 pixels, which proves the comparison ran on all that
  // fit.
  EXPECT_EQ(compared, (60 - 18) * (50 - 18));
  ar2FreeFeatureMap(map);
}

TEST(Ar2FeatureMap, FlatAndRepeatingPicturesGiveNoPoints) {
  cv::Mat flat(120, 120, CV_8U, cv::Scalar(128));
  cv::Mat stripes(120, 120, CV_8U);
  // The stripes repeat every 8 columns, so a shift of 8, within the search of 10 and beyond the 2
  // left out, matches fully and exceeds 0.95. The flat picture fails on its deviation of 0
  // instead.
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 120; x++) stripes.at<uchar>(y, x) = static_cast<uchar>(128 + 100 * std::sin(x * 2 * M_PI / 8));
  for (cv::Mat* pixels : {&flat, &stripes}) {
    AR2ImageT image{pixels->data, 120, 120, 30};
    AR2FeatureMapT* map = ar2GenFeatureMap(&image, 22, 22, 10, 2, 0.95f, 5.0f);
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 120 * 120; i++) ASSERT_EQ(map->map[i], 1.0f) << i;
    int num = -1;
    EXPECT_EQ(ar2SelectFeature2(&image, map, 22, 22, 2, 16, 0.98f, 0.45f, 6.0f, &num), nullptr);
    EXPECT_EQ(num, 0);
    ar2FreeFeatureMap(map);
  }
}

// The margins need 64 pixels and the level has 40, so every map value stays 1.0 and no candidate
// is found.
TEST(Ar2FeatureMap, LevelSmallerThanTheTemplatesHasAnEmptyMap) {
  cv::Mat pixels = textured(40, 40);
  Selection s;
  select(pixels, 10, s);
  EXPECT_EQ(s.num, 0);
  EXPECT_EQ(s.coords, nullptr);
}

TEST(Ar2FeatureMap, BadArgumentsGiveNone) {
  cv::Mat pixels = textured(80, 80);
  AR2ImageT image{pixels.data, 80, 80, 20};
  AR2ImageT noPixels{nullptr, 80, 80, 20};
  EXPECT_EQ(ar2GenFeatureMap(nullptr, 22, 22, 10, 2, 0.95f, 5), nullptr);
  EXPECT_EQ(ar2GenFeatureMap(&noPixels, 22, 22, 10, 2, 0.95f, 5), nullptr);
  EXPECT_EQ(ar2GenFeatureMap(&image, -1, 22, 10, 2, 0.95f, 5), nullptr);
  // Equal search sizes leave no shift to compare.
  EXPECT_EQ(ar2GenFeatureMap(&image, 22, 22, 2, 2, 0.95f, 5), nullptr);
  AR2FeatureMapT* map = ar2GenFeatureMap(&image, 5, 5, 4, 1, 0.95f, 5);
  ASSERT_NE(map, nullptr);
  int num = -1;
  // Half the map's width, so the map's rows would not line up with this image.
  AR2ImageT other{pixels.data, 40, 80, 20};
  AR2ImageT noDpi{pixels.data, 80, 80, 0};
  EXPECT_EQ(ar2SelectFeature2(&other, map, 5, 5, 2, 8, 0.98f, 0.45f, 6, &num), nullptr);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(ar2SelectFeature2(&noDpi, map, 5, 5, 2, 8, 0.98f, 0.45f, 6, &num), nullptr);
  EXPECT_EQ(ar2SelectFeature2(&image, nullptr, 5, 5, 2, 8, 0.98f, 0.45f, 6, &num), nullptr);
  EXPECT_EQ(ar2SelectFeature2(&image, map, 5, 5, 2, 8, 0.98f, 0.45f, 6, nullptr), nullptr);
  ar2FreeFeatureMap(map);
  ar2FreeFeatureMap(nullptr);
}
