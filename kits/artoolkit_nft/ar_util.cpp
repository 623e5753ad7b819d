// The inverse of a 3 x 4 transformation, used for the surfaces' inverse poses.
#include <cmath>

#include "ar.h"

int arUtilMatInvf(const float s[3][4], float d[3][4]) {
  if (!s || !d) return -1;
  double a[3][3];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) a[r][c] = s[r][c];
  double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return -1;
  double inv[3][3] = {
      {c00 / det, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det, (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det},
      {c01 / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det, (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det},
      {c02 / det, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det, (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det}};
  // d may be s itself: the translation is read before anything is written.
  double t[3] = {s[0][3], s[1][3], s[2][3]};
  for (int r = 0; r < 3; r++) {
    double tr = 0;
    for (int c = 0; c < 3; c++) {
      d[r][c] = static_cast<float>(inv[r][c]);
      tr -= inv[r][c] * t[c];
    }
    d[r][3] = static_cast<float>(tr);
  }
  return 0;
}
