// Developer mode for one test: switched with the record sizes that follow it, and put back, with
// the run-time check option, as the test found them. Held by the fixtures that switch the mode.
#pragma once

class DeveloperMode {
 public:
  DeveloperMode();
  ~DeveloperMode();
  DeveloperMode(const DeveloperMode&) = delete;
  DeveloperMode& operator=(const DeveloperMode&) = delete;
  void set(int on);

 private:
  int savedDeveloper_;
  int savedChecks_;
};
