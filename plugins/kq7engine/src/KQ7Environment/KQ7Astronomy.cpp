// The date conversions and the sun and moon places (see KQ7Astronomy.h).
#include "KQ7Astronomy.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace KQ7 {

const double SAstronomy::PI = 3.141592653589793;
// 2000-01-01 at 12h. Julian days turn at noon, so a whole number is a noon and a fraction of .5 is
// a midnight.
const double SAstronomy::J2000 = 2451545.0;

namespace {

// The obliquity of the ecliptic, 23.439281 degrees, through its sine and cosine.
const double SIN_OBLIQUITY = 0.397776994021848;
// Sine and cosine belong to one angle and must change together: the rotation keeps lengths only
// while their squares add up to 1.
const double COS_OBLIQUITY = 0.9174821322657694;
// Days from 1999-12-31 0h UT, the origin of the sun's elements.
const double SUN_EPOCH = 2451543.5;
// A new moon and the synodic month.
const long double NEW_MOON = 2454473.984722L;
const long double SYNODIC_MONTH = 29.531026L;

// Saturates instead of narrowing. The day number of year 2147483647 is about 7.8e11 and comes back
// as the largest int.
int32_t clampToInt(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The Gregorian day number of the noon of a date. The year is counted from March, so the leap day
// comes last: a is 1 for January and February and 0 for March to December, and m runs from 0
// (March) to 11 (February). For 2000-01-01, a = 1, y = 6799, m = 10, and 1 + 306 + 2481635 + 1699
// - 67 + 16 - 32045 = 2451545. The 64-bit arguments keep 365 * y from overflowing for every int
// year.
int64_t dayNumber(int64_t year, int64_t month, int64_t day) {
  const int64_t a = (14 - month) / 12;
  const int64_t y = year + 4800 - a;
  const int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The inverse of dayNumber, again on years from March: b counts centuries, c the days within the
// century, d its years, e the days within that year and m the months from March. For 2451545, a =
// 2483589, b = 67, c = 36465, d = 99, e = 306 and m = 10, which gives day 1, month 1 and year 6700
// + 99 - 4800 + 1 = 2000.
void dateOfDayNumber(int64_t jdn, int& year, int& month, int& day) {
  const int64_t a = jdn + 32044;
  const int64_t b = (4 * a + 3) / 146097;
  const int64_t c = a - 146097 * b / 4;
  const int64_t d = (4 * c + 3) / 1461;
  const int64_t e = c - 1461 * d / 4;
  const int64_t m = (5 * e + 2) / 153;
  day = clampToInt(e - (153 * m + 2) / 5 + 1);
  // m / 10 is 1 only for January and February (m = 10 and 11). It takes 12 from the month here and
  // adds one to the year below.
  month = clampToInt(m + 3 - 12 * (m / 10));
  year = clampToInt(100 * b + d - 4800 + m / 10);
}

// The last step shared by the sun and the moon. The ecliptic angles come in as radians, while the
// observer's place and the results are in degrees, hence the conversion between the two calls.
void horizontalOfEcliptic(const double& jd, const double& lon, const double& lat, const double& eclipticLon,
                          const double& eclipticLat, double& azimuth, double& altitude) {
  double ra = 0.0, dec = 0.0;
  SAstronomy::ConvertEclipticToEquatorialRad(eclipticLon, eclipticLat, ra, dec);
  SAstronomy::ConvertEquatorialToHorizontal(jd, lon, lat, SAstronomy::RadToDeg(ra), SAstronomy::RadToDeg(dec),
                                            azimuth, altitude);
}

}  // namespace

int TruncatedInt(double value) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it, so
  // it is answered first.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double SAstronomy::RadToDeg(const double& x) { return x * 180 / PI; }
double SAstronomy::DegToRad(const double& x) { return x * PI / 180; }
double SAstronomy::SinDeg(const double& x) { return std::sin(DegToRad(x)); }
double SAstronomy::CosDeg(const double& x) { return std::cos(DegToRad(x)); }
double SAstronomy::Atan2Deg(const double& y, const double& x) { return RadToDeg(std::atan2(y, x)); }

double SAstronomy::NormalizeDegrees(const double& x) {
  // fmod keeps the sign of x: -30 stays -30 and becomes 330 below, while 720 gives 0.
  const double r = std::fmod(x, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Turns the unit vector of the direction about the x axis, which points to the equinox, by the
// obliquity. All angles are in radians, and ra comes from atan2, so it lies between -PI and PI,
// not between 0 and a full turn.
void SAstronomy::ConvertEclipticToEquatorialRad(const double& lon, const double& lat, double& ra, double& dec) {
  const double x = std::cos(lon) * std::cos(lat);
  const double y = std::sin(lon) * std::cos(lat);
  const double z = std::sin(lat);
  const double ye = y * COS_OBLIQUITY - z * SIN_OBLIQUITY;
  const double ze = y * SIN_OBLIQUITY + z * COS_OBLIQUITY;
  ra = std::atan2(ye, x);
  dec = std::atan2(ze, std::sqrt(x * x + ye * ye));
}

// Angles are in degrees, with lon between -180 and 180. The square root in the latitude is never
// negative, which keeps lat within 90 degrees of zero.
void SAstronomy::ConvertRectangularToSpherical(const double& x, const double& y, const double& z, double& lon,
                                               double& lat, double& r) {
  r = std::sqrt(x * x + y * y + z * z);
  lon = Atan2Deg(y, x);
  lat = Atan2Deg(z, std::sqrt(x * x + y * y));
}

void SAstronomy::ConvertSphericalToRectangular(const double& lon, const double& lat, const double& r, double& x,
                                               double& y, double& z) {
  x = CosDeg(lon) * r * CosDeg(lat);
  y = SinDeg(lon) * r * CosDeg(lat);
  z = SinDeg(lat) * r;
}

void SAstronomy::ConvertEquatorialToHorizontal(const double& jd, const double& lon, const double& lat,
                                               const double& ra, const double& dec, double& azimuth,
                                               double& altitude) {
  const double d = jd - SUN_EPOCH;
  // SUN_EPOCH is a midnight, so f is the part of the day since 0h. Before the epoch f is negative
  // and still right: -0.25 turns by -90 degrees, the same direction as 270.
  const double f = std::fmod(d, 1.0);
  // The sun's mean longitude plus 180 degrees is the sidereal time at 0h; f turns the Earth since.
  const double hourAngle = (282.9404 + 4.70935e-5 * d) + (356.047 + 0.9856002585 * d) + lon + 180 + f * 360 - ra;
  const double x = CosDeg(hourAngle) * CosDeg(dec);
  const double y = SinDeg(hourAngle) * CosDeg(dec);
  const double z = SinDeg(dec);
  // Tilts the axes by the latitude so that xh points south and zh straight up. At latitude 45,
  // with declination 0 and hour angle 0, x is 1, both become 0.7071, and the result is azimuth 180
  // and altitude 45.
  const double xh = x * SinDeg(lat) - z * CosDeg(lat);
  const double zh = x * CosDeg(lat) + z * SinDeg(lat);
  azimuth = Atan2Deg(y, xh) + 180;
  altitude = Atan2Deg(zh, std::sqrt(xh * xh + y * y));
}

// Despite the name, the result is the true longitude: the true anomaly from the elliptic orbit
// plus the perihelion angle w. It is in degrees and not reduced to one turn, which does no harm in
// ConvertEclipticToEquatorialRad, where only its sine and cosine are used.
void SAstronomy::GetEclipticSunMeanLongitude(const double& jd, double& lon) {
  const double d = jd - SUN_EPOCH;
  const double w = 282.9404 + 4.70935e-5 * d;
  const double e = 0.016709 - 1.151e-9 * d;
  const double M = 356.047 + 0.9856002585 * d;
  // One correction step stands in for iterating Kepler's equation, enough while e is about 0.0167.
  // The factor 180 / PI is needed because M and E are in degrees.
  const double E = M + e * (180 / PI) * SinDeg(M) * (1 + e * CosDeg(M));
  // The place in the orbit's plane, in units of its half axis and seen from the focus. Only its
  // direction is used.
  const double xv = CosDeg(E) - e;
  const double yv = std::sqrt(1 - e * e) * SinDeg(E);
  lon = Atan2Deg(yv, xv) + w;
}

void SAstronomy::GetEclipticSunPosition(const double& jd, double& lon, double& lat) {
  double degrees = 0.0;
  GetEclipticSunMeanLongitude(jd, degrees);
  lon = DegToRad(degrees);
  // The ecliptic is the plane of the sun's own path, so its latitude is taken as zero. Both
  // results are in radians.
  lat = 0.0;
}

// Results are in degrees, and ra may be negative: at J2000 it is about -78.71, which stands for
// 281.29.
void SAstronomy::GetEquatorialSunPosition(const double& jd, double& ra, double& dec) {
  double lon = 0.0, lat = 0.0;
  GetEclipticSunPosition(jd, lon, lat);
  ConvertEclipticToEquatorialRad(lon, lat, ra, dec);
  ra = RadToDeg(ra);
  dec = RadToDeg(dec);
}

void SAstronomy::GetHorizontalSunPosition(const double& jd, const double& lon, const double& lat, double& azimuth,
                                          double& altitude) {
  double eclipticLon = 0.0, eclipticLat = 0.0;
  GetEclipticSunPosition(jd, eclipticLon, eclipticLat);
  horizontalOfEcliptic(jd, lon, lat, eclipticLon, eclipticLat, azimuth, altitude);
}

// The work is done in doubles and only the results are narrowed to Ogre::Real, so jd never loses
// its time of day.
void SAstronomy::GetHorizontalSunPosition(const double& jd, const Ogre::Degree& lon, const Ogre::Degree& lat,
                                          Ogre::Degree& azimuth, Ogre::Degree& altitude) {
  double az = 0.0, alt = 0.0;
  GetHorizontalSunPosition(jd, static_cast<double>(lon.valueDegrees()), static_cast<double>(lat.valueDegrees()),
                           az, alt);
  azimuth = Ogre::Degree(static_cast<Ogre::Real>(az));
  altitude = Ogre::Degree(static_cast<Ogre::Real>(alt));
}

// A short trigonometric series in Julian centuries since J2000, with every argument and
// coefficient in radians. The arguments grow by thousands of radians a century and are not
// reduced, so lon can be many turns away from 0 and needs normalizing before it is shown or
// compared.
void SAstronomy::GetEclipticMoonPositionRad(const double& jd, double& lon, double& lat) {
  const double T = (jd - J2000) / 36525;
  const double lp = 2.3554 + 8328.6911 * T;
  const double M = 6.23 + 648.3019 * T;
  const double D = 5.1985 + 7771.3772 * T;
  const double F = 1.628 + 8433.4663 * T;
  const double L = 3.8104 + 8399.7091 * T;
  using std::sin;
  const long double longitude = L + 0.1098L * sin(lp) + 0.0222L * sin(2 * D - lp) + 0.0115L * sin(2 * D) +
                                0.0037L * sin(2 * lp) - 0.0032L * sin(M) - 0.002L * sin(2 * F) +
                                0.001L * sin(2 * D - 2 * lp) + 0.001L * sin(2 * D - M - lp) +
                                0.0009L * sin(2 * D + lp) + 0.0008L * sin(2 * D - M) + 0.0007L * sin(lp - M) -
                                0.0006L * sin(D) - 0.0005L * sin(M + lp);
  const long double latitude = 0.0895L * sin(F) + 0.0049L * sin(lp + F) + 0.0048L * sin(lp - F) +
                               0.003L * sin(2 * D - F) + 0.001L * sin(2 * D + F - lp) +
                               0.0008L * sin(2 * D - F - lp) + 0.0006L * sin(2 * D + F);
  lon = static_cast<double>(longitude);
  lat = static_cast<double>(latitude);
}

void SAstronomy::GetHorizontalMoonPosition(const double& jd, const double& lon, const double& lat, double& azimuth,
                                           double& altitude) {
  double eclipticLon = 0.0, eclipticLat = 0.0;
  GetEclipticMoonPositionRad(jd, eclipticLon, eclipticLat);
  horizontalOfEcliptic(jd, lon, lat, eclipticLon, eclipticLat, azimuth, altitude);
}

void SAstronomy::GetHorizontalMoonPosition(const double& jd, const Ogre::Degree& lon, const Ogre::Degree& lat,
                                           Ogre::Degree& azimuth, Ogre::Degree& altitude) {
  double az = 0.0, alt = 0.0;
  GetHorizontalMoonPosition(jd, static_cast<double>(lon.valueDegrees()), static_cast<double>(lat.valueDegrees()),
                            az, alt);
  azimuth = Ogre::Degree(static_cast<Ogre::Real>(az));
  altitude = Ogre::Degree(static_cast<Ogre::Real>(alt));
}

void SAstronomy::GetMoonPhase(const double& jd, float& phase) {
  // The fraction of the synodic month since the reference new moon, before it as well as after:
  // the waxing half stays waxing on either side.
  const double months = static_cast<double>((jd - NEW_MOON) / SYNODIC_MONTH);
  // floor, unlike truncation, keeps the fraction positive before the reference: -0.25 months gives
  // 0.75.
  float fraction = static_cast<float>(months - std::floor(months));
  // A double just under 1 can round to 1.0f, which would give a phase of +1. It is folded to the
  // new moon, and the negated test catches NaN as well.
  if (!(fraction < 1.0f)) fraction = 0.0f;
  phase = (fraction - 0.5f) * 2;
}

int SAstronomy::GetJulianDayFromGregorianDate(const int& year, const int& month, const int& day) {
  return clampToInt(dayNumber(year, month, day));
}

// The day number belongs to noon, so hours count from 12 and midnight gives -0.5. The fields are
// not checked for range: an hour of -5 simply goes back five hours from midnight.
double SAstronomy::GetJulianDayFromGregorianDateTime(const int& year, const int& month, const int& day,
                                                     const int& hour, const int& minute, const double& second) {
  return static_cast<double>(dayNumber(year, month, day)) + (static_cast<double>(hour) - 12) / 24 +
         static_cast<double>(minute) / 1440 + second / 86400;
}

double SAstronomy::GetJulianDayFromGregorianDateTime(const int& year, const int& month, const int& day,
                                                     const double& secondsOfDay) {
  return static_cast<double>(dayNumber(year, month, day)) + secondsOfDay / 86400 - 0.5;
}

// The argument's type picks the meaning: an int is a whole day number, while the double overload
// takes an instant and looks for the midnight before it.
void SAstronomy::GetGregorianDateFromJulianDay(const int& jdn, int& year, int& month, int& day) {
  dateOfDayNumber(jdn, year, month, day);
}

void SAstronomy::GetGregorianDateTimeFromJulianDay(const double& jd, int& year, int& month, int& day, int& hour,
                                                   int& minute, double& second) {
  // Adding half a day moves the change of day from noon to midnight. 2451545.25 gives day 2451545
  // with 64800 seconds left, which is 18h.
  const int32_t jdn = TruncatedInt(std::floor(jd + 0.5));
  dateOfDayNumber(jdn, year, month, day);
  // A double near 2.45 million steps by about 40 microseconds when read as days, so a whole second
  // can come out slightly below itself, and a caller that truncates has to allow for it.
  double s = (jd + 0.5 - jdn) * 86400;
  // If jdn was clamped, s is huge and the hour would not fit an int. TruncatedInt keeps the
  // conversion defined here and for the minute.
  hour = TruncatedInt(std::floor(s / 3600));
  s = s - static_cast<double>(hour) * 3600;
  minute = TruncatedInt(std::floor(s / 60));
  second = s - static_cast<double>(minute) * 60;
}

void SAstronomy::GetGregorianDateFromJulianDay(const double& jd, int& year, int& month, int& day) {
  dateOfDayNumber(TruncatedInt(std::floor(jd + 0.5)), year, month, day);
}

// The token is always 0 and the restoring call ignores it, so neither call changes any state.
int SAstronomy::EnterHighPrecissionFloatingPointMode() { return 0; }
void SAstronomy::RestoreFloatingPointMode(const int&) {}

}  // namespace KQ7
