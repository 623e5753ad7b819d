// The AR toolkit's pose conversions, pure functions for any thread.
#include "ar_pose_conversions.h"

#include <cmath>

void cvMatToQuatAndPos(cv::Mat m, BtQuaternion& q, Vector3& p, bool flip, bool mirror) {
  // A matrix of another shape or type leaves q and p as the caller had them.
  if (m.rows != 4 || m.cols != 4 || m.type() != CV_32F) return;
  auto e = [&](int r, int c) { return static_cast<double>(m.at<float>(r, c)); };
  double l = flip ? -1 : 1;
  // With flip the first column and the second row are negated; the two sign changes cancel in the
  // determinant, so a rotation stays a rotation. The identity becomes diag(-1, -1, 1), a half turn
  // about Z.
  double M[3][3] = {{l * e(0, 0), e(0, 1), e(0, 2)}, {-l * e(1, 0), -e(1, 1), -e(1, 2)}, {l * e(2, 0), e(2, 1), e(2, 2)}};
  float v[3], w;
  double trace = M[0][0] + M[1][1] + M[2][2];
  if (trace > 0) {
    double r = std::sqrt(trace + 1), s = 0.5 / r;
    w = static_cast<float>(r / 2);
    v[0] = static_cast<float>((M[2][1] - M[1][2]) * s);
    v[1] = static_cast<float>((M[0][2] - M[2][0]) * s);
    v[2] = static_cast<float>((M[1][0] - M[0][1]) * s);
  } else {
    // Starting from the largest diagonal element keeps the root, and so the divisor, well away
    // from zero when the trace is not positive.
    int i = 0;
    if (M[1][1] > M[0][0]) i = 1;
    if (M[2][2] > M[i][i]) i = 2;
    int j = (i + 1) % 3, k = (j + 1) % 3;
    double r = std::sqrt(M[i][i] - M[j][j] - M[k][k] + 1), s = 0.5 / r;
    v[i] = static_cast<float>(r / 2);
    w = static_cast<float>((M[k][j] - M[j][k]) * s);
    v[j] = static_cast<float>((M[j][i] + M[i][j]) * s);
    v[k] = static_cast<float>((M[k][i] + M[i][k]) * s);
  }
  float x = v[0], y = v[1], z = v[2];
  if (mirror) {
    x = -x;
    w = -w;
  }
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n > 0) x /= n, y /= n, z /= n, w /= n;
  // The script's axes differ, so the components change places: the half turn about Z, z = 1, comes
  // out as (1, 0, 0, 0).
  q = BtQuaternion(z, w, -x, -y);
  p = Vector3(mirror ? -m.at<float>(0, 3) : m.at<float>(0, 3), m.at<float>(1, 3), m.at<float>(2, 3));
}

void Sophus2Cv(const Sophus::SE3Group<double, 0>& g, cv::Mat& out) {
  const auto& q = g.unit_quaternion();
  double x = q.x(), y = q.y(), z = q.z(), w = q.w();
  // Tested before anything is written, so out keeps its contents.
  if (std::sqrt(x * x + y * y + z * z + w * w) < 1e-10) return;
  const auto& t = g.translation();
  cv::Mat m = (cv::Mat_<float>(4, 4) << 1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y, t[0],
               2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x, t[1],
               2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y, t[2], 0, 0, 0, 1);
  m.copyTo(out);
}

cv::Mat ExpSO3(const float& x, const float& y, const float& z) {
  cv::Mat I = cv::Mat::eye(3, 3, CV_32F);
  cv::Mat W = (cv::Mat_<float>(3, 3) << 0, -z, y, z, 0, -x, -y, x, 0);
  float d2 = x * x + y * y + z * z, d = std::sqrt(d2);
  cv::Mat WW = W * W;
  // Near zero the quotients below tend to 0 / 0, so the series to second order stands in for
  // Rodrigues' formula.
  if (d < 0.0001f) return I + W + 0.5f * WW;
  return I + W * (std::sin(d) / d) + WW * ((1 - std::cos(d)) / d2);
}

cv::Mat ExpSO3(const cv::Mat& v) {
  if (v.total() < 3 || v.type() != CV_32F) return cv::Mat::eye(3, 3, CV_32F);
  // The three floats are read through one pointer, so a column cut from a wider matrix has to be
  // packed first.
  cv::Mat c = v.isContinuous() ? v : v.clone();
  const float* e = c.ptr<float>();
  return ExpSO3(e[0], e[1], e[2]);
}

cv::Point2f Camera2Pixel(cv::Mat c, cv::Mat K) {
  if (c.total() < 3 || c.type() != CV_32F || K.rows != 3 || K.cols != 3 || K.type() != CV_32F) return {0, 0};
  if (!c.isContinuous()) c = c.clone();
  // The depth c2 is a divisor and is not checked here; callers test that it is positive.
  float c0 = c.at<float>(0), c1 = c.at<float>(1), c2 = c.at<float>(2);
  return {c0 / c2 * K.at<float>(0, 0) + K.at<float>(0, 2), c1 / c2 * K.at<float>(1, 1) + K.at<float>(1, 2)};
}

unsigned int firstPO2From(unsigned int v) {
  // Stepping down first keeps a power of two from being rounded up to the next: 256 becomes 255,
  // fills to 255, returns to 256 and halves to 128, while 240 also fills to 255 and gives 128.
  // Zero wraps to all ones and back to 0.
  v--;
  v |= v >> 16;
  v |= v >> 8;
  v |= v >> 4;
  v |= v >> 2;
  v |= v >> 1;
  v++;
  return v >> 1;
}
