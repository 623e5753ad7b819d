// The universal clock, the date conversions and the sun and moon places: known values, edge
// dates that must stay defined, an independent solar position over two centuries, and the moon's
// phase at published new, quarter and full moons.
#include "KQ7Astronomy.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "KQ7UniversalClock.h"

namespace {

using KQ7::SAstronomy;
using KQ7::SDateTime;
using KQ7::SUniversalClock;

struct Date {
  int year, month, day, hour, minute;
  double second;
};

// Collects the six output references in one value so that the tests can compare fields.
Date dateOf(double jd) {
  Date d{};
  SAstronomy::GetGregorianDateTimeFromJulianDay(jd, d.year, d.month, d.day, d.hour, d.minute, d.second);
  return d;
}

TEST(UniversalClockTest, ANewClockStandsAtNoonOfTheFirstDayOf2000) {
  SUniversalClock clock;
  EXPECT_DOUBLE_EQ(clock.GetJulianDay(), 2451545.0);
  // 2451545 days of 86400 seconds each.
  EXPECT_DOUBLE_EQ(clock.GetJulianSecond(), 211813488000.0);
  EXPECT_FLOAT_EQ(clock.GetTimeScale(), 1.0f);
  Date d{};
  clock.GetGregorianDateTime(d.year, d.month, d.day, d.hour, d.minute, d.second);
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.hour, 12);
  EXPECT_EQ(d.minute, 0);
  EXPECT_DOUBLE_EQ(d.second, 0.0);
  clock.SetGregorianDateTime(2000, 1, 1, 0, 0, 0.0);
  // Midnight of that date lies half a day before the noon that the clock starts at.
  EXPECT_DOUBLE_EQ(clock.GetJulianDay(), 2451544.5);
}

TEST(UniversalClockTest, TheScaleMovesStopsOrReversesTheClock) {
  struct Case {
    float scale;
    double days;
  };
  // One real second at scale 3600 is an hour, 1/24 of a day. Scale 0 holds the clock still, and -1
  // takes it back one second.
  for (const Case& c : {Case{3600.0f, 1.0 / 24}, Case{0.0f, 0.0}, Case{-1.0f, -1.0 / 86400}}) {
    SCOPED_TRACE(c.scale);
    SUniversalClock clock;
    clock.SetTimeScale(c.scale);
    clock.Update(1.0f);
    // The day itself is checked only to 1e-9, because doubles near 2451545 lie about 4.7e-10
    // apart. The difference is a small number and is held to 1e-12.
    EXPECT_NEAR(clock.GetJulianDay() - 2451545.0, c.days, 1e-9);
    EXPECT_DOUBLE_EQ(clock.GetJulianSecondDifference(), c.scale);
    EXPECT_NEAR(clock.GetJulianDayDifference(), c.days, 1e-12);
  }
  SUniversalClock clock;
  clock.Update(10.0f);
  clock.SetJulianDay(2451000.25);
  EXPECT_DOUBLE_EQ(clock.GetJulianDay(), 2451000.25);
  // Setting the day also clears the ten seconds left by Update, so the jump does not show up as
  // elapsed time.
  EXPECT_DOUBLE_EQ(clock.GetJulianSecondDifference(), 0.0);
}

TEST(AstronomyTest, DayNumbersAndDatesRoundTrip) {
  EXPECT_EQ(SAstronomy::GetJulianDayFromGregorianDate(2000, 1, 1), 2451545);
  int y = 0, m = 0, d = 0;
  SAstronomy::GetGregorianDateFromJulianDay(2451545, y, m, d);
  // Packing year, month and day into one number checks all three at once and shows the whole date
  // on failure.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
  // The date changes at a fraction of .5: 2451545.49 is still January 1, and 2451545.5 is the
  // first moment of January 2.
  SAstronomy::GetGregorianDateFromJulianDay(2451545.49, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
  SAstronomy::GetGregorianDateFromJulianDay(2451545.5, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000102);
  struct Case {
    double jd;
    int hour;
  };
  // A quarter of a day after noon is 18h, and half a day before noon is 0h of the same date.
  for (const Case& c : {Case{2451545.25, 18}, Case{2451544.5, 0}}) {
    const Date date = dateOf(c.jd);
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20000101) << c.jd;
    EXPECT_EQ(date.hour, c.hour) << c.jd;
    EXPECT_EQ(date.minute, 0) << c.jd;
    // The spacing of doubles at this size is about 4e-5 seconds, so an exact comparison would ask
    // too much.
    EXPECT_NEAR(date.second, 0.0, 1e-4) << c.jd;
  }
  EXPECT_DOUBLE_EQ(SAstronomy::GetJulianDayFromGregorianDateTime(2000, 1, 1, 43200.0), 2451545.0);
  SDateTime date(2024, 2, 29, 23, 59, 58);
  SDateTime back;
  // Half a second past 23:59:58 on a leap day must still read as second 58 of February 29, neither
  // rounded up nor moved to March.
  back.FromToJulianDateTime(date.ToJulianDateTime() + 0.5 / 86400);
  EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, 20240229);
  EXPECT_EQ(back.hour * 10000 + back.minute * 100 + back.second, 235958);
}

// Most seconds are not exact fractions of a day in binary, so plain truncation could read some of
// them one second early. The loop therefore tries all 86400.
TEST(AstronomyTest, EveryWholeSecondOfADayReadsBackWhole) {
  int wrong = 0;
  for (int s = 0; s < 86400; s++) {
    const SDateTime set(2026, 12, 28, s / 3600, s / 60 % 60, s % 60);
    SDateTime read;
    read.FromToJulianDateTime(set.ToJulianDateTime());
    // Adds 1 for each second that reads back differently or on another day. The sum is checked
    // once after the loop, so a failure reports how many are wrong and not thousands of lines.
    wrong += read.hour * 3600 + read.minute * 60 + read.second != s || read.day != 28;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(AstronomyTest, DatesBeyondTheIntegersStayDefined) {
  // Each gives what the formulas give, clamped where an integer would overflow; the sanitizer pass
  // sees no undefined conversion or overflow on the way.
  EXPECT_EQ(SAstronomy::GetJulianDayFromGregorianDate(INT_MAX, 1, 1), INT_MAX);
  EXPECT_EQ(SAstronomy::GetJulianDayFromGregorianDate(INT_MIN, INT_MIN, INT_MIN), INT_MIN);
  // The version with a time returns a double and does not clamp: 2147483647 years of about 365.24
  // days are some 7.84e11 days.
  EXPECT_GT(SAstronomy::GetJulianDayFromGregorianDateTime(INT_MAX, 1, 1, 0, 0, 0.0), 7.8e11);
  // Month 0 would be December 1999, so month -5 is July 1999.
  EXPECT_EQ(SAstronomy::GetJulianDayFromGregorianDate(2000, -5, 1), SAstronomy::GetJulianDayFromGregorianDate(1999, 7, 1));
  // Month 13 of 2000 is January 2001, and its day 40 is nine days past the 31st, February 9.
  EXPECT_EQ(SAstronomy::GetJulianDayFromGregorianDate(2000, 13, 40), SAstronomy::GetJulianDayFromGregorianDate(2001, 2, 9));
  SUniversalClock clock;
  // Seconds are not limited to a minute: these carry the clock about 24855 days forward.
  clock.SetGregorianDateTime(2000, 1, 1, 0, 0, 2147483647.0);
  EXPECT_NEAR(clock.GetJulianDay(), 2451544.5 + 2147483647.0 / 86400, 1e-6);
  clock.SetGregorianDateTime(2000, 1, 1, -5, 0, 0.0);
  EXPECT_DOUBLE_EQ(clock.GetJulianDay(), 2451544.5 - 5.0 / 24);
  // Values no integer can hold, infinity and NaN among them, go through the whole conversion. The
  // exact date they give is left open here.
  for (double jd : {1e300, -1e300, double(INFINITY), double(NAN)}) {
    SDateTime date;
    date.FromToJulianDateTime(jd);
    SCOPED_TRACE(jd);
    EXPECT_GE(date.month, INT_MIN);
  }
  SDateTime far;
  far.FromToJulianDateTime(1e300);
  SDateTime limit;
  limit.FromToJulianDateTime(2147483647.0);
  // An instant far beyond the range must end in the same year as the largest day number, so
  // clamping and not wrapping decides the result.
  EXPECT_EQ(far.year, limit.year);
}

TEST(AstronomyTest, AnglesAndConversions) {
  EXPECT_DOUBLE_EQ(SAstronomy::NormalizeDegrees(-30), 330.0);
  EXPECT_DOUBLE_EQ(SAstronomy::NormalizeDegrees(720), 0.0);
  EXPECT_DOUBLE_EQ(SAstronomy::RadToDeg(SAstronomy::PI), 180.0);
  EXPECT_DOUBLE_EQ(SAstronomy::Atan2Deg(1, 1), 45.0);
  double x = 0, y = 0, z = 0, lon = 0, lat = 0, r = 0;
  // The angles lie inside the ranges atan2 can return, so the round trip gives them back
  // unchanged. A longitude of 390 would return as 30.
  SAstronomy::ConvertSphericalToRectangular(30, 60, 2, x, y, z);
  SAstronomy::ConvertRectangularToSpherical(x, y, z, lon, lat, r);
  EXPECT_NEAR(lon, 30, 1e-12);
  EXPECT_NEAR(lat, 60, 1e-12);
  EXPECT_NEAR(r, 2, 1e-12);
}

TEST(AstronomyTest, TheSunAndTheMoonAtJ2000) {
  // A hundredth of a degree, which also covers the narrowing to Ogre::Real in the Ogre::Degree
  // overloads.
  const double eps = 0.01;
  double az = 0, alt = 0, ra = 0, dec = 0;
  SAstronomy::GetHorizontalSunPosition(2451545.0, 0.0, 45.0, az, alt);
  EXPECT_NEAR(az, 179.18, eps);
  EXPECT_NEAR(alt, 21.96, eps);
  SAstronomy::GetEquatorialSunPosition(2451545.0, ra, dec);
  EXPECT_NEAR(ra, -78.71, eps);
  EXPECT_NEAR(dec, -23.03, eps);
  Ogre::Degree azimuth, altitude;
  SAstronomy::GetHorizontalSunPosition(2451545.0, Ogre::Degree(0), Ogre::Degree(45), azimuth, altitude);
  EXPECT_NEAR(azimuth.valueDegrees(), 179.18, eps);
  EXPECT_NEAR(altitude.valueDegrees(), 21.96, eps);
  double lon = 0, lat = 0;
  SAstronomy::GetEclipticMoonPositionRad(2451545.0, lon, lat);
  // The moon's longitude is not reduced to one turn by the function, so it is normalized before
  // the comparison.
  EXPECT_NEAR(SAstronomy::NormalizeDegrees(SAstronomy::RadToDeg(lon)), 223.32, eps);
  EXPECT_NEAR(SAstronomy::RadToDeg(lat), 5.17, eps);
  SAstronomy::GetHorizontalMoonPosition(2451545.0, 0.0, 45.0, az, alt);
  EXPECT_NEAR(az, 238.95, eps);
  EXPECT_NEAR(alt, 13.54, eps);
  SAstronomy::GetHorizontalMoonPosition(2451545.0, Ogre::Degree(0), Ogre::Degree(45), azimuth, altitude);
  EXPECT_NEAR(azimuth.valueDegrees(), 238.95, eps);
  EXPECT_NEAR(altitude.valueDegrees(), 13.54, eps);
}

// The low-accuracy solar position of Meeus, Astronomical Algorithms, chapter 25 (true longitude,
// obliquity of date), with the IAU 1982 sidereal time of chapter 12; no refraction.
void meeusSun(double jd, double lon, double lat, double& azimuth, double& altitude) {
  const double rad = M_PI / 180;
  const double T = (jd - 2451545.0) / 36525;
  const double L0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
  const double M = (357.52911 + 35999.05029 * T - 0.0001537 * T * T) * rad;
  // The equation of the center, in degrees. Added to the mean longitude L0 it gives the true
  // longitude, a different route from the orbit the engine solves.
  const double C = (1.914602 - 0.004817 * T - 0.000014 * T * T) * std::sin(M) +
                   (0.019993 - 0.000101 * T) * std::sin(2 * M) + 0.000289 * std::sin(3 * M);
  const double sunLon = (L0 + C) * rad;
  const double epsilon = (23.0 + 26.0 / 60 + 21.448 / 3600 - (46.8150 * T + 0.00059 * T * T - 0.001813 * T * T * T) / 3600) * rad;
  const double ra = std::atan2(std::cos(epsilon) * std::sin(sunLon), std::cos(sunLon));
  const double dec = std::asin(std::sin(epsilon) * std::sin(sunLon));
  const double theta0 = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * T * T - T * T * T / 38710000;
  // The hour angle may span many turns. That is harmless, since only its sine and cosine are used
  // below.
  const double H = (theta0 + lon) * rad - ra;
  const double phi = lat * rad;
  altitude = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(H)) / rad;
  // Meeus counts the azimuth from the south; the engine from the north.
  azimuth = std::atan2(std::sin(H), std::cos(H) * std::sin(phi) - std::tan(dec) * std::cos(phi)) / rad + 180;
}

TEST(AstronomyTest, TheSunAgreesWithMeeusOverTwoCenturies) {
  // The fixed seed repeats the same places and instants on each run with a given standard library,
  // so a failure can be reproduced.
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> instant(2415020.5, 2488069.5);  // 1900 to 2100
  // Latitudes stop at 89 degrees because the azimuth loses its meaning at the poles.
  std::uniform_real_distribution<double> longitude(-180, 180), latitude(-89, 89);
  double worstAltitude = 0, worstAzimuth = 0;
  for (int i = 0; i < 10000; i++) {
    const double jd = instant(random), lon = longitude(random), lat = latitude(random);
    double az = 0, alt = 0, refAz = 0, refAlt = 0;
    SAstronomy::GetHorizontalSunPosition(jd, lon, lat, az, alt);
    meeusSun(jd, lon, lat, refAz, refAlt);
    // remainder takes the shorter way round, so 359.99 against 0.01 counts as -0.02 degrees. The
    // cosine of the altitude turns the azimuth difference into a distance on the sky, as azimuth
    // swings wildly near the zenith.
    const double dAz = std::remainder(az - refAz, 360.0) * std::cos(refAlt * M_PI / 180);
    worstAltitude = std::max(worstAltitude, std::fabs(alt - refAlt));
    worstAzimuth = std::max(worstAzimuth, std::fabs(dAz));
  }
  // About a tenth of the width of the sun's disc.
  EXPECT_LT(worstAltitude, 0.05);
  EXPECT_LT(worstAzimuth, 0.05);
}

TEST(AstronomyTest, TheMoonPhaseAtPublishedEvents) {
  struct Case {
    int year, month, day, hour, minute;
    float phase;
  };
  // A first quarter is a fourth of the month, so it stands at (0.25 - 0.5) * 2 = -0.5. The engine
  // counts equal months while real ones vary, hence the tolerance of 0.05 below, about 18 hours.
  const Case events[] = {
      {2000, 1, 6, 18, 14, -1.0f},  {2024, 4, 8, 18, 21, -1.0f}, {2000, 1, 14, 13, 34, -0.5f},
      {2000, 1, 21, 4, 40, 0.0f},   {2024, 9, 18, 2, 34, 0.0f},
  };
  for (const Case& c : events) {
    float phase = 0;
    SAstronomy::GetMoonPhase(SAstronomy::GetJulianDayFromGregorianDateTime(c.year, c.month, c.day, c.hour, c.minute, 0.0),
                             phase);
    SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
    EXPECT_GE(phase, -1.0f);
    EXPECT_LT(phase, 1.0f);
    // On the circle [-1, 1): -1 and a value just under 1 are neighbours.
    EXPECT_NEAR(std::remainder(phase - c.phase, 2.0), 0.0, 0.05);
  }
  float phase = 0;
  // The reference new moon itself. The double argument may fall a hair short of the long double
  // constant, and the phase must still be -1 and not jump to +1.
  SAstronomy::GetMoonPhase(2454473.984722, phase);
  EXPECT_FLOAT_EQ(phase, -1.0f);
  SAstronomy::GetMoonPhase(2454473.984722 + 29.531026 / 2, phase);
  // Half a month after the new moon is the full moon, phase 0.
  EXPECT_NEAR(phase, 0.0f, 1e-4);
  SAstronomy::GetMoonPhase(2451545.0, phase);
  // J2000 lies 99.183 months before the reference, so the fraction is 0.8167 and the phase (0.8167
  // - 0.5) * 2 = 0.633.
  EXPECT_NEAR(phase, 0.633f, 0.001);
}

}  // namespace
