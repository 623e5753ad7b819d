// The vector, matrix and quaternion types and the rotation maps of rotation_types.h; the
// orientation filter calls them.
#include "rotation_types.h"

#include <cmath>

// Constant-initialised: ready before any code of the program runs.
const Matrix4 Matrix4::ZERO = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const Matrix4 Matrix4::IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
const Quaternion Quaternion::ZERO = {0, 0, 0, 0};
// Components are in the order x, y, z, w, so the identity has its 1 last.
const Quaternion Quaternion::IDENTITY = {0, 0, 0, 1};

void Vector3d::set(double nx, double ny, double nz) {
  x = nx;
  y = ny;
  z = nz;
}

void Vector3d::setComponent(int i, double value) {
  if (i == 0) {
    x = value;
  } else if (i == 1) {
    y = value;
  } else {
    z = value;
  }
}

void Vector3d::scale(double s) {
  x *= s;
  y *= s;
  z *= s;
}

void Vector3d::normalize() {
  double d = length();
  // A zero vector has no direction and stays as it is.
  if (d != 0) scale(1.0 / d);
}

double Vector3d::length() const { return std::sqrt(x * x + y * y + z * z); }

double Vector3d::dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Vector3d::add(const Vector3d& a, const Vector3d& b, Vector3d& result) { result.set(a.x + b.x, a.y + b.y, a.z + b.z); }

// The differences are computed before set writes them, so result may be one of the operands.
void Vector3d::sub(const Vector3d& a, const Vector3d& b, Vector3d& result) { result.set(a.x - b.x, a.y - b.y, a.z - b.z); }

void Vector3d::cross(const Vector3d& a, const Vector3d& b, Vector3d& result) {
  result.set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Ties go to the later axis, because both comparisons are strict: (2, 2, 2) gives 2.
int Vector3d::largestAbsComponent(const Vector3d& v) {
  double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (ax > ay) return ax > az ? 0 : 2;
  return ay > az ? 1 : 2;
}

// Crosses v with the axis just before its largest component, wrapping from x to z. A non-zero v is
// never parallel to that axis, so the product is not 0. For (1, 2, 3) the axis is y and the
// product (-3, 0, 1), which is then normalised.
void Vector3d::ortho(const Vector3d& v, Vector3d& result) {
  int k = largestAbsComponent(v) - 1;
  if (k < 0) k = 2;
  Vector3d axis;
  axis.setComponent(k, 1.0);
  cross(v, axis, result);
  result.normalize();
}

void Matrix3x3d::set(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                     double m22) {
  const double values[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
  for (int i = 0; i < 9; i++) m[i] = values[i];
}

void Matrix3x3d::setZero() {
  for (double& v : m) v = 0;
}

void Matrix3x3d::setIdentity() {
  setZero();
  setDiagonal(1.0);
}

// Leaves the other six entries alone, so a diagonal matrix needs setZero first.
void Matrix3x3d::setDiagonal(double d) { m[0] = m[4] = m[8] = d; }

// Storage is row by row, so the entries of a column lie three apart.
void Matrix3x3d::getColumn(int c, Vector3d& v) const { v.set(m[c], m[3 + c], m[6 + c]); }

void Matrix3x3d::setColumn(int c, const Vector3d& v) {
  m[c] = v.x;
  m[3 + c] = v.y;
  m[6 + c] = v.z;
}

void Matrix3x3d::scale(double s) {
  for (double& v : m) v *= s;
}

void Matrix3x3d::plusEquals(const Matrix3x3d& o) {
  for (int i = 0; i < 9; i++) m[i] += o.m[i];
}

void Matrix3x3d::minusEquals(const Matrix3x3d& o) {
  for (int i = 0; i < 9; i++) m[i] -= o.m[i];
}

void Matrix3x3d::transpose() {
  Matrix3x3d t;
  transpose(t);
  *this = t;
}

void Matrix3x3d::transpose(Matrix3x3d& result) const {
  // Built in a temporary, so that result may be this matrix without entries being overwritten
  // before they are read.
  Matrix3x3d t;
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) t.set(c, r, get(r, c));
  }
  result = t;
}

void Matrix3x3d::add(const Matrix3x3d& a, const Matrix3x3d& b, Matrix3x3d& result) {
  for (int i = 0; i < 9; i++) result.m[i] = a.m[i] + b.m[i];
}

void Matrix3x3d::mult(const Matrix3x3d& a, const Matrix3x3d& b, Matrix3x3d& result) {
  // The temporary allows result to be a or b; the orientation filter multiplies its rotation in
  // place this way.
  Matrix3x3d t;
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) t.set(r, c, a.get(r, 0) * b.get(0, c) + a.get(r, 1) * b.get(1, c) + a.get(r, 2) * b.get(2, c));
  }
  result = t;
}

void Matrix3x3d::mult(const Matrix3x3d& a, const Vector3d& v, Vector3d& result) {
  result.set(a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z, a.m[3] * v.x + a.m[4] * v.y + a.m[5] * v.z,
             a.m[6] * v.x + a.m[7] * v.y + a.m[8] * v.z);
}

// Expansion along the first row.
double Matrix3x3d::determinant() const {
  return get(0, 0) * (get(1, 1) * get(2, 2) - get(2, 1) * get(1, 2)) -
         get(0, 1) * (get(1, 0) * get(2, 2) - get(1, 2) * get(2, 0)) +
         get(0, 2) * (get(1, 0) * get(2, 1) - get(1, 1) * get(2, 0));
}

bool Matrix3x3d::invert(Matrix3x3d& result) const {
  double d = determinant();
  // An exact test: a nearly singular matrix is still inverted, with very large entries. On false,
  // result keeps what the caller put there.
  if (d == 0.0) return false;
  double k = 1.0 / d;
  Matrix3x3d t;
  // The transposed cofactors divided by the determinant.
  t.set((get(1, 1) * get(2, 2) - get(2, 1) * get(1, 2)) * k, -(get(0, 1) * get(2, 2) - get(0, 2) * get(2, 1)) * k,
        (get(0, 1) * get(1, 2) - get(0, 2) * get(1, 1)) * k, -(get(1, 0) * get(2, 2) - get(1, 2) * get(2, 0)) * k,
        (get(0, 0) * get(2, 2) - get(0, 2) * get(2, 0)) * k, -(get(0, 0) * get(1, 2) - get(1, 0) * get(0, 2)) * k,
        (get(1, 0) * get(2, 1) - get(2, 0) * get(1, 1)) * k, -(get(0, 0) * get(2, 1) - get(2, 0) * get(0, 1)) * k,
        (get(0, 0) * get(1, 1) - get(1, 0) * get(0, 1)) * k);
  result = t;
  return true;
}

// The Hamilton product. As rotations, a * b applies b first and then a, so the order of the
// operands matters.
Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

namespace SO3Util {

namespace {
// 1/6 and 1/24 as single-precision literals, widened.
constexpr double ONE_6TH = 0.16666667163372;
constexpr double ONE_24TH = 0.0416666679084301;
// The cosine of 45 degrees, where muFromSO3 changes its method.
constexpr double SQRT_HALF = 0.7071067811865476;
constexpr double PI = 3.141592653589793;
constexpr double TWO_OVER_PI_SQUARED = 0.2026423672846756;
}  // namespace

// Computes I + kA [w] + kB [w]², where [w] is the cross-product matrix of w. Since w is not
// normalised, the coefficients must include the division by its length: sin(t) / t and (1 -
// cos(t)) / t² for an angle t.
void rodriguesSo3Exp(const Vector3d& w, double kA, double kB, Matrix3x3d& result) {
  const double wx2 = w.x * w.x, wy2 = w.y * w.y, wz2 = w.z * w.z;
  result.set(0, 0, 1.0 - kB * (wy2 + wz2));
  result.set(1, 1, 1.0 - kB * (wx2 + wz2));
  result.set(2, 2, 1.0 - kB * (wx2 + wy2));
  // a is the antisymmetric part and b the symmetric part, so each mirrored pair of entries is b -
  // a and b + a.
  double a = kA * w.z, b = kB * (w.x * w.y);
  result.set(0, 1, b - a);
  result.set(1, 0, b + a);
  a = kA * w.y;
  b = kB * (w.x * w.z);
  result.set(0, 2, b + a);
  result.set(2, 0, b - a);
  a = kA * w.x;
  b = kB * (w.y * w.z);
  result.set(1, 2, b - a);
  result.set(2, 1, b + a);
}

void sO3FromMu(const Vector3d& w, Matrix3x3d& result) {
  const double thetaSq = Vector3d::dot(w, w);
  const double theta = std::sqrt(thetaSq);
  double kA, kB;
  // Near 0 the closed forms become 0 / 0 and 1 - cos loses its digits, so series stand in for
  // them. The limits are on the squared angle: 1e-8 is an angle of 0.0001 and 1e-6 one of 0.001.
  if (thetaSq < 1e-8) {
    kA = 1.0 - ONE_6TH * thetaSq;
    kB = 0.5;
  } else if (thetaSq < 1e-6) {
    kB = 0.5 - ONE_24TH * thetaSq;
    double c = ONE_6TH * thetaSq;
    kA = 1.0 - c * (1.0 - c);
  } else {
    kA = std::sin(theta) / theta;
    kB = (1.0 - std::cos(theta)) / thetaSq;
  }
  rodriguesSo3Exp(w, kA, kB, result);
}

void muFromSO3(const Matrix3x3d& so3, Vector3d& result) {
  const double cosAngle = (so3.get(0, 0) + so3.get(1, 1) + so3.get(2, 2) - 1.0) * 0.5;
  // Half the antisymmetric part is the axis times the sine of the angle, so its length is that
  // sine.
  result.set((so3.get(2, 1) - so3.get(1, 2)) / 2.0, (so3.get(0, 2) - so3.get(2, 0)) / 2.0,
             (so3.get(1, 0) - so3.get(0, 1)) / 2.0);
  const double sinAngle = result.length();
  if (cosAngle > SQRT_HALF) {
    // With a sine of 0 the rotation is the identity and result is already the zero vector.
    if (sinAngle > 0) result.scale(std::asin(sinAngle) / sinAngle);
  } else if (cosAngle > -SQRT_HALF) {
    result.scale(std::acos(cosAngle) / sinAngle);
  } else {
    // Near a half turn the sine is too small to give the axis accurately, and asin returns the
    // angle below 90 degrees, hence the subtraction from pi.
    const double angle = PI - std::asin(sinAngle);
    // Each difference is (1 - cos) times the square of an axis component. The largest one selects
    // the column that fixes the axis best. A half turn about z has diagonal (-1, -1, 1) and cosine
    // -1, which gives (0, 0, 2) and so the axis z.
    const double d0 = so3.get(0, 0) - cosAngle, d1 = so3.get(1, 1) - cosAngle, d2 = so3.get(2, 2) - cosAngle;
    Vector3d r;
    if (d0 * d0 > d1 * d1 && d0 * d0 > d2 * d2) {
      r.set(d0, (so3.get(1, 0) + so3.get(0, 1)) / 2.0, (so3.get(0, 2) + so3.get(2, 0)) / 2.0);
    } else if (d1 * d1 > d2 * d2) {
      r.set((so3.get(1, 0) + so3.get(0, 1)) / 2.0, d1, (so3.get(2, 1) + so3.get(1, 2)) / 2.0);
    } else {
      r.set((so3.get(0, 2) + so3.get(2, 0)) / 2.0, (so3.get(2, 1) + so3.get(1, 2)) / 2.0, d2);
    }
    // The symmetric part does not tell the axis from its opposite, so the sign follows the
    // antisymmetric part. At an exact half turn that part is 0 and either sign describes the same
    // rotation.
    if (Vector3d::dot(r, result) < 0) r.scale(-1.0);
    r.normalize();
    r.scale(angle);
    result.set(r);
  }
}

void sO3FromTwoVec(const Vector3d& a, const Vector3d& b, Matrix3x3d& result) {
  Vector3d n;
  Vector3d::cross(a, b, n);
  // Parallel vectors have no common normal to build frames on. The same direction, or a zero
  // vector, gives the identity; opposite directions give a half turn about a perpendicular axis.
  if (n.length() == 0.0) {
    if (Vector3d::dot(a, b) >= 0) {
      result.setIdentity();
    } else {
      Vector3d axis;
      Vector3d::ortho(a, axis);
      rotationPiAboutAxis(axis, result);
    }
    return;
  }
  Vector3d an = a, bn = b;
  n.normalize();
  an.normalize();
  bn.normalize();
  Matrix3x3d r1, r2;
  Vector3d t;
  // Each input gets an orthonormal frame of itself, the shared normal n and their cross product.
  // R2 R1ᵀ carries the first frame onto the second, so a turns to b's direction and n stays fixed.
  // For a = x and b = y, n is z and the result is a quarter turn about z.
  r1.setColumn(0, an);
  r1.setColumn(1, n);
  Vector3d::cross(n, an, t);
  r1.setColumn(2, t);
  r2.setColumn(0, bn);
  r2.setColumn(1, n);
  Vector3d::cross(n, bn, t);
  r2.setColumn(2, t);
  r1.transpose();
  Matrix3x3d::mult(r2, r1, result);
}

void rotationPiAboutAxis(const Vector3d& axis, Matrix3x3d& result) {
  Vector3d v = axis;
  // Any non-zero length of axis will do, since it is rescaled to pi.
  v.scale(PI / v.length());
  // At an angle of pi, sin(t) / t is 0 and (1 - cos(t)) / t² is 2 / pi². For the z axis the
  // diagonal becomes (-1, -1, 1).
  rodriguesSo3Exp(v, 0.0, TWO_OVER_PI_SQUARED, result);
}

}  // namespace SO3Util
