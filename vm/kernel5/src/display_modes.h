// The "Display" and "Device3D" system packages: the screen's display modes (none on this platform)
// and the registry of 3D output devices that plugins announce. Machine set-up registers both;
// plugins reach MX3registerDevice through the extras registry.
#pragma once

struct Mmachine;

constexpr int DEVICE3D_MAX = 16;

int loadPackageDisplay(Mmachine* m);
int loadPackageDevice3D(Mmachine* m);
int _ENUMdisplaySettings(Mmachine* m);
// Pushes the list of [name identifier] tuples, the last registered device first.
int MX3getDeviceList(Mmachine* m);
// Adds a device (both texts copied). 0, or -1 for a null text or a full registry (logged).
int MX3registerDevice(char* name, char* identifier);
// Handed out under "regX3D"; does nothing.
void regX3D(char* name, void* pointer);
// Frees every registered device and empties the registry.
void unloadPackageDevice3D();
