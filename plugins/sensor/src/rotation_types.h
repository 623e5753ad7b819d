// Small double-precision vectors and matrices, 4x4 arrays and single-precision quaternions for the
// orientation tracker, and the maps between rotation vectors and rotation matrices (SO3Util).
#pragma once

#include <cstdint>

class Vector3d {
 public:
  double x = 0, y = 0, z = 0;

  Vector3d() = default;
  Vector3d(double x, double y, double z) : x(x), y(y), z(z) {}
  void set(double nx, double ny, double nz);
  void set(const Vector3d& v) { *this = v; }
  // 0 is x, 1 is y, any other index z.
  void setComponent(int i, double value);
  void setZero() { set(0, 0, 0); }
  void scale(double s);
  // A zero vector stays zero.
  void normalize();
  double length() const;

  static double dot(const Vector3d& a, const Vector3d& b);
  static void add(const Vector3d& a, const Vector3d& b, Vector3d& result);
  static void sub(const Vector3d& a, const Vector3d& b, Vector3d& result);
  static void cross(const Vector3d& a, const Vector3d& b, Vector3d& result);
  // 0 when |x| is strictly the largest, 1 when |y| is, else 2: ties go to the later component.
  static int largestAbsComponent(const Vector3d& v);
  // A unit vector perpendicular to v.
  static void ortho(const Vector3d& v, Vector3d& result);
};

class Matrix3x3d {
 public:
  double m[9] = {};  // row-major: (r, c) at 3r + c

  double get(int r, int c) const { return m[3 * r + c]; }
  void set(int r, int c, double value) { m[3 * r + c] = value; }
  void set(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21, double m22);
  void set(const Matrix3x3d& o) { *this = o; }
  void setZero();
  void setIdentity();
  // Writes the diagonal only.
  void setDiagonal(double d);
  void getColumn(int c, Vector3d& v) const;
  void setColumn(int c, const Vector3d& v);
  void scale(double s);
  void plusEquals(const Matrix3x3d& o);
  void minusEquals(const Matrix3x3d& o);
  void transpose();
  void transpose(Matrix3x3d& result) const;
  static void add(const Matrix3x3d& a, const Matrix3x3d& b, Matrix3x3d& result);
  static void mult(const Matrix3x3d& a, const Matrix3x3d& b, Matrix3x3d& result);
  static void mult(const Matrix3x3d& a, const Vector3d& v, Vector3d& result);
  double determinant() const;
  // False, with result untouched, when the determinant is exactly 0.
  bool invert(Matrix3x3d& result) const;
};

struct Matrix4 {
  double m[16];
  static const Matrix4 ZERO;
  static const Matrix4 IDENTITY;
};

struct Quaternion {
  float x, y, z, w;
  static const Quaternion ZERO;
  static const Quaternion IDENTITY;
};
// The Hamilton product a ⊗ b.
Quaternion operator*(const Quaternion& a, const Quaternion& b);

namespace SO3Util {
// The rotation matrix of a rotation vector (the exponential map).
void sO3FromMu(const Vector3d& w, Matrix3x3d& result);
// I + kA [w]x + kB [w]x².
void rodriguesSo3Exp(const Vector3d& w, double kA, double kB, Matrix3x3d& result);
// The rotation vector of a rotation matrix (the logarithm map).
void muFromSO3(const Matrix3x3d& so3, Vector3d& result);
// The rotation that turns direction a into direction b.
void sO3FromTwoVec(const Vector3d& a, const Vector3d& b, Matrix3x3d& result);
void rotationPiAboutAxis(const Vector3d& axis, Matrix3x3d& result);
}  // namespace SO3Util
