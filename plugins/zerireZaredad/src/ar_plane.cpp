// The ground-plane search and refit of the SLAM tracker.
#include "ar_plane.h"

#include <algorithm>
#include <cmath>

#include "ar_pose_conversions.h"

namespace {

// Only the first 800 entries of the list are looked at, unusable ones included, which bounds the
// cost of every iteration.
constexpr size_t kMaxCandidates = 800;
constexpr size_t kMinCandidates = 50;

// (a, b, c, d) of the plane a x + b y + c z + d = 0 that best fits the rows (x, y, z, 1) of A.
cv::Vec4f fitPlane(cv::Mat A) {
  // The right singular vector of the smallest singular value minimises |A p| over unit vectors p.
  // A sample has three rows, so FULL_UV is needed to get the fourth row of vt, the one all three
  // points satisfy. MODIFY_A may overwrite the caller's matrix, as passing a cv::Mat by value
  // shares its data.
  cv::Mat w, u, vt;
  cv::SVD::compute(A, w, u, vt, cv::SVD::MODIFY_A | cv::SVD::FULL_UV);
  cv::Mat last = vt.row(vt.rows - 1);
  return {last.at<float>(0), last.at<float>(1), last.at<float>(2), last.at<float>(3)};
}

}  // namespace

int PlaneRandom::Random(int a, int b) {
  // 31 bits, the range the search's formula expects.
  double r = static_cast<double>(engine_() >> 1);
  // The scaled draw lies in [0, 1), so b itself can come up but b + 1 cannot: for a = 3, b = 5 the
  // sum lies in [3, 6) and truncates to 3, 4 or 5.
  return static_cast<int>((b - a + 1) * (r * std::ldexp(1.0, -31)) + a);
}

// A fifth of the landmarks, but never below 20: 50 landmarks give 20, 800 give 160.
int Plane::ErrorIndex(int m) { return std::max(static_cast<int>(m * 0.2), 20); }

cv::Mat Plane::DetectPlane(cv::Mat cameraPose, std::vector<slamPoint>& landmarks, int iterations) {
  // Pointers into the caller's vector, so it must not change until the inliers are copied into
  // points.
  std::vector<const slamPoint*> candidates;
  size_t n = std::min(landmarks.size(), kMaxCandidates);
  for (size_t i = 0; i < n; i++)
    if (landmarks[i].source && landmarks[i].position.total() >= 3) candidates.push_back(&landmarks[i]);
  // On a Plane that has fitted nothing yet this is the empty matrix; one with an earlier fit
  // returns that frame again.
  if (candidates.size() < kMinCandidates || iterations < 1) return transform.clone();
  int m = static_cast<int>(candidates.size());
  auto at = [&](int i, int k) { return candidates[static_cast<size_t>(i)]->position.at<float>(k); };

  float bestError = 1e10f;
  std::vector<float> best;
  std::vector<int> pool(static_cast<size_t>(m));
  std::vector<float> distances(static_cast<size_t>(m)), sorted;
  for (int it = 0; it < iterations; it++) {
    // The draws below shrink the pool, so it is refilled for each sample.
    pool.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; i++) pool[static_cast<size_t>(i)] = i;
    cv::Mat A(3, 4, CV_32F);
    for (int r = 0; r < 3; r++) {
      int k = random_.Random(0, static_cast<int>(pool.size()) - 1);
      int chosen = pool[static_cast<size_t>(k)];
      // The last index takes the drawn one's place, so a sample cannot hold the same landmark
      // twice.
      pool[static_cast<size_t>(k)] = pool.back();
      pool.pop_back();
      for (int c = 0; c < 3; c++) A.at<float>(r, c) = at(chosen, c);
      A.at<float>(r, 3) = 1;
    }
    cv::Vec4f p = fitPlane(A);
    float norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
    for (int i = 0; i < m; i++)
      distances[static_cast<size_t>(i)] = std::abs(p[0] * at(i, 0) + p[1] * at(i, 1) + p[2] * at(i, 2) + p[3]) / norm;
    sorted = distances;
    std::sort(sorted.begin(), sorted.end());
    // Scoring by one sorted distance ignores the far ones: among 100 landmarks the 21st smallest
    // decides, however distant the outliers are.
    float error = sorted[static_cast<size_t>(std::min(ErrorIndex(m), m - 1))];
    if (error < bestError) {
      bestError = error;
      best = distances;
    }
  }
  if (best.empty()) return transform.clone();  // every iteration scored NaN
  // At most the threshold, so that landmarks lying exactly on a plane (best error 0) are inliers.
  float threshold = static_cast<float>(bestError * 1.4);
  // Recompute reads pose and points, so both are set before the call.
  pose = cameraPose.clone();
  points.clear();
  for (int i = 0; i < m; i++)
    if (best[static_cast<size_t>(i)] <= threshold) points.push_back(*candidates[static_cast<size_t>(i)]);
  Recompute();
  return transform.clone();
}

void Plane::Recompute() {
  std::vector<const slamPoint*> used;
  for (const slamPoint& p : points)
    if (p.source && p.position.total() >= 3) used.push_back(&p);
  if (used.empty()) return;
  cv::Mat A(static_cast<int>(used.size()), 4, CV_32F);
  cv::Mat sum = cv::Mat::zeros(3, 1, CV_32F);
  for (size_t r = 0; r < used.size(); r++) {
    cv::Mat x = used[r]->position.reshape(1, 3);
    for (int c = 0; c < 3; c++) A.at<float>(static_cast<int>(r), c) = x.at<float>(c);
    A.at<float>(static_cast<int>(r), 3) = 1;
    sum += x;
  }
  cv::Vec4f p = fitPlane(A);
  float a = p[0], b = p[1], c = p[2];
  centre = sum / static_cast<double>(used.size());
  // The side is fixed at the first fit and kept, so later refits keep the normal pointing the same
  // way. The pose maps world to camera, hence the centre -R^T t: no turn and t = (0, 0, -5) put
  // the camera at (0, 0, 5).
  if (cameraSide.empty() && pose.rows == 4 && pose.cols == 4 && pose.type() == CV_32F) {
    cv::Mat R = pose(cv::Rect(0, 0, 3, 3)), t = pose(cv::Rect(3, 0, 1, 3));
    cv::Mat cameraCentre = -R.t() * t;
    cameraSide = cameraCentre - centre;
  }
  // The decomposition leaves the sign of the plane open; the camera's side settles it.
  if (!cameraSide.empty() &&
      a * cameraSide.at<float>(0) + b * cameraSide.at<float>(1) + c * cameraSide.at<float>(2) < 0) {
    a = -a, b = -b, c = -c;
  }
  float length = std::sqrt(a * a + b * b + c * c);
  // Written so that NaN returns too, leaving the previous normal and frame.
  if (!(length > 0)) return;
  normal = (cv::Mat_<float>(3, 1) << a / length, b / length, c / length);
  cv::Mat up = (cv::Mat_<float>(3, 1) << 0, 1, 0);
  // The cross product has the sine of the angle as its length and the dot product is the cosine.
  // For the normal (0, 0, 1) the axis is (1, 0, 0) and the angle a quarter turn.
  cv::Mat axis = up.cross(normal);
  float s = static_cast<float>(cv::norm(axis));
  float angle = std::atan2(s, static_cast<float>(up.dot(normal)));
  cv::Mat rotation;
  if (s < 1e-6f) {
    // Along Y already: no axis to turn about; -Y is a half turn about X.
    rotation = normal.at<float>(1) > 0 ? cv::Mat::eye(3, 3, CV_32F) : ExpSO3(static_cast<float>(M_PI), 0.0f, 0.0f);
  } else {
    cv::Mat v = axis * (angle / s);
    rotation = ExpSO3(v);
  }
  transform = cv::Mat::eye(4, 4, CV_32F);
  rotation.copyTo(transform(cv::Rect(0, 0, 3, 3)));
  centre.copyTo(transform(cv::Rect(3, 0, 1, 3)));
}
