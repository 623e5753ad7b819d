// The universal clock of an environment (KQ7::SUniversalClock): a Julian day and the clock seconds
// elapsed since it, advanced by the environment's frames at an adjustable speed; and the calendar
// date and time that scripts read and write (KQ7::SDateTime).
#pragma once

namespace KQ7 {

class SUniversalClock {
 public:
  static const double SECONDS_PER_DAY;

  void SetJulianDay(const double& jd);
  void SetGregorianDateTime(const int& year, const int& month, const int& day, const int& hour, const int& minute,
                            const double& second);
  void GetGregorianDateTime(int& year, int& month, int& day, int& hour, int& minute, double& second) const;
  double GetJulianDay() const;
  // The days and seconds covered by the last Update.
  double GetJulianDayDifference() const;
  double GetJulianSecond() const;
  double GetJulianSecondDifference() const;
  // Any value: 0 stops the clock, a negative scale runs it backwards.
  void SetTimeScale(const float& scale) { timeScale = scale; }
  float GetTimeScale() const { return timeScale; }
  // Adds the real seconds times the scale; the Julian day is formed only when it is read.
  void Update(const float& seconds);

 private:
  double baseJulianDay = 2451545.0;
  double elapsedSeconds = 0.0;
  double previousElapsedSeconds = 0.0;
  float timeScale = 1.0f;
};

class SDateTime {
 public:
  SDateTime() = default;
  SDateTime(int year, int month, int day, int hour, int minute, int second)
      : year(year), month(month), day(day), hour(hour), minute(minute), second(second) {}

  double ToJulianDateTime() const;
  // The seconds are truncated toward zero, every whole second set reading back whole.
  void FromToJulianDateTime(const double& jd);

  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

}  // namespace KQ7
