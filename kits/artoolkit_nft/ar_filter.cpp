// The pose low-pass: positions blend linearly, rotations by a normalised blend of quaternions on the
// same hemisphere, which is close to the true interpolation for the small steps between frames.
#include "ar_filter.h"

#include <cmath>
#include <new>

namespace {

// Smooths successive poses in place with a first-order low-pass. Each rotation becomes a unit
// quaternion, is blended by alpha into the state the filter keeps, and returns as a matrix; the
// translation is blended by the same weight. Calls must follow frame order, as each result depends
// on those before.
constexpr double kPi = 3.14159265358979323846;

// Stored as x, y, z, w. The branches keep the divisor s well above zero for a rotation: a half
// turn about x has diagonal 1, -1, -1 and trace -1, so the second branch gives s = 4 and q = (1,
// 0, 0, 0).
void toQuaternion(const float m[3][4], double q[4]) {
  double trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2;
    q[3] = 0.25 * s;
    q[0] = (m[2][1] - m[1][2]) / s;
    q[1] = (m[0][2] - m[2][0]) / s;
    q[2] = (m[1][0] - m[0][1]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q[3] = (m[2][1] - m[1][2]) / s;
    q[0] = 0.25 * s;
    q[1] = (m[0][1] + m[1][0]) / s;
    q[2] = (m[0][2] + m[2][0]) / s;
  } else if (m[1][1] > m[2][2]) {
    double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q[3] = (m[0][2] - m[2][0]) / s;
    q[0] = (m[0][1] + m[1][0]) / s;
    q[1] = 0.25 * s;
    q[2] = (m[1][2] + m[2][1]) / s;
  } else {
    double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q[3] = (m[1][0] - m[0][1]) / s;
    q[0] = (m[0][2] + m[2][0]) / s;
    q[1] = (m[1][2] + m[2][1]) / s;
    q[2] = 0.25 * s;
  }
}

bool normalise(double q[4]) {
  double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // The negated test also catches NaN; q is left unchanged on failure.
  if (!(n > 0) || !std::isfinite(n)) return false;
  for (int i = 0; i < 4; i++) q[i] /= n;
  return true;
}

// Needs a unit quaternion and leaves the translation column alone.
void toMatrix(const double q[4], float m[3][4]) {
  double x = q[0], y = q[1], z = q[2], w = q[3];
  m[0][0] = static_cast<float>(1 - 2 * (y * y + z * z));
  m[0][1] = static_cast<float>(2 * (x * y - z * w));
  m[0][2] = static_cast<float>(2 * (x * z + y * w));
  m[1][0] = static_cast<float>(2 * (x * y + z * w));
  m[1][1] = static_cast<float>(1 - 2 * (x * x + z * z));
  m[1][2] = static_cast<float>(2 * (y * z - x * w));
  m[2][0] = static_cast<float>(2 * (x * z - y * w));
  m[2][1] = static_cast<float>(2 * (y * z + x * w));
  m[2][2] = static_cast<float>(1 - 2 * (x * x + y * y));
}

}  // namespace

ARFilterTransMatInfo* arFilterTransMatInit(double sampleRate, double cutoffFreq) {
  if (!std::isfinite(sampleRate) || !std::isfinite(cutoffFreq) || sampleRate <= 0 || cutoffFreq <= 0) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "arFilterTransMatInit: bad rates\n");
    return nullptr;
  }
  ARFilterTransMatInfo* f = new (std::nothrow) ARFilterTransMatInfo();
  if (!f) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  // Alpha lies between 0 and 1, a higher cutoff following new poses faster: 30 samples a second
  // with a cutoff of 15 give about 0.76.
  double dt = 1.0 / sampleRate, rc = 1.0 / (2 * kPi * cutoffFreq);
  f->alpha = dt / (dt + rc);
  return f;
}

int arFilterTransMat(ARFilterTransMatInfo* f, float m[3][4], int reset) {
  if (!f || !m) return -1;
  double q[4];
  toQuaternion(m, q);
  if (!normalise(q)) return -1;
  // The first pose, or one after a reset, is stored and handed back unfiltered, so no older state
  // drags on it.
  if (reset || !f->primed) {
    for (int i = 0; i < 4; i++) f->q[i] = q[i];
    for (int i = 0; i < 3; i++) f->p[i] = m[i][3];
    f->primed = true;
    return 0;
  }
  double dot = q[0] * f->q[0] + q[1] * f->q[1] + q[2] * f->q[2] + q[3] * f->q[3];
  // q and -q are the same rotation; without the flip, opposite signs would nearly cancel in the
  // blend.
  double sign = dot < 0 ? -1 : 1;
  for (int i = 0; i < 4; i++) f->q[i] += f->alpha * (sign * q[i] - f->q[i]);
  // Blending shortens the quaternion, and toMatrix relies on unit length.
  normalise(f->q);
  for (int i = 0; i < 3; i++) f->p[i] += f->alpha * (m[i][3] - f->p[i]);
  toMatrix(f->q, m);
  for (int i = 0; i < 3; i++) m[i][3] = static_cast<float>(f->p[i]);
  return 0;
}

void arFilterTransMatFinal(ARFilterTransMatInfo* f) { delete f; }
