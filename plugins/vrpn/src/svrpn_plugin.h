// The VRPN plugin "svrpn": VRPN devices for scripts through the package "mVRPN.pkg-1.0". Its
// entry points are called by the kernel's plugin loader; the numbers below are taken at load.
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

// The object type "OBJ_VRPN_ZELM" and its reflex slots.
extern int OBJ_VRPN_ZELM;
constexpr int ZELM_VRPN_ANALOG_CB = 0;
constexpr int ZELM_VRPN_BTN_CB = 1;
constexpr int ZELM_VRPN_BTN_STATE_CB = 2;
constexpr int ZELM_VRPN_TRACKER_CB = 3;
constexpr int ZELM_VRPN_TRACKER_VEL_CB = 4;
constexpr int ZELM_VRPN_TRACKER_ACC_CB = 5;
constexpr int ZELM_VRPN_DIAL_CB = 6;
constexpr int ZELM_VRPN_TEXT_CB = 7;
constexpr int ZELM_VRPN_NB_CB = 8;

// The events of reports: (device serial, VrpnReport record).
extern int VRPN_ANALOG_CB;
extern int VRPN_BTN_CB;
extern int VRPN_BTN_STATE_CB;
extern int VRPN_TEXT_CB;
extern int VRPN_TRACKER_CB;
extern int VRPN_TRACKER_VEL_CB;
extern int VRPN_TRACKER_ACC_CB;

// The package's rows, in order.
constexpr int VRPN_NATIVES = 10;
extern const NativeDefinition svrpnDef[VRPN_NATIVES];

int LoadVRPN(Mmachine* m);
int CloseVRPN();
int ZelmSvrpnLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmSvrpnUnloadPlugin();
