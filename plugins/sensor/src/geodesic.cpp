// Vincenty's inverse formula on WGS-84 (see geodesic.h).
#include "geodesic.h"

#include <cmath>

namespace {
// Finds the geodesic by fixed-point iteration on the longitude difference lambda, then scales its
// angular length to metres and splits that by the initial bearing. The loop leaves its last sines,
// cosines and sigma in variables declared outside it, and the closing series read them.
constexpr double ONE_MINUS_F = 0.996647189336;
constexpr double F = 0.003352810664;
constexpr double F_OVER_16 = 0.0002095506665;
constexpr double B = 6356752.314245;
constexpr double A2_MINUS_B2 = 272331606109.84375;
constexpr double B2 = 40408299984659.16;
constexpr int MAX_ITERATIONS = 100;
constexpr double CONVERGED = 1e-12;
}  // namespace

bool geodeticOffsetInv(double lat1, double lon1, double lat2, double lon2, double& east, double& north) {
  // Zeroed first, so the early returns for equal points and for no convergence both leave zeros.
  east = north = 0.0;
  const double L = lon2 - lon1;
  // Reduced latitude: tan U = (1 - f) tan(latitude).
  const double U1 = std::atan(ONE_MINUS_F * std::tan(lat1));
  const double U2 = std::atan(ONE_MINUS_F * std::tan(lat2));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L;
  double sinLambda = 0, cosLambda = 0, sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
  bool converged = false;
  for (int i = 0; i < MAX_ITERATIONS && !converged; i++) {
    sinLambda = std::sin(lambda);
    cosLambda = std::cos(lambda);
    const double p = cosU2 * sinLambda, q = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(p * p + q * q);
    // Returning here also keeps the division by sinSigma below from being 0 / 0.
    if (sinSigma == 0.0) return true;  // the same point
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSqAlpha = 1.0 - sinAlpha * sinAlpha;
    cos2SigmaM = cosSigma - 2.0 * sinU1 * sinU2 / cosSqAlpha;
    // On the equator cosSqAlpha and sinU1 * sinU2 are both 0, and 0 / 0 is NaN.
    if (std::isnan(cos2SigmaM)) cos2SigmaM = 0.0;  // both points on the equator
    const double C = F_OVER_16 * cosSqAlpha * (4.0 + F * (4.0 - 3.0 * cosSqAlpha));
    const double next =
        L + (1.0 - C) * F * sinAlpha *
                (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0)));
    converged = std::fabs(next - lambda) <= CONVERGED;
    if (!converged) lambda = next;
  }
  if (!converged) return false;
  const double uSq = cosSqAlpha * A2_MINUS_B2 / B2;
  const double A = 1.0 + uSq / 16384.0 * (4096.0 + uSq * (-768.0 + uSq * (320.0 - 175.0 * uSq)));
  const double Bc = uSq / 1024.0 * (256.0 + uSq * (-128.0 + uSq * (74.0 - 47.0 * uSq)));
  const double deltaSigma =
      Bc * sinSigma *
      (cos2SigmaM + Bc / 4.0 * (cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0) -
                                Bc / 6.0 * cos2SigmaM * (4.0 * sinSigma * sinSigma - 3.0) *
                                    (4.0 * cos2SigmaM * cos2SigmaM - 3.0)));
  // Along the equator uSq is 0, so A is 1, deltaSigma is 0 and sigma settles at L / (1 - f). A
  // quarter turn gives B / (1 - f) * pi / 2, about 10018754 m.
  const double s = B * A * (sigma - deltaSigma);
  // The bearing runs clockwise from north, so its sine gives east and its cosine north.
  const double alpha1 = std::atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
  east = s * std::sin(alpha1);
  north = s * std::cos(alpha1);
  return true;
}
