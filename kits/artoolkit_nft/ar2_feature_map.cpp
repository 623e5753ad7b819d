// The self-similarity map is computed one shift at a time over the whole level: the window sums of
// the pixel products come from one box filter per shift, the windows' own sums from the unshifted
// ones, so the cost grows with the pixels times the shifts, not times the template size too.
#include "ar2_feature_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// The anchor places each sum at its template's reference pixel: out(y, x) adds rows y - ts1 to y +
// ts2 and the same span of columns. Pixels beyond the edge count as zero, so sums near the edge
// are partial and only those of windows that fit are meaningful.
cv::Mat windowSums(const cv::Mat& src, int ts1, int ts2) {
  cv::Mat out;
  cv::boxFilter(src, out, CV_64F, cv::Size(ts1 + ts2 + 1, ts1 + ts2 + 1), cv::Point(ts1, ts1), false,
                cv::BORDER_CONSTANT);
  return out;
}

// src moved so that out(y, x) = src(y + dy, x + dx), zero outside.
cv::Mat shifted(const cv::Mat& src, int dx, int dy) {
  cv::Mat out = cv::Mat::zeros(src.size(), src.type());
  // With dx = 3 and 10 columns, source columns 3 to 9 land in columns 0 to 6; with dx = -3,
  // columns 0 to 6 land in 3 to 9. A shift as large as the image leaves no overlap, and the result
  // stays zero.
  cv::Rect from(std::max(dx, 0), std::max(dy, 0), src.cols - std::abs(dx), src.rows - std::abs(dy));
  cv::Rect to(std::max(-dx, 0), std::max(-dy, 0), from.width, from.height);
  if (from.width > 0 && from.height > 0) src(from).copyTo(out(to));
  return out;
}

// The pixel count is multiplied in long long so that a large width and height do not overflow int
// before the comparison.
bool usable(const AR2ImageT* image) {
  return image && image->imgBW && image->xsize > 0 && image->ysize > 0 &&
         static_cast<long long>(image->xsize) * image->ysize <= AR2_MAX_LEVEL_PIXELS;
}

void fillMap(const AR2ImageT& image, cv::Mat& out, int ts1, int ts2, int search_size1, int search_size2,
             float max_sim_thresh, float sd_thresh) {
  int w = image.xsize, h = image.ysize, margin1 = ts1 + search_size1, margin2 = ts2 + search_size1;
  // Inside this rectangle the template fits at every shift, so the zero borders of the sums never
  // reach a result. A width of 60 with ts1 4, ts2 6 and search_size1 4 leaves columns 8 to 49. If
  // nothing is left, the map keeps the values the caller filled in.
  cv::Rect inner(margin1, margin1, w - margin1 - margin2, h - margin1 - margin2);
  if (inner.width <= 0 || inner.height <= 0) return;
  cv::Mat level;
  cv::Mat(h, w, CV_8U, image.imgBW).convertTo(level, CV_64F);
  double n = static_cast<double>(ts1 + ts2 + 1) * (ts1 + ts2 + 1);
  cv::Mat sum = windowSums(level, ts1, ts2), sumSq = windowSums(level.mul(level), ts1, ts2);
  // This is n times the variance, as cross below is n times the covariance; the factor cancels in
  // their quotient.
  cv::Mat var = sumSq - sum.mul(sum) / n;
  cv::Mat best(h, w, CV_64F, cv::Scalar(-1.0));
  for (int dy = -search_size1; dy <= search_size1; dy++)
    for (int dx = -search_size1; dx <= search_size1; dx++) {
      if (std::max(std::abs(dx), std::abs(dy)) <= search_size2) continue;
      cv::Mat cross = windowSums(level.mul(shifted(level, dx, dy)), ts1, ts2) - sum.mul(shifted(sum, dx, dy)) / n;
      cv::Mat denom;
      cv::sqrt(var.mul(shifted(var, dx, dy)), denom);
      // The floor keeps a flat template, whose variance is 0, from causing a division by zero.
      cv::Mat ncc = cross / cv::max(denom, 1e-9);
      best = cv::max(best, ncc);
    }
  // var was not divided by n, so the limit is scaled up instead: a deviation of 5 over 45 x 45
  // pixels gives 25 * 2025 = 50625.
  double minVar = static_cast<double>(sd_thresh) * sd_thresh * n;
  for (int y = inner.y; y < inner.y + inner.height; y++)
    for (int x = inner.x; x < inner.x + inner.width; x++) {
      double sim = best.at<double>(y, x);
      if (var.at<double>(y, x) >= minVar && sim < max_sim_thresh) out.at<float>(y, x) = static_cast<float>(sim);
    }
}

// The template's best match with itself moved by up to `reach` pixels, its own place left out.
double nearSimilarity(const cv::Mat& level, int x, int y, int ts1, int ts2, int reach) {
  cv::Rect around(x - ts1 - reach, y - ts1 - reach, ts1 + ts2 + 1 + 2 * reach, ts1 + ts2 + 1 + 2 * reach);
  // A neighbourhood that leaves the level scores -1, which is below any positive min_sim_thresh,
  // so choose drops the point.
  if ((around & cv::Rect(0, 0, level.cols, level.rows)) != around) return -1;
  cv::Mat scores;
  cv::matchTemplate(level(around), level(cv::Rect(x - ts1, y - ts1, ts1 + ts2 + 1, ts1 + ts2 + 1)), scores,
                    cv::TM_CCOEFF_NORMED);
  // With ts1 = ts2 = 22 and reach 2, a 45 x 45 template slides over 49 x 49 pixels and gives 5 x 5
  // scores. The one at (2, 2) is the unshifted template, a perfect match that would hide the
  // others.
  scores.at<float>(reach, reach) = -1;
  double best;
  cv::minMaxLoc(scores, nullptr, &best);
  return best;
}

// The window must lie inside the level, since OpenCV throws on a rectangle outside it. Candidates
// meet this when the map was made with the same ts1 and ts2 and max_sim_thresh is at most 1, which
// leaves out the pixels holding 1.0.
double templateDeviation(const cv::Mat& level, int x, int y, int ts1, int ts2) {
  cv::Scalar mean, sd;
  cv::meanStdDev(level(cv::Rect(x - ts1, y - ts1, ts1 + ts2 + 1, ts1 + ts2 + 1)), mean, sd);
  return sd[0];
}

// A greedy choice: candidates are visited from the least similar up, and each is kept unless an
// earlier choice covers it or its template fails a check. A rejected candidate covers nothing, so
// its neighbours can still be chosen.
void choose(const AR2ImageT& image, const AR2FeatureMapT& featureMap, int ts1, int ts2, int search_size2,
            int occ_size, float max_sim_thresh, float min_sim_thresh, float sd_thresh,
            std::vector<AR2FeatureCoordT>& chosen) {
  int w = image.xsize, h = image.ysize;
  std::vector<std::pair<float, int>> candidates;
  for (int i = 0; i < w * h; i++)
    if (featureMap.map[i] < max_sim_thresh) candidates.emplace_back(featureMap.map[i], i);
  // Pairs compare by similarity and then by pixel index, so ties resolve row by row and the result
  // is repeatable.
  std::sort(candidates.begin(), candidates.end());
  cv::Mat level(h, w, CV_8U, image.imgBW);
  cv::Mat taken = cv::Mat::zeros(h, w, CV_8U);
  float mm = 25.4f / image.dpi;
  for (const auto& [sim, at] : candidates) {
    int x = at % w, y = at / w;
    if (taken.at<uchar>(y, x)) continue;
    if (templateDeviation(level, x, y, ts1, ts2) < sd_thresh) continue;
    if (nearSimilarity(level, x, y, ts1, ts2, search_size2) < min_sim_thresh) continue;
    chosen.push_back(AR2FeatureCoordT{x, y, x * mm, (h - y) * mm, sim});
    // An occ_size of 16 covers 31 x 31 pixels, so the next choice is at least 16 away in x or in
    // y. The block may cross the edge and is clipped before use.
    cv::Rect block(x - occ_size + 1, y - occ_size + 1, 2 * occ_size - 1, 2 * occ_size - 1);
    taken(block & cv::Rect(0, 0, w, h)).setTo(1);
  }
}

}  // namespace

AR2FeatureMapT* ar2GenFeatureMap(const AR2ImageT* image, int ts1, int ts2, int search_size1, int search_size2,
                                 float max_sim_thresh, float sd_thresh) {
  // search_size1 must exceed search_size2, or every shift would be skipped and no similarity
  // computed.
  if (!usable(image) || ts1 < 0 || ts2 < 0 || ts1 > 256 || ts2 > 256 || search_size1 <= search_size2 ||
      search_size2 < 0 || search_size1 > 256) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2GenFeatureMap: bad arguments\n");
    return nullptr;
  }
  AR2FeatureMapT* fm = static_cast<AR2FeatureMapT*>(calloc(1, sizeof(AR2FeatureMapT)));
  size_t pixels = static_cast<size_t>(image->xsize) * static_cast<size_t>(image->ysize);
  float* map = fm ? static_cast<float*>(malloc(pixels * sizeof(float))) : nullptr;
  if (!map) {
    free(fm);
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  *fm = AR2FeatureMapT{map, image->xsize, image->ysize};
  // OpenCV reports exhausted memory by throwing; the training only sees a failed map.
  try {
    cv::Mat out(image->ysize, image->xsize, CV_32F, map);
    // 1.0 marks a pixel as unsuitable, and fillMap overwrites only those that pass. out is a
    // header over map, so both write straight into the returned buffer.
    out.setTo(1.0f);
    fillMap(*image, out, ts1, ts2, search_size1, search_size2, max_sim_thresh, sd_thresh);
  } catch (const std::exception&) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    // fm already holds map, so this releases both.
    ar2FreeFeatureMap(fm);
    return nullptr;
  }
  return fm;
}

void ar2FreeFeatureMap(AR2FeatureMapT* featureMap) {
  if (!featureMap) return;
  free(featureMap->map);
  free(featureMap);
}

AR2FeatureCoordT* ar2SelectFeature2(const AR2ImageT* image, const AR2FeatureMapT* featureMap, int ts1, int ts2,
                                    int search_size2, int occ_size, float max_sim_thresh, float min_sim_thresh,
                                    float sd_thresh, int* num) {
  // Cleared before the checks, so each failure with a usable num reports no points.
  if (num) *num = 0;
  // The map must match the image's size because choose applies the same pixel index to both. With
  // search_size2 at 0 the only score would be the template's own, which is left out.
  if (!num || !usable(image) || !featureMap || !featureMap->map || featureMap->xsize != image->xsize ||
      featureMap->ysize != image->ysize || ts1 < 0 || ts2 < 0 || search_size2 < 1 || occ_size < 1 ||
      !std::isfinite(image->dpi) || image->dpi <= 0) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2SelectFeature2: bad arguments\n");
    return nullptr;
  }
  std::vector<AR2FeatureCoordT> chosen;
  try {
    choose(*image, *featureMap, ts1, ts2, search_size2, occ_size, max_sim_thresh, min_sim_thresh, sd_thresh, chosen);
  } catch (const std::exception&) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  if (chosen.empty()) return nullptr;
  // The points move from the vector to malloc memory because the caller releases them with free().
  // The count is set after the copy, so it is not reported without an array.
  AR2FeatureCoordT* out = static_cast<AR2FeatureCoordT*>(malloc(chosen.size() * sizeof(AR2FeatureCoordT)));
  if (!out) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  std::copy(chosen.begin(), chosen.end(), out);
  *num = static_cast<int>(chosen.size());
  return out;
}
