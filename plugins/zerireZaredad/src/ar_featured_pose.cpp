// The picture marker's geometry: the homography, the checks of the projected corners and the
// detection mask they leave, and the pose computed from the corners.
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_featured_marker.h"

namespace {

// Turns a homography between picture and frame into a published marker pose. The picture's corners
// are projected and checked, and those that pass are filtered, stored and noted for a detection
// mask drawn later. Update() holds one mutex while it detects, computes the extrinsics from the
// stored corners and publishes the result. Each step reads what the previous one left in the
// object, so the order matters.
const double kMinCornerAngle = 0.9;

float cross(const cv::Point2f& a, const cv::Point2f& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

cv::Mat pictureObjectPoints(float size, cv::Size picture) {
  float W = static_cast<float>(picture.width), H = static_cast<float>(picture.height);
  float a, b;
  if (H < W) {
    a = size * H / W / 2;
    b = size / 2;
  } else {
    a = size / 2;
    b = size * W / H / 2;
  }
  return (cv::Mat_<float>(4, 3) << -a, -b, 0, -a, b, 0, a, b, 0, a, -b, 0);
}

bool ArFeaturedMarker::GetHomography(const std::vector<cv::Point2f>& source,
                                     const std::vector<cv::Point2f>& destination, cv::Mat& H) {
  // Cleared first, so that too few or unequal points and a failed RANSAC fit both end as an empty
  // H.
  H = cv::Mat();
  if (source.size() >= 4 && source.size() == destination.size())
    H = cv::findHomography(source, destination, cv::RANSAC, ransacThreshold, cv::noArray(), 2000, 0.995);
  if (H.empty()) {
    fillMask();
    return false;
  }
  return true;
}

bool ArFeaturedMarker::GetCorners(const cv::Mat& H) {
  std::vector<cv::Point2f> p;
  auto reject = [this] {
    fillMask();
    return false;
  };
  if (H.empty() || pictureCorners_.size() != 4) return reject();
  cv::perspectiveTransform(pictureCorners_, p, H);
  if (p.size() != 4) return reject();

  float crossAt[4];
  // Each cross product is the turn at one corner. A square gives four equal signs; (0,0), (10,10),
  // (10,0), (0,10) crosses itself, gives 100 and then -100, and is rejected. Zero means three
  // corners on a line.
  for (int i = 0; i < 4; i++) crossAt[i] = cross(p[i] - p[(i + 3) % 4], p[(i + 1) % 4] - p[i]);
  for (int i = 0; i < 4; i++)
    if (crossAt[i] == 0 || (crossAt[i] > 0) != (crossAt[0] > 0)) return reject();
  if (cv::isContourConvex(p)) {
    for (int i = 0; i < 4; i++) {
      cv::Point2f a = p[(i + 1) % 4] - p[i], b = p[(i + 3) % 4] - p[i];
      a = cv::Point2f(std::round(a.x), std::round(a.y));
      b = cv::Point2f(std::round(b.x), std::round(b.y));
      double angle = std::acos(a.dot(b) / (cv::norm(a) * cv::norm(b)));
      // 0.9 radians is about 52 degrees. A side that rounds to zero length makes the angle NaN,
      // and the negated comparison rejects that too.
      if (!(angle >= kMinCornerAngle)) return reject();
    }
  }
  cv::Mat h;
  H.convertTo(h, CV_32F);
  auto at = [&](int r, int c) { return h.at<float>(r, c); };
  float sx = std::sqrt(at(0, 0) * at(0, 0) + at(1, 0) * at(1, 0));
  float sy = std::sqrt(at(0, 1) * at(0, 1) + at(1, 1) * at(1, 1));
  float perspective = std::sqrt(at(2, 0) * at(2, 0) + at(2, 1) * at(2, 1));
  // A negative determinant means the picture appears mirrored. sx and sy are the scales along the
  // picture's axes, and the negated tests also turn away NaN.
  if (!(at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0) >= 0) || !(sx >= 0.1f && sx <= 4.f) || !(sy >= 0.1f && sy <= 4.f) ||
      !(perspective <= 0.002f))
    return reject();

  cornerFilter_.Update(p);
  const std::vector<cv::Point2f>& c = cornerFilter_.Output();
  SetCoords(c);
  // Only a detection searches within the mask, and most passes are following ones: it is drawn
  // when a detection is about to use it, or when it is read.
  if (!maskPending_) maskSize_ = detectionMask_.empty() ? lastFrameSize_ : detectionMask_.size();
  maskCorners_ = c;
  maskPending_ = true;
  return true;
}

void ArFeaturedMarker::drawMask() {
  if (!maskPending_) return;
  maskPending_ = false;
  const std::vector<cv::Point2f>& c = maskCorners_;
  detectionMask_.create(maskSize_, CV_8U);
  detectionMask_.setTo(0);
  // Clipped to the mask, so corners outside the frame cannot lead to writes beyond a row.
  cv::Rect box = cv::boundingRect(c) & cv::Rect(0, 0, maskSize_.width, maskSize_.height);
  // Along a row each side's line equation is linear in x: value = offset - slope * x.
  const cv::Point2f lines[4][2] = {{c[0], c[3]}, {c[1], c[2]}, {c[0], c[1]}, {c[3], c[2]}};
  // Opposite sides are listed in the same direction, so a point between them gets values of
  // opposite sign. With sides at x = 0 and x = 10, each 10 high, x = 4 gives -40 and 60 (inside),
  // x = 12 gives -120 and -20 (outside).
  for (int y = box.y; y < box.y + box.height; y++) {
    float offset[4], slope[4];
    for (int i = 0; i < 4; i++) {
      const cv::Point2f &a = lines[i][0], &b = lines[i][1];
      slope[i] = b.y - a.y;
      offset[i] = (b.x - a.x) * (static_cast<float>(y) - a.y) + slope[i] * a.x;
    }
    uchar* row = detectionMask_.ptr<uchar>(y);
    for (int x = box.x; x < box.x + box.width; x++) {
      float fx = static_cast<float>(x);
      // Between the left and right sides, and between the top and bottom ones.
      bool across = (offset[0] - slope[0] * fx) * (offset[1] - slope[1] * fx) <= 0;
      bool down = (offset[2] - slope[2] * fx) * (offset[3] - slope[3] * fx) <= 0;
      row[x] = across && down ? 255 : 0;
    }
  }
}

void ArFeaturedMarker::calculateFeaturedExtrinsics(float size, const aruco::CameraParameters& intrinsics, bool rotate) {
  std::vector<cv::Point2f> corners = GetCorners();
  if (intrinsics.CameraMatrix.empty() || intrinsics.Distorsion.empty() || intrinsics.CamSize.width == -1 ||
      intrinsics.CamSize.height == -1)
    throw cv::Exception(9004, "!isValid(): invalid camera parameters. It is not possible to calculate extrinsics",
                        "calculateExtrinsics", __FILE__, __LINE__);
  if (id == -1 || corners.size() != 4 || picture_.empty() || lastFrameSize_.width <= 0 || lastFrameSize_.height <= 0)
    throw cv::Exception(9004, "!isValid(): invalid marker. It is not possible to calculate extrinsics",
                        "calculateExtrinsics", __FILE__, __LINE__);
  if (size <= 0)
    throw cv::Exception(9004, "markerSize<=0: invalid markerSize", "calculateExtrinsics", __FILE__, __LINE__);

  cv::Mat objectPoints = pictureObjectPoints(size, picture_.size());
  // The corners were measured in the last frame, but the calibration is for CamSize. From 640x360
  // to 1280x720, (100, 50) becomes (200, 100). The scaled corners replace the stored ones, so
  // Update() reads calibrated pixels afterwards.
  float xs = static_cast<float>(intrinsics.CamSize.width) / lastFrameSize_.width;
  float ys = static_cast<float>(intrinsics.CamSize.height) / lastFrameSize_.height;
  for (cv::Point2f& c : corners) c = cv::Point2f(c.x * xs, c.y * ys);
  SetCoords(corners);
  cv::Mat rvec, tvec;
  cv::solvePnP(objectPoints, corners, intrinsics.CameraMatrix, intrinsics.Distorsion, rvec, tvec, false,
               cv::SOLVEPNP_ITERATIVE);
  rvec.convertTo(Rvec, CV_32F);
  tvec.convertTo(Tvec, CV_32F);
  ssize = size;
  if (rotate) rotateXAxis(Rvec);
}

void ArFeaturedMarker::Update(const cv::Mat& frame, const cv::Mat& view, const aruco::CameraParameters& intrinsics,
                              bool mirror) {
  std::lock_guard<std::mutex> hold(updateMutex_);
  bool found = false;
  try {
    found = detectFeatured(frame, view, intrinsics.CamSize);
  } catch (const std::exception&) {
    // Only an allocation can fail outside the steps that catch their own errors.
    found = false;
  }
  if (!found) {
    SetVisible(false);
    return;
  }
  double m[16];
  try {
    calculateFeaturedExtrinsics(GetSize(), intrinsics, true);
    glGetModelViewMatrix(m);
  } catch (const std::exception&) {
    return;
  }
  std::vector<cv::Point2f> c = GetCorners();
  float perimeter = 0;
  for (size_t i = 0; i < 4; i++) perimeter += static_cast<float>(cv::norm(c[(i + 1) % 4] - c[i]));
  const Vector3 pixel((c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4,
                      perimeter / 4);
  const Vector3 position(static_cast<float>(mirror ? -m[12] : m[12]), static_cast<float>(m[13]),
                         static_cast<float>(m[14]));
  const double R[3][3] = {{m[0], m[4], m[8]}, {-m[1], -m[5], -m[9]}, {m[2], m[6], m[10]}};
  double q[4];
  matrixToQuaternion(R, q);
  float x = static_cast<float>(q[0]), y = static_cast<float>(q[1]), z = static_cast<float>(q[2]),
        w = static_cast<float>(q[3]);
  // Negating x and w equals negating y and z, as q and -q are the same rotation; it goes with the
  // flipped x of the position.
  if (mirror) {
    x = -x;
    w = -w;
  }
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero or NaN length keeps the current orientation instead of dividing by it.
  Publish(&c, pixel, position, n > 0 ? BtQuaternion(x / n, y / n, z / n, w / n) : GetOrientation(), true);
}
