// One AR2 tracking step: the pose of the frame predicted from the last two, the pyramid level that
// fits the picture's scale in the frame, templates of well-spread feature points warped by the
// predicted pose and matched by normalised cross-correlation around their predicted places, and
// the pose fitted to the matches with a robust PnP. Called by the NFT markers on every frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "ar2_tracking.h"
#include "nft_pose.h"

namespace {

struct Pose {
  cv::Matx33d r;
  cv::Vec3d t;
};

Pose fromTrans(const float m[3][4]) {
  Pose p;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) p.r(i, j) = m[i][j];
    p.t[i] = m[i][3];
  }
  return p;
}

void toTrans(const Pose& p, float m[3][4]) {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) m[i][j] = static_cast<float>(p.r(i, j));
    m[i][3] = static_cast<float>(p.t[i]);
  }
}

Pose compose(const Pose& a, const Pose& b) { return Pose{a.r * b.r, a.r * b.t + a.t}; }

// The motion between the last two frames repeated once more; the last pose alone after a start.
Pose predicted(const AR2SurfaceSetT& set) {
  Pose last = fromTrans(set.trans1);
  if (set.contNum < 2) return last;
  Pose before = fromTrans(set.trans2);
  cv::Matx33d step = last.r * before.r.t();
  cv::Vec3d rvec;
  cv::Rodrigues(step * last.r, rvec);  // back onto a rotation after the products' rounding
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  return Pose{r, step * (last.t - before.t) + last.t};
}

// A feature point of a surface's level with its place on the marker, its predicted place in the
// frame (ideal and observed pixels) and the map from ideal pixels to the level's pixels.
struct Candidate {
  const AR2ImageT* level;
  cv::Point3f model;
  cv::Point2d ideal;
  cv::Point2d seen;
  cv::Matx33d toLevel;
};

// The plane of a surface seen by the camera: millimetres of the surface to ideal pixels.
cv::Matx33d planeToFrame(const cv::Matx33d& k, const Pose& surfacePose) {
  const cv::Matx33d& r = surfacePose.r;
  return k * cv::Matx33d(r(0, 0), r(0, 1), surfacePose.t[0], r(1, 0), r(1, 1), surfacePose.t[1], r(2, 0), r(2, 1),
                         surfacePose.t[2]);
}

bool project(const cv::Matx33d& h, double x, double y, cv::Point2d& out) {
  cv::Vec3d p = h * cv::Vec3d(x, y, 1);
  if (!(p[2] > 1e-9)) return false;
  out = cv::Point2d(p[0] / p[2], p[1] / p[2]);
  return true;
}

// Pixels per inch of the picture in the frame around the middle of its level 0.
double frameDpi(const cv::Matx33d& h, const AR2ImageT& level0) {
  double mm = 25.4 / level0.dpi, cx = level0.xsize * mm / 2, cy = level0.ysize * mm / 2;
  cv::Point2d c, dx, dy;
  if (!project(h, cx, cy, c) || !project(h, cx + 1, cy, dx) || !project(h, cx, cy + 1, dy)) return 0;
  cv::Point2d u = dx - c, v = dy - c;
  return 25.4 * std::sqrt(std::fabs(u.x * v.y - u.y * v.x));
}

// The feature level serving a frame dpi: the first whose range holds it, else the nearest end.
const AR2FeaturePointsT* levelFor(const AR2FeatureSetT& features, double dpi) {
  const AR2FeaturePointsT* finest = nullptr;
  const AR2FeaturePointsT* coarsest = nullptr;
  for (int i = 0; i < features.num; i++) {
    const AR2FeaturePointsT& l = features.list[i];
    if (l.mindpi < dpi && dpi <= l.maxdpi) return &l;
    if (!finest || l.maxdpi > finest->maxdpi) finest = &l;
    if (!coarsest || l.mindpi < coarsest->mindpi) coarsest = &l;
  }
  if (finest && dpi > finest->maxdpi) return finest;
  return coarsest;
}

void addCandidates(const AR2HandleT& handle, const cv::Matx33d& k, const Pose& pose, const AR2SurfaceT& surface,
                   std::vector<Candidate>& out) {
  const AR2ImageSetT* images = surface.imageSet;
  const AR2FeatureSetT* features = surface.featureSet;
  if (!images || !features || images->num <= 0 || !images->scale || !features->list) return;
  Pose onMarker = fromTrans(surface.trans);
  Pose surfacePose = compose(pose, onMarker);
  cv::Matx33d h = planeToFrame(k, surfacePose);
  const AR2FeaturePointsT* points = levelFor(*features, frameDpi(h, *images->scale[0]));
  if (!points || points->scale < 0 || points->scale >= images->num || !points->coord) return;
  const AR2ImageT* level = images->scale[points->scale];
  double ppm = level->dpi / 25.4;
  cv::Matx33d toLevel = cv::Matx33d(ppm, 0, 0, 0, -ppm, level->ysize, 0, 0, 1) * h.inv();
  int margin = std::max(handle.templateSize1, handle.templateSize2) + handle.searchSize + 2;
  for (int i = 0; i < points->num; i++) {
    const AR2FeatureCoordT& c = points->coord[i];
    Candidate candidate{level, {}, {}, {}, toLevel};
    if (!project(h, c.mx, c.my, candidate.ideal)) continue;
    candidate.seen = nft::observed(handle.cparam, candidate.ideal);
    if (candidate.seen.x < margin || candidate.seen.y < margin || candidate.seen.x >= handle.xsize - margin ||
        candidate.seen.y >= handle.ysize - margin)
      continue;
    cv::Vec3d m = onMarker.r * cv::Vec3d(c.mx, c.my, 0) + onMarker.t;
    candidate.model = cv::Point3f(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]));
    out.push_back(candidate);
  }
}

double squaredDistance(const cv::Point2d& a, const cv::Point2d& b) {
  cv::Point2d d = a - b;
  return d.x * d.x + d.y * d.y;
}

// Up to `count` candidates spread over the frame: each next one the farthest from those chosen.
// Distances are compared squared, which orders them alike.
std::vector<const Candidate*> spread(const std::vector<Candidate>& all, int count) {
  std::vector<const Candidate*> chosen;
  if (all.empty()) return chosen;
  cv::Point2d middle(0, 0);
  for (const Candidate& c : all) middle += c.seen;
  middle *= 1.0 / static_cast<double>(all.size());
  std::vector<double> nearest(all.size());
  size_t next = 0;
  for (size_t i = 0; i < all.size(); i++)
    if (squaredDistance(all[i].seen, middle) < squaredDistance(all[next].seen, middle)) next = i;
  std::fill(nearest.begin(), nearest.end(), 1e300);
  chosen.reserve(static_cast<size_t>(std::max(count, 0)));
  while (static_cast<int>(chosen.size()) < count) {
    chosen.push_back(&all[next]);
    nearest[next] = -1;
    size_t far = next;
    for (size_t i = 0; i < all.size(); i++) {
      if (nearest[i] < 0) continue;
      nearest[i] = std::min(nearest[i], squaredDistance(all[i].seen, all[next].seen));
      if (nearest[far] < 0 || nearest[i] > nearest[far]) far = i;
    }
    if (far == next) break;
    next = far;
  }
  return chosen;
}

// The level's pixels at (x, y) interpolated between the four around it; its reads stay inside the
// level for -1 < x < xsize and -1 < y < ysize (past the last column and row it takes the last).
inline double bilinear(const AR2ImageT& level, double x, double y) {
  int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  int x1 = std::min(x0 + 1, level.xsize - 1), y1 = std::min(y0 + 1, level.ysize - 1);
  double fx = x - x0, fy = y - y0;
  const ARUint8* row0 = level.imgBW + static_cast<size_t>(y0) * level.xsize;
  const ARUint8* row1 = level.imgBW + static_cast<size_t>(y1) * level.xsize;
  double top = row0[x0] * (1 - fx) + row0[x1] * fx, bottom = row1[x0] * (1 - fx) + row1[x1] * fx;
  return top * (1 - fy) + bottom * fy;
}

// The candidate's surroundings as the predicted pose shows them, sampled from its level: each
// template pixel averages 2 x 2 samples over its area, as a camera's pixel integrates what it sees.
// The level place is linear in the frame place before its division, so each half pixel along a
// row adds half a column of the map. The samples lie within the four outermost ones and the map
// keeps straight lines straight, so those four inside the level (in front of the camera) keep all
// inside. False when the template leaves the level or is flat.
bool makeTemplate(const Candidate& c, int ts1, int ts2, cv::Mat& out) {
  int n = ts1 + ts2 + 1;
  out.create(n, n, CV_32F);
  const cv::Matx33d& m = c.toLevel;
  const AR2ImageT& level = *c.level;
  cv::Vec3d corner = m * cv::Vec3d(c.ideal.x - ts1 - 0.25, c.ideal.y - ts1 - 0.25, 1);
  cv::Vec3d across(m(0, 0), m(1, 0), m(2, 0)), down(m(0, 1), m(1, 1), m(2, 1));
  double last = n - 0.5;
  for (double a : {0.0, last})
    for (double b : {0.0, last}) {
      cv::Vec3d l = corner + across * a + down * b;
      if (!(l[2] > 0)) return false;
      double x = l[0] / l[2], y = l[1] / l[2];
      if (!(x >= 0 && y >= 0 && x <= level.xsize - 1 && y <= level.ysize - 1)) return false;
    }
  const double step[3] = {across[0] * 0.5, across[1] * 0.5, across[2] * 0.5};
  double sum = 0, squares = 0;
  for (int v = 0; v < n; v++) {
    double upper[3], lower[3];
    for (int i = 0; i < 3; i++) {
      upper[i] = corner[i] + down[i] * v;
      lower[i] = corner[i] + down[i] * (v + 0.5);
    }
    float* row = out.ptr<float>(v);
    for (int u = 0; u < n; u++) {
      double value = 0;
      for (double* at : {upper, upper, lower, lower}) {
        value += bilinear(level, at[0] / at[2], at[1] / at[2]);
        for (int i = 0; i < 3; i++) at[i] += step[i];
      }
      row[u] = static_cast<float>(value / 4);
      sum += row[u];
      squares += static_cast<double>(row[u]) * row[u];
    }
  }
  // Flat: a standard deviation of at most one grey level.
  double count = static_cast<double>(n) * n, mean = sum / count;
  return squares / count - mean * mean > 1.0;
}

// The offset of a peak's true place from its sample, from a parabola through it and its neighbours.
double peakOffset(float before, float at, float after) {
  double d = before - 2.0 * at + after;
  return d < 0 ? 0.5 * (before - after) / d : 0;
}

// A thread's template, search window and scores, kept from one candidate to the next so that
// each is allocated once a frame.
struct MatchBuffers {
  cv::Mat templ, area, scores;
};

// The template's best place in the frame within the search size of its prediction, when it matches
// above the similarity threshold.
bool match(const AR2HandleT& handle, const cv::Mat& frame, const Candidate& c, MatchBuffers& b, cv::Point2d& found) {
  int s = handle.searchSize, ts1 = handle.templateSize1, n = b.templ.cols;
  cv::Point centre(cvRound(c.seen.x), cvRound(c.seen.y));
  cv::Rect window(centre.x - ts1 - s, centre.y - ts1 - s, n + 2 * s, n + 2 * s);
  if ((window & cv::Rect(0, 0, frame.cols, frame.rows)) != window) return false;
  frame(window).convertTo(b.area, CV_32F);
  cv::matchTemplate(b.area, b.templ, b.scores, cv::TM_CCOEFF_NORMED);
  const cv::Mat& scores = b.scores;
  double best;
  cv::Point at;
  cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
  if (!(best >= handle.simThresh)) return false;
  double dx = 0, dy = 0;
  if (at.x > 0 && at.x < scores.cols - 1)
    dx = peakOffset(scores.at<float>(at.y, at.x - 1), scores.at<float>(at), scores.at<float>(at.y, at.x + 1));
  if (at.y > 0 && at.y < scores.rows - 1)
    dy = peakOffset(scores.at<float>(at.y - 1, at.x), scores.at<float>(at), scores.at<float>(at.y + 1, at.x));
  found = cv::Point2d(centre.x + at.x - s + dx, centre.y + at.y - s + dy);
  return true;
}

// Matches farther than this from the fitted pose, in pixels, do not count for it: a match within
// the search size of its prediction, by chance, would otherwise fit any pose near the prediction.
constexpr double kInlierPixels = 2.0;

// The pose of the marker from the matches: a RANSAC pass over small samples finds the matches that
// agree, and the pose is fitted to them starting from the prediction.
int fitPose(const AR2HandleT& handle, const std::vector<cv::Point3f>& model, const std::vector<cv::Point2f>& image,
            Pose& pose, float* err) {
  cv::Matx33d k = nft::cameraMatrix(handle.cparam);
  float start[3][4];
  toTrans(pose, start);
  cv::Vec3d rvec, tvec;
  nft::toVectors(start, rvec, tvec);
  cv::Vec3d rSample = rvec, tSample = tvec;
  std::vector<int> inliers;
  double threshold = std::min<double>(kInlierPixels, handle.trackingThresh);
  if (!cv::solvePnPRansac(model, image, k, cv::noArray(), rSample, tSample, false, 100, static_cast<float>(threshold),
                          0.99, inliers, cv::SOLVEPNP_AP3P) ||
      static_cast<int>(inliers.size()) < AR2_MIN_MATCHES)
    return -4;
  std::vector<cv::Point3f> agreeingModel;
  std::vector<cv::Point2f> agreeingImage;
  for (int i : inliers) {
    agreeingModel.push_back(model[static_cast<size_t>(i)]);
    agreeingImage.push_back(image[static_cast<size_t>(i)]);
  }
  nft::PoseFit fit;
  if (!nft::fitPlane(agreeingModel, agreeingImage, k, &rvec, &tvec, AR2_MIN_MATCHES, fit) ||
      fit.error > handle.trackingThresh)
    return -4;
  float out[3][4];
  nft::fromVectors(fit.rvec, fit.tvec, out);
  pose = fromTrans(out);
  if (err) *err = static_cast<float>(fit.error);
  return 0;
}

int track(const AR2HandleT& handle, AR2SurfaceSetT& set, const ARUint8* pixels, float trans[3][4], float* err) {
  cv::Matx33d k = nft::cameraMatrix(handle.cparam);
  Pose pose = predicted(set);
  std::vector<Candidate> candidates;
  for (int i = 0; i < set.num; i++) addCandidates(handle, k, pose, set.surface[i], candidates);
  cv::Mat frame(handle.ysize, handle.xsize, CV_8U, const_cast<ARUint8*>(pixels));
  std::vector<const Candidate*> chosen = spread(candidates, handle.searchFeatureNum);
  std::vector<cv::Point2d> found(chosen.size());
  std::vector<char> matched(chosen.size(), 0);
  // The candidates are independent: they are matched on the handle's threads.
  auto matchAll = [&](const cv::Range& range) {
    MatchBuffers buffers;
    for (int i = range.start; i < range.end; i++) {
      size_t at = static_cast<size_t>(i);
      matched[at] = makeTemplate(*chosen[at], handle.templateSize1, handle.templateSize2, buffers.templ) &&
                    match(handle, frame, *chosen[at], buffers, found[at]);
    }
  };
  int threads = handle.threadNum < 0 ? cv::getNumThreads() : handle.threadNum;
  cv::Range all(0, static_cast<int>(chosen.size()));
  if (threads > 1)
    cv::parallel_for_(all, matchAll, threads);
  else
    matchAll(all);
  std::vector<cv::Point3f> model;
  std::vector<cv::Point2f> image;
  for (size_t i = 0; i < chosen.size(); i++)
    if (matched[i]) {
      model.push_back(chosen[i]->model);
      image.push_back(cv::Point2f(nft::ideal(handle.cparam, found[i])));
    }
  if (static_cast<int>(model.size()) < AR2_MIN_MATCHES) return -3;
  int fitted = fitPose(handle, model, image, pose, err);
  if (fitted < 0) return fitted;
  memcpy(set.trans2, set.trans1, sizeof set.trans2);
  toTrans(pose, set.trans1);
  set.contNum = std::min(set.contNum + 1, 2);
  memcpy(trans, set.trans1, sizeof set.trans1);
  return 0;
}

}  // namespace

int ar2Tracking(AR2HandleT* handle, AR2SurfaceSetT* surfaceSet, const ARUint8* dataPtr, float trans[3][4],
                float* err) {
  if (!handle || !surfaceSet || !dataPtr || !trans || surfaceSet->num < 0 || (surfaceSet->num > 0 && !surfaceSet->surface)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2Tracking: bad arguments\n");
    return -1;
  }
  if (surfaceSet->contNum <= 0) return -2;
  int result;
  // OpenCV reports exhausted memory by throwing: the frame is lost like any other lost track.
  try {
    result = track(*handle, *surfaceSet, dataPtr, trans, err);
  } catch (const std::exception& e) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2Tracking: %s\n", e.what());
    result = -4;
  }
  if (result < 0) surfaceSet->contNum = 0;
  return result;
}
