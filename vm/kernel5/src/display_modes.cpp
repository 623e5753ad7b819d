// Display modes and the 3D device registry (see display_modes.h).
#include "display_modes.h"

#include <string>

#include "log.h"
#include "machine.h"
#include "natives.h"
#include "packages.h"
#include "string_values.h"
#include "vm/interpreter_records.h"

namespace {

struct Device3D {
  std::string name;
  std::string identifier;
};

Device3D devices[DEVICE3D_MAX];
int deviceCount = 0;

const NativeDefinition displayRows[] = {
    {"_ENUMdisplaySettings", 0, "fun [] [[I I I] r1]", NATIVE_FUNCTION(_ENUMdisplaySettings)},
};

const NativeDefinition device3DRows[] = {
    {"MX3getDeviceList", 0, "fun [] [[S S] r1]", NATIVE_FUNCTION(MX3getDeviceList)},
};

}  // namespace

int loadPackageDisplay(Mmachine* m) { return PKhardpak2(m, "Display", 1, displayRows); }

int loadPackageDevice3D(Mmachine* m) { return PKhardpak2(m, "Device3D", 1, device3DRows); }

int _ENUMdisplaySettings(Mmachine* m) { return MMpush(m, NIL); }

int MX3getDeviceList(Mmachine* m) {
  if (MMpush(m, NIL)) return -1;
  for (int i = 0; i < deviceCount; i++) {
    if (Mpushstrbloc(m, devices[i].name.c_str()) || Mpushstrbloc(m, devices[i].identifier.c_str())) return -1;
    if (MMpush(m, ITOO(2)) || MBdeftab(m)) return -1;
    // The new cell is [device list]: swap the two words in place, without a push in between.
    int32_t device = MMget(m, 0);
    MMset(m, 0, MMget(m, 1));
    MMset(m, 1, device);
    if (MMpush(m, ITOO(2)) || MBdeftab(m)) return -1;
  }
  return 0;
}

int MX3registerDevice(char* name, char* identifier) {
  if (!name) {
    MMechostr(2, "(!) Device name is null\n");
    return -1;
  }
  if (!identifier) {
    MMechostr(2, "(!) Device id for '%s' is null\n", name);
    return -1;
  }
  if (deviceCount >= DEVICE3D_MAX) {
    MMechostr(2, "(!) Device table overflow. Only %d devices can be registered\n", DEVICE3D_MAX);
    return -1;
  }
  devices[deviceCount].name = name;
  devices[deviceCount].identifier = identifier;
  deviceCount++;
  return 0;
}

void regX3D(char*, void*) {}

void unloadPackageDevice3D() {
  for (Device3D& device : devices) device = Device3D{};
  deviceCount = 0;
}
