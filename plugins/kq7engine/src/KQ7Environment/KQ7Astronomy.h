// Dates, Julian days and the low-precision places of the sun and the moon seen from a place on
// Earth (KQ7::SAstronomy, static functions); the universal clock, the calendar date type and the
// sky lights call them.
#pragma once

#include <OgreMath.h>

namespace KQ7 {

// The value truncated toward zero where it fits an int, else the nearest end of the range; NaN
// gives 0. Dates read from scripts or clocks never convert an out-of-range floating value.
int TruncatedInt(double value);

class SAstronomy {
 public:
  static const double PI;
  static const double J2000;

  static double RadToDeg(const double& x);
  static double DegToRad(const double& x);
  static double SinDeg(const double& x);
  static double CosDeg(const double& x);
  static double Atan2Deg(const double& y, const double& x);
  // fmod(x, 360) moved into [0, 360).
  static double NormalizeDegrees(const double& x);

  static void ConvertEclipticToEquatorialRad(const double& lon, const double& lat, double& ra, double& dec);
  static void ConvertRectangularToSpherical(const double& x, const double& y, const double& z, double& lon,
                                            double& lat, double& r);
  static void ConvertSphericalToRectangular(const double& lon, const double& lat, const double& r, double& x,
                                            double& y, double& z);
  // The observer's longitude (east positive) and latitude; every angle in degrees; azimuth 180 is south.
  static void ConvertEquatorialToHorizontal(const double& jd, const double& lon, const double& lat, const double& ra,
                                            const double& dec, double& azimuth, double& altitude);

  static void GetEclipticSunMeanLongitude(const double& jd, double& lon);
  static void GetEclipticSunPosition(const double& jd, double& lon, double& lat);
  static void GetEquatorialSunPosition(const double& jd, double& ra, double& dec);
  static void GetHorizontalSunPosition(const double& jd, const double& lon, const double& lat, double& azimuth,
                                       double& altitude);
  static void GetHorizontalSunPosition(const double& jd, const Ogre::Degree& lon, const Ogre::Degree& lat,
                                       Ogre::Degree& azimuth, Ogre::Degree& altitude);

  static void GetEclipticMoonPositionRad(const double& jd, double& lon, double& lat);
  static void GetHorizontalMoonPosition(const double& jd, const double& lon, const double& lat, double& azimuth,
                                        double& altitude);
  static void GetHorizontalMoonPosition(const double& jd, const Ogre::Degree& lon, const Ogre::Degree& lat,
                                        Ogre::Degree& azimuth, Ogre::Degree& altitude);
  // -1 at new moon, 0 at full moon, rising toward +1 until the next new moon.
  static void GetMoonPhase(const double& jd, float& phase);

  // The date formulas run in 64-bit integers; a day number or a year outside 32 bits is clamped.
  static int GetJulianDayFromGregorianDate(const int& year, const int& month, const int& day);
  static double GetJulianDayFromGregorianDateTime(const int& year, const int& month, const int& day, const int& hour,
                                                  const int& minute, const double& second);
  static double GetJulianDayFromGregorianDateTime(const int& year, const int& month, const int& day,
                                                  const double& secondsOfDay);
  static void GetGregorianDateFromJulianDay(const int& jdn, int& year, int& month, int& day);
  static void GetGregorianDateTimeFromJulianDay(const double& jd, int& year, int& month, int& day, int& hour,
                                                int& minute, double& second);
  static void GetGregorianDateFromJulianDay(const double& jd, int& year, int& month, int& day);

  // x87 and SSE already compute these doubles at full precision here: the pair is kept so that
  // callers mark where Julian-day arithmetic needs it.
  static int EnterHighPrecissionFloatingPointMode();
  static void RestoreFloatingPointMode(const int& token);
};

}  // namespace KQ7
