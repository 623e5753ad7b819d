// The odometry of the kit: following corners, two-view initialisation, PnP tracking, key frames.
#include "full_system.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace dso {

namespace {

// Turns a stream of images into camera poses and a sparse map. addActiveFrame converts the image
// to 8 bits, lets follow move the known corners into it, then calls tryInitialise until a map
// exists and track afterwards. Corners start in candidates_ and move to tracks_ once they have a
// world position. R_ and t_ map world to camera and must hold the current pose before publishPose,
// makeKeyFrame or findCandidates use them. Once isLost or initFailed is set, further frames are
// ignored.
constexpr int kMaxInitFrames = 50;
constexpr size_t kMinInitPoints = 40;
constexpr size_t kMinTracked = 12;
constexpr double kReprojection = 2.0;  // working pixels
constexpr double kMinAngle = 2.0 * M_PI / 180;  // between the rays of a new point

// Takes its own copy because nth_element reorders it. An even count gives the upper middle value,
// so {1, 2, 3, 4} gives 3; an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

cv::Matx34d projection(const cv::Matx33d& K, const cv::Matx33d& R, const cv::Vec3d& t) {
  cv::Matx34d Rt(R(0, 0), R(0, 1), R(0, 2), t[0], R(1, 0), R(1, 1), R(1, 2), t[1], R(2, 0), R(2, 1), R(2, 2), t[2]);
  return K * Rt;
}

// The point seen at a and b by the two cameras, when it lies in front of both and reprojects within
// the tolerance.
bool triangulate(const cv::Matx33d& K, const cv::Matx33d& Ra, const cv::Vec3d& ta, const cv::Matx33d& Rb,
                 const cv::Vec3d& tb, cv::Point2f a, cv::Point2f b, cv::Point3d& X) {
  cv::Matx34d Pa = projection(K, Ra, ta), Pb = projection(K, Rb, tb);
  cv::Matx44d A;
  for (int c = 0; c < 4; c++) {
    // Linear triangulation: a pixel coordinate times the third projection row, minus the first or
    // second row, must vanish on the point. Two views give four such equations.
    A(0, c) = a.x * Pa(2, c) - Pa(0, c);
    A(1, c) = a.y * Pa(2, c) - Pa(1, c);
    A(2, c) = b.x * Pb(2, c) - Pb(0, c);
    A(3, c) = b.y * Pb(2, c) - Pb(1, c);
  }
  cv::Mat w, u, vt;
  cv::SVD::compute(cv::Mat(A), w, u, vt, cv::SVD::FULL_UV);
  // The last row of vt belongs to the smallest singular value and is the homogeneous solution. A
  // last component near zero means a point practically at infinity, which has no usable depth.
  double h = vt.at<double>(3, 3);
  if (std::abs(h) < 1e-12) return false;
  cv::Vec3d p(vt.at<double>(3, 0) / h, vt.at<double>(3, 1) / h, vt.at<double>(3, 2) / h);
  for (int view = 0; view < 2; view++) {
    const cv::Matx33d& R = view ? Rb : Ra;
    const cv::Vec3d& t = view ? tb : ta;
    cv::Point2f seen = view ? b : a;
    cv::Vec3d c = R * p + t;
    if (c[2] <= 1e-6) return false;
    cv::Vec3d q = K * c;
    double dx = q[0] / q[2] - seen.x, dy = q[1] / q[2] - seen.y;
    // Compares squares to avoid a root: an error of (1, 1.5) gives 3.25, under the limit of 4, and
    // passes.
    if (dx * dx + dy * dy > kReprojection * kReprojection) return false;
  }
  X = {p[0], p[1], p[2]};
  return true;
}

}  // namespace

// Size and matrix are copied once and stay fixed for the life of the system. The response table
// starts as the identity.
FullSystem::FullSystem()
    : size_(globalWidth(), globalHeight()), K_(globalK()) {
  calib_ = std::make_unique<CalibHessian>(static_cast<float>(K_(0, 0)), static_cast<float>(K_(1, 1)),
                                          static_cast<float>(K_(0, 2)), static_cast<float>(K_(1, 2)));
  for (int i = 0; i < 256; i++) gamma_[i] = static_cast<float>(i);
}

FullSystem::~FullSystem() = default;

// The array must hold 256 values, which are copied, so the caller may free it afterwards. Null
// leaves the current table in place.
void FullSystem::setGammaFunction(float* BInv) {
  if (!BInv) return;
  std::copy(BInv, BInv + 256, gamma_);
  hasGamma_ = true;
}

cv::Mat FullSystem::toGray(const ImageAndExposure& image) const {
  cv::Mat in(image.h, image.w, CV_32F, image.image), gray;
  if (hasGamma_) {
    cv::Mat mapped(in.size(), CV_32F);
    in.forEach<float>([&](float& v, const int* at) {
      // The value is truncated and clamped to a table index: 99.9 reads entry 99 and 300 reads
      // entry 255.
      int i = std::clamp(static_cast<int>(v), 0, 255);
      mapped.at<float>(at[0], at[1]) = gamma_[i];
    });
    mapped.convertTo(gray, CV_8U);
  } else {
    in.convertTo(gray, CV_8U);
  }
  return gray;
}

// A refused image does not count in frames_ and leaves previous_ as it was.
void FullSystem::addActiveFrame(ImageAndExposure* image, ImageAndExposure*, int id, const Sophus::SE3d&,
                                std::vector<ImuData>&) {
  if (!image || !image->image || image->w != size_.width || image->h != size_.height || isLost || initFailed) return;
  cv::Mat gray = toGray(*image);
  frames_++;
  if (previous_.empty()) {
    findCandidates(gray);
  } else {
    // Must come before both branches, since they read the positions px that follow moves into this
    // image.
    follow(gray);
    if (initialized)
      track(gray, id);
    else
      tryInitialise(gray, id);
  }
  // Shares the pixels instead of copying them. toGray makes a new buffer for each frame, so images
  // held as anchors are not overwritten.
  previous_ = gray;
}

void FullSystem::findCandidates(const cv::Mat& gray) {
  // Tracks alone count against the density; waiting candidates do not. Returning here on a density
  // of zero or less also keeps the division below valid.
  int room = static_cast<int>(setting_desiredPointDensity) - static_cast<int>(tracks_.size());
  if (room <= 0) return;
  // Spread the corners over the image, away from the points already followed.
  double spacing = std::max(3.0, std::sqrt(static_cast<double>(size_.area()) / setting_desiredPointDensity) * 0.7);
  cv::Mat mask(gray.size(), CV_8U, cv::Scalar(255));
  for (const Track& t : tracks_) cv::circle(mask, t.px, static_cast<int>(spacing), cv::Scalar(0), -1);
  for (const Candidate& c : candidates_) cv::circle(mask, c.px, static_cast<int>(spacing), cv::Scalar(0), -1);
  std::vector<cv::Point2f> corners;
  cv::goodFeaturesToTrack(gray, corners, room, 0.01, spacing, mask, 5);
  // The corner is anchor, first, mid and current position at once, and R_ and t_ are stored as the
  // pose it was first seen from. They must therefore already belong to this image.
  for (const cv::Point2f& p : corners) candidates_.push_back({gray, p, p, p, p, R_, t_});
}

// Tracks come first and candidates second in the flat lists. matchAnchors builds its list in the
// same order, so one index means the same point in both methods.
void FullSystem::follow(const cv::Mat& gray) {
  std::vector<cv::Point2f> from, to;
  for (const Track& t : tracks_) from.push_back(t.px);
  for (const Candidate& c : candidates_) from.push_back(c.px);
  if (from.empty()) return;
  std::vector<unsigned char> status;
  std::vector<float> error;
  // OpenCV wants the highest level index, not a count: 4 levels give 3.
  int levels = std::max(0, pyrLevelsUsed - 1);
  cv::calcOpticalFlowPyrLK(previous_, gray, from, to, status, error, cv::Size(19, 19), levels);
  // Followed back to where it came from, or dropped: a corner that slid along an edge would
  // triangulate wrong.
  std::vector<cv::Point2f> back = from;
  std::vector<unsigned char> backStatus;
  cv::calcOpticalFlowPyrLK(gray, previous_, to, back, backStatus, error, cv::Size(19, 19), levels,
                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01),
                           cv::OPTFLOW_USE_INITIAL_FLOW);
  cv::Rect inside(0, 0, size_.width, size_.height);
  std::vector<bool> kept(from.size());
  for (size_t i = 0; i < from.size(); i++) kept[i] = status[i] && backStatus[i] && cv::norm(back[i] - from[i]) < 0.5;
  // Runs before the bounds test because it can still shift a point, and takes kept so that points
  // already dropped are skipped.
  matchAnchors(gray, to, kept);
  for (size_t i = 0; i < from.size(); i++)
    kept[i] = kept[i] && inside.contains(cv::Point(cvRound(to[i].x), cvRound(to[i].y)));
  // i runs on through both loops to keep in step with the flat lists. n never passes k, so packing
  // the survivors in place overwrites no entry still to be read.
  size_t i = 0, n = 0;
  for (size_t k = 0; k < tracks_.size(); k++, i++)
    if (kept[i]) {
      tracks_[n] = tracks_[k];
      tracks_[n++].px = to[i];
    }
  tracks_.resize(n);
  n = 0;
  for (size_t k = 0; k < candidates_.size(); k++, i++)
    if (kept[i]) {
      candidates_[n] = candidates_[k];
      candidates_[n++].px = to[i];
    }
  candidates_.resize(n);
}

void FullSystem::matchAnchors(const cv::Mat& gray, std::vector<cv::Point2f>& at, std::vector<bool>& kept) const {
  // Frame-to-frame flow drifts by a tenth of a pixel a frame on this small image, which over the
  // frames of a start tilts the whole map; matched against the key frame where the point was
  // anchored the error stays that of one match. One call per anchor image.
  std::vector<std::pair<const cv::Mat*, cv::Point2f>> anchors;
  for (const Track& t : tracks_) anchors.push_back({&t.anchorImage, t.anchor});
  for (const Candidate& c : candidates_) anchors.push_back({&c.anchorImage, c.anchor});
  std::vector<bool> done(anchors.size(), false);
  for (size_t i = 0; i < anchors.size(); i++) {
    if (done[i] || !kept[i]) continue;
    const cv::Mat& image = *anchors[i].first;
    std::vector<size_t> group;
    std::vector<cv::Point2f> from, to;
    // Points whose anchor headers share one pixel buffer form a group; comparing the data pointer
    // is enough because reanchor and findCandidates store the same image in many points.
    for (size_t k = i; k < anchors.size(); k++)
      if (!done[k] && kept[k] && anchors[k].first->data == image.data) {
        done[k] = true;
        group.push_back(k);
        from.push_back(anchors[k].second);
        to.push_back(at[k]);
      }
    std::vector<unsigned char> status;
    std::vector<float> error;
    // Level 0 alone is searched, starting from the position the flow gave, so this step makes a
    // small correction and does not search widely.
    cv::calcOpticalFlowPyrLK(image, gray, from, to, status, error, cv::Size(19, 19), 0,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    for (size_t g = 0; g < group.size(); g++) {
      size_t k = group[g];
      // Far from the flow's answer the patch has changed too much to match: the point is dropped.
      if (status[g] && cv::norm(to[g] - at[k]) < 1.5)
        at[k] = to[g];
      else
        kept[k] = false;
    }
  }
}

// The field first is left alone: matching restarts from this image, while triangulation keeps the
// longer baseline back to the first observation.
void FullSystem::reanchor(const cv::Mat& gray) {
  for (Track& t : tracks_) t.anchorImage = gray, t.anchor = t.px;
  for (Candidate& c : candidates_) c.anchorImage = gray, c.anchor = c.px;
}

float FullSystem::medianParallax() const {
  std::vector<double> d;
  for (const Candidate& c : candidates_) d.push_back(cv::norm(c.px - c.first));
  return static_cast<float>(median(d));
}

void FullSystem::tryInitialise(const cv::Mat& gray, int id) {
  // frames_ counts from construction and is not reset by a restart, so the limit covers all
  // attempts together. Frame 51 without a map ends the attempt for good.
  if (frames_ > kMaxInitFrames) {
    initFailed = true;
    return;
  }
  if (candidates_.size() < kMinInitPoints) {
    // The reference is gone from view (or never had texture): start again from this frame.
    candidates_.clear();
    midTaken_ = false;
    findCandidates(gray);
    return;
  }
  // Five percent of the longer side: at 640 pixels the median shift must reach 32, and the halfway
  // view is stored from 16 on.
  float needed = 0.05f * static_cast<float>(std::max(size_.width, size_.height));
  float parallax = medianParallax();
  if (!midTaken_ && parallax >= needed / 2) {
    for (Candidate& c : candidates_) c.mid = c.px;
    midTaken_ = true;
  }
  if (!midTaken_ || parallax < needed) return;

  std::vector<cv::Point2f> a, b;
  for (const Candidate& c : candidates_) {
    a.push_back(c.first);
    b.push_back(c.px);
  }
  cv::Mat K(K_);
  // Every motion the two models allow; the third view (halfway) tells the true one from the mirror
  // solutions a planar scene leaves.
  std::vector<std::pair<cv::Matx33d, cv::Vec3d>> motions;
  cv::Mat hMask, eMask;
  cv::Mat H = cv::findHomography(a, b, cv::RANSAC, kReprojection, hMask);
  int hInliers = H.empty() ? 0 : cv::countNonZero(hMask);
  if (!H.empty()) {
    std::vector<cv::Mat> Rs, ts, ns;
    cv::decomposeHomographyMat(H, K, Rs, ts, ns);
    for (size_t k = 0; k < Rs.size(); k++) motions.push_back({cv::Matx33d(Rs[k]), cv::Vec3d(ts[k])});
  }
  cv::Mat E = cv::findEssentialMat(a, b, K, cv::RANSAC, 0.999, kReprojection / 2, eMask);
  int eInliers = E.empty() ? 0 : cv::countNonZero(eMask);
  // findEssentialMat can return several solutions stacked as more rows; anything but a single 3x3
  // matrix is not decomposed.
  if (E.rows == 3 && E.cols == 3) {
    cv::Mat R1, R2, t;
    cv::decomposeEssentialMat(E, R1, R2, t);
    // An essential matrix leaves two rotations and an unknown sign of the translation, hence four
    // motions.
    for (const cv::Mat& R : {R1, R2})
      for (double sign : {1.0, -1.0}) motions.push_back({cv::Matx33d(R), cv::Vec3d(t) * sign});
  }
  // The model with more inliers selects the points for all motions, including those of the other
  // model. A tie goes to the homography.
  const cv::Mat& mask = hInliers >= eInliers ? hMask : eMask;

  size_t bestScore = 0;
  std::vector<size_t> bestIndex;
  std::vector<cv::Point3d> bestPoints;
  cv::Matx33d bestR;
  cv::Vec3d bestT;
  for (const auto& [R, tRaw] : motions) {
    double len = cv::norm(tRaw);
    if (len < 1e-9) continue;
    // Two views of one camera do not tell the scale, so the baseline is set to length 1 here and
    // rescaled once the depths are known.
    cv::Vec3d t = tRaw / len;
    std::vector<size_t> index;
    std::vector<cv::Point3d> points;
    for (size_t k = 0; k < candidates_.size(); k++) {
      cv::Point3d X;
      if ((mask.empty() || mask.at<unsigned char>(static_cast<int>(k))) &&
          triangulate(K_, cv::Matx33d::eye(), {0, 0, 0}, R, t, a[k], b[k], X)) {
        index.push_back(k);
        points.push_back(X);
      }
    }
    if (points.size() < kMinInitPoints) continue;
    std::vector<cv::Point2f> mid;
    for (size_t k : index) mid.push_back(candidates_[k].mid);
    cv::Mat rvec, tvec;
    // Poses the halfway view against the points this motion produced. A wrong motion gives a
    // distorted cloud that fits those pixels worse, so the number of points within tolerance ranks
    // the motions.
    if (!cv::solvePnP(points, mid, K, cv::noArray(), rvec, tvec)) continue;
    std::vector<cv::Point2d> back;
    cv::projectPoints(points, rvec, tvec, K, cv::noArray(), back);
    size_t score = 0;
    for (size_t k = 0; k < back.size(); k++)
      if (cv::norm(back[k] - cv::Point2d(mid[k])) < kReprojection) score++;
    // A strict comparison, so the earlier motion wins a tie; homography motions come first in the
    // list.
    if (score > bestScore) {
      bestScore = score;
      bestIndex = index;
      bestPoints = points;
      bestR = R;
      bestT = t;
    }
  }
  // Nothing has been changed yet apart from the halfway view, so the next frame simply tries again
  // with the same candidates.
  if (bestScore < kMinInitPoints) return;

  // The first frame is the world; the map's median depth is 1.
  std::vector<double> depths;
  for (const cv::Point3d& X : bestPoints) depths.push_back(X.z);
  // With a median depth of 5 the scale is 0.2, and a point at depth 10 ends at 2 with inverse
  // depth 0.5. triangulate accepts positive depths alone, so the median is not zero.
  double scale = 1.0 / median(depths);
  auto first = std::make_unique<FrameHessian>();
  first->ownShell = std::make_unique<FrameShell>();
  first->ownShell->id = 0;
  first->ownShell->poseValid = true;
  first->shell = first->ownShell.get();
  tracks_.clear();
  for (size_t k = 0; k < bestIndex.size(); k++) {
    cv::Point3d X = bestPoints[k] * scale;
    auto point = std::make_unique<PointHessian>();
    point->u = candidates_[bestIndex[k]].first.x;
    point->v = candidates_[bestIndex[k]].first.y;
    point->idepth = point->idepth_scaled = static_cast<float>(1.0 / X.z);
    first->pointHessians.push_back(point.get());
    const Candidate& c = candidates_[bestIndex[k]];
    // The track keeps plain pointers to the frame and the point. Moving the unique_ptr below
    // changes the owner, not the address, so they stay valid while the frame is in keyFrames_.
    tracks_.push_back({c.px, c.anchorImage, c.anchor, X, c.first, cv::Matx33d::eye(), {0, 0, 0}, first.get(),
                       point.get()});
    first->ownPoints.push_back(std::move(point));
  }
  candidates_.clear();
  R_ = bestR;
  // The translation takes the same factor as the points; otherwise they would no longer project to
  // their pixels.
  t_ = bestT * scale;
  initialized = true;
  keyFrames_.push_back(std::move(first));
  // Must precede makeKeyFrame, which copies the shell_ filled here. This second key frame gets no
  // points of its own: they all belong to the first.
  publishPose(id, true);
  makeKeyFrame(id, {});
  reanchor(gray);
  findCandidates(gray);
}

void FullSystem::track(const cv::Mat& gray, int id) {
  if (tracks_.size() < kMinTracked) {
    isLost = true;
    return;
  }
  std::vector<cv::Point3d> world;
  std::vector<cv::Point2f> seen;
  for (const Track& t : tracks_) {
    world.push_back(t.X);
    seen.push_back(t.px);
  }
  // The copy flag matters: without it the solver would write its result into t_ even when the pose
  // is then rejected.
  cv::Mat rvec, tvec(t_, true);
  cv::Rodrigues(cv::Mat(R_), rvec);
  std::vector<int> inliers;
  bool posed = cv::solvePnPRansac(world, seen, cv::Mat(K_), cv::noArray(), rvec, tvec, true, 100,
                                  static_cast<float>(kReprojection), 0.99, inliers, cv::SOLVEPNP_ITERATIVE);
  // R_ and t_ are still those of the last good frame, so the invalid pose is published with that
  // position.
  if (!posed || inliers.size() < kMinTracked) {
    isLost = true;
    publishPose(id, false);
    return;
  }
  std::vector<Track> kept;
  std::vector<cv::Point3d> keptWorld;
  std::vector<cv::Point2f> keptSeen;
  // Tracks outside the inlier set are dropped for good, not just left out of this pose.
  for (int k : inliers) {
    kept.push_back(tracks_[static_cast<size_t>(k)]);
    keptWorld.push_back(world[static_cast<size_t>(k)]);
    keptSeen.push_back(seen[static_cast<size_t>(k)]);
  }
  tracks_.swap(kept);
  // The pose itself is refined from the last one: a floor seen from above has a second, mirrored
  // pose that fits nearly as well, and the sample RANSAC kept may have fallen into it.
  cv::Rodrigues(cv::Mat(R_), rvec);
  tvec = cv::Mat(t_, true);
  cv::solvePnPRefineLM(keptWorld, keptSeen, cv::Mat(K_), cv::noArray(), rvec, tvec);
  cv::Mat R;
  cv::Rodrigues(rvec, R);
  R_ = cv::Matx33d(R);
  t_ = cv::Vec3d(tvec);
  publishPose(id, true);

  // A new key frame when half of the last one's points are gone or the camera moved far enough for
  // new points to triangulate well.
  cv::Vec3d centre = -(R_.t() * t_), keyCentre = -(keyR_.t() * keyT_);
  // With 100 points at the last key frame, 49 left trigger a new one and 50 do not.
  bool fewer = tracks_.size() * 2 < keyPoints_;
  bool moved = cv::norm(centre - keyCentre) > 0.2 * keyDepth_;
  if (fewer || moved) {
    // Refining comes first, so it covers the older tracks alone. The new points join tracks_
    // before makeKeyFrame starts, and so count in its totals and median depth.
    refineTracks();
    makeKeyFrame(id, triangulateCandidates());
    reanchor(gray);
    findCandidates(gray);
  }
}

std::vector<std::unique_ptr<PointHessian>> FullSystem::triangulateCandidates() {
  std::vector<std::unique_ptr<PointHessian>> points;
  std::vector<Candidate> waiting;
  cv::Vec3d centre = -(R_.t() * t_);
  for (const Candidate& c : candidates_) {
    // At the density limit the loop ends, and candidates not yet visited are dropped by the swap
    // below.
    if (tracks_.size() >= static_cast<size_t>(setting_desiredPointDensity)) break;
    cv::Point3d X;
    // A candidate that fails here is dropped for good; one with too small an angle is kept for a
    // later key frame.
    if (!triangulate(K_, c.R, c.t, R_, t_, c.first, c.px, X)) continue;
    // Seen under too small an angle the depth is poor: the candidate waits for more baseline.
    cv::Vec3d p(X.x, X.y, X.z), from = -(c.R.t() * c.t);
    cv::Vec3d a = p - from, b = p - centre;
    // The cosine grows as the angle shrinks, so a value above cos(2 degrees), about 0.9994, means
    // too small an angle. At depth 1 that asks for a sideways baseline of about 0.035.
    if (a.dot(b) / (cv::norm(a) * cv::norm(b)) > std::cos(kMinAngle)) {
      waiting.push_back(c);
      continue;
    }
    cv::Vec3d inCamera = R_ * cv::Vec3d(X.x, X.y, X.z) + t_;
    auto point = std::make_unique<PointHessian>();
    point->u = c.px.x;
    point->v = c.px.y;
    point->idepth = point->idepth_scaled = static_cast<float>(1.0 / inCamera[2]);
    // The host stays null until makeKeyFrame creates the frame that will own the point. u, v and
    // the inverse depth already refer to this camera.
    tracks_.push_back({c.px, c.anchorImage, c.anchor, X, c.first, c.R, c.t, nullptr, point.get()});
    points.push_back(std::move(point));
  }
  candidates_.swap(waiting);
  return points;
}

void FullSystem::refineTracks() {
  // From the first observation to this frame the baseline only grew: the depth is better now.
  for (Track& t : tracks_) {
    cv::Point3d X;
    // When the new triangulation fails, the track keeps its old position.
    if (!triangulate(K_, t.firstR, t.firstT, R_, t_, t.first, t.px, X)) continue;
    t.X = X;
    if (!t.host || !t.hessian) continue;
    const FrameShell& shell = *t.host->shell;
    Sophus::SE3d worldToHost = shell.camToWorld.inverse();
    // The inverse depth is stored relative to the host key frame, so the world point is first
    // taken back into that camera.
    double z = (worldToHost * cv::Vec3d(X.x, X.y, X.z))[2];
    if (z > 0) t.hessian->idepth = t.hessian->idepth_scaled = static_cast<float>(1.0 / z);
  }
}

void FullSystem::makeKeyFrame(int id, std::vector<std::unique_ptr<PointHessian>> points) {
  keyR_ = R_;
  keyT_ = t_;
  keyPoints_ = tracks_.size();
  std::vector<double> depths;
  for (const Track& t : tracks_) depths.push_back((R_ * cv::Vec3d(t.X.x, t.X.y, t.X.z) + t_)[2]);
  keyDepth_ = depths.empty() ? 1 : median(depths);
  auto frame = std::make_unique<FrameHessian>();
  // Copies the pose last published, so publishPose must have run for this frame.
  frame->ownShell = std::make_unique<FrameShell>(shell_);
  frame->ownShell->id = id;
  frame->shell = frame->ownShell.get();
  for (auto& p : points) {
    // Finds the track of the new point by address and gives it its host, which lets refineTracks
    // update the point later. This must happen before p is moved from.
    for (Track& t : tracks_)
      if (t.hessian == p.get()) t.host = frame.get();
    frame->pointHessians.push_back(p.get());
    frame->ownPoints.push_back(std::move(p));
  }
  keyFrames_.push_back(std::move(frame));
  // The 1 keeps the new frame in the window even if both settings are zero or negative.
  size_t window = static_cast<size_t>(std::max({setting_minFrames, setting_maxFrames, 1}));
  while (keyFrames_.size() > window) {
    // Its points are final; the tracks stop refining what was published with it.
    for (Track& t : tracks_)
      if (t.host == keyFrames_.front().get()) t.host = nullptr, t.hessian = nullptr;
    // Destroys the frame and its points, so the pointers in the tracks have to be cleared first.
    // The tracks themselves go on serving the pose.
    keyFrames_.pop_front();
  }
  std::vector<FrameHessian*> published;
  // Frames without points, such as the second one made at initialisation, stay in the window but
  // are left out of the list.
  for (const auto& f : keyFrames_)
    if (!f->pointHessians.empty()) published.push_back(f.get());
  if (!published.empty())
    for (IOWrap::Output3DWrapper* w : outputWrapper) w->publishKeyframes(published, false, calib_.get());
}

// Fills the one shell_ from R_ and t_, inverted to camera to world. Wrappers receive its address,
// and the next call overwrites the contents.
void FullSystem::publishPose(int id, bool valid) {
  shell_.id = shell_.incoming_id = id;
  shell_.poseValid = valid;
  Sophus::SE3d worldToCamera(R_, t_);
  shell_.camToWorld = worldToCamera.inverse();
  for (IOWrap::Output3DWrapper* w : outputWrapper) w->publishCamPose(&shell_, calib_.get());
}

}  // namespace dso
