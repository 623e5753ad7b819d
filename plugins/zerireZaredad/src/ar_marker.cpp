// The AR marker base and fiducial marker: getters and setters under the state lock, the pose of a
// detection, the overlay and the pattern image.
#include "ar_marker.h"

#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "aruco_dictionary.h"

// Holds the corners, pose, pixel position, visibility and pass number of one marker behind a
// single mutex. Two methods write a whole pass at once and raise pass_: Update works the pose out
// from a detection, Publish takes one already worked out. GetReadout copies everything under one
// lock, while the single setters leave pass_ alone. The corners are the marker itself, which is a
// vector of points and starts with four zero ones. The mutex is not recursive, so a method that
// holds it must use the fields and not the getters.
ArMarker::ArMarker(unsigned int markerId, float size, MarkerType type) : size_(size), type_(type) {
  id = static_cast<int>(markerId);
  assign(4, cv::Point2f(0, 0));
}

bool ArMarker::RegisterNextFrame(cv::Point, cv::Size) { return false; }

bool ArMarker::GetWarpedMarker(cv::Mat&) { return false; }

float ArMarker::GetSize() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  return size_;
}

void ArMarker::SetSize(float size) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  size_ = size;
}

Vector3 ArMarker::GetPosition() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  return position_;
}

Vector3 ArMarker::GetPixelPosition() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  return pixelPosition_;
}

BtQuaternion ArMarker::GetOrientation() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  return orientation_;
}

std::vector<cv::Point2f> ArMarker::GetCorners() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  // The marker converts to its base, the vector of points, and the copy is made before the lock is
  // released, so the caller's corners don't change later.
  return *this;
}

void ArMarker::SetPosition(const Vector3& v) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  position_ = v;
}

void ArMarker::SetPixelPosition(const Vector3& v) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  pixelPosition_ = v;
}

void ArMarker::SetOrientation(const BtQuaternion& q) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  orientation_ = q;
}

void ArMarker::SetVisible(bool visible) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  visible_ = visible;
}

void ArMarker::SetCoords(const std::vector<cv::Point2f>& points) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  if (points.size() >= 4) assign(points.begin(), points.begin() + 4);
}

bool ArMarker::IsVisible() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  return visible_;
}

ArMarker::Readout ArMarker::GetReadout() {
  std::lock_guard<std::mutex> hold(stateMutex_);
  return Readout{position_, pixelPosition_, orientation_, *this, visible_, pass_};
}

void ArMarker::Publish(const std::vector<cv::Point2f>* corners, const Vector3& pixelPosition, const Vector3& position,
                       const BtQuaternion& orientation, bool visible) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  // With null or too few corners the earlier corners stay, yet the rest of the pass is still
  // published under a new number.
  if (corners && corners->size() >= 4) assign(corners->begin(), corners->begin() + 4);
  pixelPosition_ = pixelPosition;
  position_ = position;
  orientation_ = orientation;
  visible_ = visible;
  pass_++;
}

// With a positive trace, s is above 1 and safe to divide by. Otherwise the largest diagonal
// element is chosen to keep the root away from zero. For the diagonal 1, -1, -1 the trace is -1, i
// is 0, s is 2, and q becomes (1, 0, 0, 0).
void matrixToQuaternion(const double M[3][3], double q[4]) {
  double trace = M[0][0] + M[1][1] + M[2][2];
  if (trace > 0) {
    double s = std::sqrt(trace + 1);
    q[3] = 0.5 * s;
    double f = 0.5 / s;
    q[0] = (M[2][1] - M[1][2]) * f;
    q[1] = (M[0][2] - M[2][0]) * f;
    q[2] = (M[1][0] - M[0][1]) * f;
    return;
  }
  int i = 0;
  if (M[1][1] > M[0][0]) i = 1;
  if (M[2][2] > M[i][i]) i = 2;
  int j = (i + 1) % 3, k = (j + 1) % 3;
  double s = std::sqrt(M[i][i] - M[j][j] - M[k][k] + 1);
  q[i] = 0.5 * s;
  double f = 0.5 / s;
  q[3] = (M[k][j] - M[j][k]) * f;
  q[j] = (M[j][i] + M[i][j]) * f;
  q[k] = (M[k][i] + M[i][k]) * f;
}

namespace {

float distance(const cv::Point2f& a, const cv::Point2f& b) { return static_cast<float>(cv::norm(a - b)); }

}  // namespace

void ArMarker::Update(const ArCameraParam& cameraParam, const aruco::Marker& detection, bool mirror) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  // The pose is computed on a copy, because calculateExtrinsics writes into its marker and the
  // detection is const.
  aruco::Marker posed(detection);
  double m[16];
  try {
    posed.calculateExtrinsics(size_, cameraParam.Intrinsics(), true);
    posed.glGetModelViewMatrix(m);
  } catch (const std::exception&) {
    // No member has been written yet, so the last pass stays whole and keeps its number.
    return;
  }
  if (detection.size() == 4) assign(detection.begin(), detection.end());
  const aruco::Marker& c = detection;
  if (c.size() == 4) {
    // z carries the mean side length in pixels: corners (10,10), (20,10), (20,20), (10,20) give
    // (15, 15, 10).
    pixelPosition_ = Vector3(0.25f * (c[0].x + c[1].x + c[2].x + c[3].x), 0.25f * (c[0].y + c[1].y + c[2].y + c[3].y),
                             0.25f * (distance(c[0], c[1]) + distance(c[1], c[2]) + distance(c[2], c[3]) +
                                      distance(c[3], c[0])));
  }
  visible_ = true;
  Vector3 offset = cameraParam.GetCameraOffset();
  // The matrix is column-major, so the translation is in elements 12 to 14. Mirroring negates x
  // before the camera offset is added; the offset itself is not mirrored.
  position_ = Vector3(static_cast<float>(mirror ? -m[12] : m[12]) + offset.x, static_cast<float>(m[13]) + offset.y,
                      static_cast<float>(m[14]) + offset.z);
  // Each row gathers every fourth element of m, and the second row is negated before the
  // conversion.
  const double M[3][3] = {{m[0], m[4], m[8]}, {-m[1], -m[5], -m[9]}, {m[2], m[6], m[10]}};
  double q[4];
  matrixToQuaternion(M, q);
  float x = static_cast<float>(q[0]), y = static_cast<float>(q[1]), z = static_cast<float>(q[2]),
        w = static_cast<float>(q[3]);
  // Negating x and w is the same rotation as negating y and z, which is the rotation mirrored in
  // x, matching the negated x of the position.
  if (mirror) {
    x = -x;
    w = -w;
  }
  float n = std::sqrt(w * w + x * x + y * y + z * z);
  float inv = 1.0f / n;
  orientation_ = BtQuaternion(x * inv, y * inv, z * inv, w * inv);
  pass_++;
}

void ArMarker::Draw(cv::Mat& image) {
  std::lock_guard<std::mutex> hold(stateMutex_);
  // size() counts the corners here; the marker's physical size is size_.
  if (size() != 4) return;
  const aruco::Marker& c = *this;
  cv::Point p[4];
  for (int i = 0; i < 4; i++) p[i] = cv::Point(cvRound(c[i].x), cvRound(c[i].y));
  const cv::Scalar outline(255, 0, 0, 0);
  for (int i = 0; i < 4; i++) cv::line(image, p[i], p[(i + 1) % 4], outline, 1, cv::LINE_AA, 0);
  // Three different colours show the corner order; the fourth corner gets no box.
  const cv::Scalar boxes[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  for (int i = 0; i < 3; i++) {
    cv::Point a(cvRound(c[i].x - 2), cvRound(c[i].y - 2)), b(cvRound(c[i].x + 2), cvRound(c[i].y + 2));
    cv::rectangle(image, a, b, boxes[i], 1, cv::LINE_AA);
  }
  int sx = 0, sy = 0;
  for (int i = 0; i < 4; i++) {
    // Each coordinate is truncated before the sum: four values of 10.9 give 40 / 4 = 10.
    sx += static_cast<int>(c[i].x);
    sy += static_cast<int>(c[i].y);
  }
  char text[32];
  std::snprintf(text, sizeof text, "id=%d", id);
  cv::putText(image, text, cv::Point(sx / 4, sy / 4), cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(0, 255, 255, 0), 2,
              cv::LINE_8);
}

cv::Mat ArMarker::GetMarkerBitmap(int pixels) const {
  if (type_ != MARKER_FIDUCIAL) return cv::Mat();
  aruco::Dictionary dictionary = aruco::Dictionary::loadPredefined(aruco::Dictionary::ARUCO);
  // The division truncates, so 100 and 102 both give 25 pixels per bit and a pattern 175 wide.
  // GETarMarkerBitmap resizes it to the side asked for.
  return dictionary.getMarkerImage_id(id, pixels / 4, true, false, false, false);
}
