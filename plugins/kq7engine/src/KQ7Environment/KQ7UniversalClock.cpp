// The universal clock and the calendar date type (see KQ7UniversalClock.h).
#include "KQ7UniversalClock.h"

#include "KQ7Astronomy.h"

namespace KQ7 {

const double SUniversalClock::SECONDS_PER_DAY = 86400.0;

void SUniversalClock::SetJulianDay(const double& jd) {
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  baseJulianDay = jd;
  elapsedSeconds = 0.0;
  previousElapsedSeconds = 0.0;
  SAstronomy::RestoreFloatingPointMode(mode);
}

void SUniversalClock::SetGregorianDateTime(const int& year, const int& month, const int& day, const int& hour,
                                           const int& minute, const double& second) {
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  baseJulianDay = SAstronomy::GetJulianDayFromGregorianDateTime(year, month, day, hour, minute, second);
  elapsedSeconds = 0.0;
  previousElapsedSeconds = 0.0;
  SAstronomy::RestoreFloatingPointMode(mode);
}

void SUniversalClock::GetGregorianDateTime(int& year, int& month, int& day, int& hour, int& minute,
                                           double& second) const {
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  SAstronomy::GetGregorianDateTimeFromJulianDay(GetJulianDay(), year, month, day, hour, minute, second);
  SAstronomy::RestoreFloatingPointMode(mode);
}

double SUniversalClock::GetJulianDay() const {
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  const double jd = baseJulianDay + elapsedSeconds / SECONDS_PER_DAY;
  SAstronomy::RestoreFloatingPointMode(mode);
  return jd;
}

double SUniversalClock::GetJulianDayDifference() const {
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  const double days = (elapsedSeconds - previousElapsedSeconds) / SECONDS_PER_DAY;
  SAstronomy::RestoreFloatingPointMode(mode);
  return days;
}

double SUniversalClock::GetJulianSecond() const {
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  const double seconds = baseJulianDay * SECONDS_PER_DAY + elapsedSeconds;
  SAstronomy::RestoreFloatingPointMode(mode);
  return seconds;
}

double SUniversalClock::GetJulianSecondDifference() const { return elapsedSeconds - previousElapsedSeconds; }

void SUniversalClock::Update(const float& seconds) {
  previousElapsedSeconds = elapsedSeconds;
  const float scaled = seconds * timeScale;
  elapsedSeconds = elapsedSeconds + scaled;
}

double SDateTime::ToJulianDateTime() const {
  return SAstronomy::GetJulianDayFromGregorianDateTime(year, month, day, hour, minute, static_cast<double>(second));
}

void SDateTime::FromToJulianDateTime(const double& jd) {
  // A Julian day near 2.45 million carries a time of day to some 40 microseconds only: a whole
  // second set in it reads back a hair short, and truncated it would lose a second half of the
  // time. Half a millisecond more keeps every whole second whole.
  double seconds = 0.0;
  SAstronomy::GetGregorianDateTimeFromJulianDay(jd + 0.0005 / SUniversalClock::SECONDS_PER_DAY, year, month, day,
                                                hour, minute, seconds);
  second = TruncatedInt(seconds);
}

}  // namespace KQ7
