// "osversion.pkg", the last package of the 2D plugin: the system codes of the platforms scripts
// were written for, and _GETosVersion, which on this platform answers OS_UNKNOWN.
#include "packages.h"

namespace {

int GETosVersion(Mmachine* m) { return ww->MMpush(m, ITOO(0)); }

constexpr NativeDefinition constant(const char* name, int32_t value) {
  return {name, NATIVE_CONSTANT, "I", ITOO(value)};
}

}  // namespace

const NativeDefinition base_osversion[] = {
    {"_GETosVersion", 0, "fun [] I", NATIVE_FUNCTION(GETosVersion)},
    constant("OS_UNKNOWN", 0),
    constant("OS_WIN95", 1025),
    constant("OS_WIN98", 1026),
    constant("OS_WINMe", 1027),
    constant("OS_WINNT4", 1028),
    constant("OS_WIN2000", 1029),
    constant("OS_WINXp", 1030),
    constant("OS_WINUNKNOWN", 1031),
    constant("OS_MAC", 520),
    constant("OS_UNIX", 265),
};
const int base_osversion_count = sizeof base_osversion / sizeof base_osversion[0];
