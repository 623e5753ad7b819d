// Switching and restoring developer mode for tests.
#include "testsupport/developer_mode.h"

#include "record_sizes.h"
#include "settings.h"

// Remembers both settings at construction and restores them at destruction, resetting the record
// sizes whenever the mode is set.
DeveloperMode::DeveloperMode() : savedDeveloper_(ZELM_DEVELOPER), savedChecks_(optionRuntimeChecks) {}

DeveloperMode::~DeveloperMode() {
  set(savedDeveloper_);
  optionRuntimeChecks = savedChecks_;
}

void DeveloperMode::set(int on) {
  ZELM_DEVELOPER = on;
  MMsetRecordSizes();
}
