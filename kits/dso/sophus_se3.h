// Sophus::SE3Group: a rigid motion as a unit quaternion and a translation in doubles, with
// composition, inverse and its matrices. The odometry kit's poses and the SLAM tracker use it.
#pragma once

#include <cmath>

#include <opencv2/core.hpp>

namespace Sophus {

template <class Scalar>
class Quaternion {
 public:
  Quaternion() = default;
  Quaternion(Scalar w, Scalar x, Scalar y, Scalar z) : x_(x), y_(y), z_(z), w_(w) {}
  Scalar x() const { return x_; }
  Scalar y() const { return y_; }
  Scalar z() const { return z_; }
  Scalar w() const { return w_; }
  Scalar norm() const { return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_ + w_ * w_); }
  // A zero quaternion stays as it is: there is no direction to keep.
  void normalize() {
    Scalar n = norm();
    if (n <= 0) return;
    x_ /= n, y_ /= n, z_ /= n, w_ /= n;
  }
  Quaternion conjugate() const { return {w_, -x_, -y_, -z_}; }
  Quaternion operator*(const Quaternion& o) const {
    return {w_ * o.w_ - x_ * o.x_ - y_ * o.y_ - z_ * o.z_, w_ * o.x_ + x_ * o.w_ + y_ * o.z_ - z_ * o.y_,
            w_ * o.y_ - x_ * o.z_ + y_ * o.w_ + z_ * o.x_, w_ * o.z_ + x_ * o.y_ - y_ * o.x_ + z_ * o.w_};
  }
  cv::Matx<Scalar, 3, 3> toRotationMatrix() const {
    Scalar x = x_, y = y_, z = z_, w = w_;
    return {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z,     2 * x * z + 2 * w * y,
            2 * x * y + 2 * w * z,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x,
            2 * x * z - 2 * w * y,     2 * y * z + 2 * w * x,     1 - 2 * x * x - 2 * y * y};
  }
  // The trace method; R is taken to be a rotation.
  static Quaternion fromRotationMatrix(const cv::Matx<Scalar, 3, 3>& R) {
    Scalar trace = R(0, 0) + R(1, 1) + R(2, 2);
    if (trace > 0) {
      Scalar r = std::sqrt(trace + 1), s = Scalar(0.5) / r;
      return {r / 2, (R(2, 1) - R(1, 2)) * s, (R(0, 2) - R(2, 0)) * s, (R(1, 0) - R(0, 1)) * s};
    }
    int i = 0;
    if (R(1, 1) > R(0, 0)) i = 1;
    if (R(2, 2) > R(i, i)) i = 2;
    int j = (i + 1) % 3, k = (j + 1) % 3;
    Scalar r = std::sqrt(R(i, i) - R(j, j) - R(k, k) + 1), s = Scalar(0.5) / r;
    Scalar v[3];
    v[i] = r / 2;
    v[j] = (R(j, i) + R(i, j)) * s;
    v[k] = (R(k, i) + R(i, k)) * s;
    return {(R(k, j) - R(j, k)) * s, v[0], v[1], v[2]};
  }

 private:
  Scalar x_ = 0, y_ = 0, z_ = 0, w_ = 1;
};

template <class Scalar, int Options = 0>
class SE3Group {
 public:
  using Point = cv::Vec<Scalar, 3>;
  using QuaternionType = Quaternion<Scalar>;

  SE3Group() = default;
  SE3Group(const QuaternionType& q, const Point& t) : q_(q), t_(t) {}
  SE3Group(const cv::Matx<Scalar, 3, 3>& R, const Point& t) : q_(QuaternionType::fromRotationMatrix(R)), t_(t) {}

  QuaternionType& unit_quaternion() { return q_; }
  const QuaternionType& unit_quaternion() const { return q_; }
  Point& translation() { return t_; }
  const Point& translation() const { return t_; }
  // Composition renormalises: a long chain of products would drift off unit length.
  void normalize() { q_.normalize(); }

  cv::Matx<Scalar, 3, 3> rotationMatrix() const { return q_.toRotationMatrix(); }
  cv::Matx<Scalar, 4, 4> matrix() const {
    cv::Matx<Scalar, 3, 3> R = rotationMatrix();
    return {R(0, 0), R(0, 1), R(0, 2), t_[0], R(1, 0), R(1, 1), R(1, 2), t_[1],
            R(2, 0), R(2, 1), R(2, 2), t_[2], 0,       0,       0,       1};
  }
  SE3Group inverse() const {
    QuaternionType qi = q_.conjugate();
    return {qi, -(qi.toRotationMatrix() * t_)};
  }
  SE3Group operator*(const SE3Group& o) const { return {q_ * o.q_, rotationMatrix() * o.t_ + t_}; }
  Point operator*(const Point& p) const { return rotationMatrix() * p + t_; }

 private:
  QuaternionType q_;
  Point t_{0, 0, 0};
};

using SE3d = SE3Group<double, 0>;

}  // namespace Sophus
