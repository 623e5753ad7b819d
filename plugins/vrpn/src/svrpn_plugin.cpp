// The VRPN plugin's entry points, natives, destroy callback and report event handlers (see
// svrpn_plugin.h). Everything here runs on the VM thread; the polling thread only posts.
#include "svrpn_plugin.h"

#include <cmath>
#include <memory>
#include <string>

#include "guards.h"
#include "svrpn_thread.h"
#include "value_builders.h"

// Links the script natives to SVrpn devices and turns posted reports back into script callbacks.
// LoadVRPN registers the object type, the package and an event for each of seven report kinds.
// _CRvrpnDevice gets its device from sVrpnThread, and the installers switch a kind on or off and
// add its reflex. A report comes back as an event with a serial and a record: deliver finds the
// device, a pusher puts the arguments on the VM stack and the reflex is called. The ids are -1
// until LoadVRPN sets them, which has to happen before a device can post.
int OBJ_VRPN_ZELM = -1;
int VRPN_ANALOG_CB = -1;
int VRPN_BTN_CB = -1;
int VRPN_BTN_STATE_CB = -1;
int VRPN_TEXT_CB = -1;
int VRPN_TRACKER_CB = -1;
int VRPN_TRACKER_VEL_CB = -1;
int VRPN_TRACKER_ACC_CB = -1;

namespace {

// The kit's log lines go to the program's log at level 16.
void logFromKit(const char* line) { ww->MMechostr(16, "%s", line); }

// A float as a value word: NaN is NIL, both zeros are 0.
int32_t floatWord(float f) {
  if (std::isnan(f)) return NIL;
  if (f == 0) return 0;
  return FTOO(f);
}

// Pushes the values in order and then gathers that many into one tuple, so three floats leave a
// single value on the stack. A nonzero answer means failure.
int pushFloats(Mmachine* m, const std::vector<float>& values) {
  for (float f : values) {
    if (ww->MMpush(m, floatWord(f))) return -1;
  }
  return zelm::pushTuple(m, static_cast<int>(values.size()));
}

// A report without channels has no cells to push and reaches the script as nil.
int pushFloatList(Mmachine* m, const std::vector<float>& values) {
  return zelm::pushList(m, values.size(), [&](size_t i) { return ww->MMpush(m, floatWord(values[i])); });
}

// Each pusher pushes a report's arguments and answers how many (or -1 when memory ran out).
int pushAnalog(Mmachine* m, const VrpnReport& r) { return pushFloatList(m, r.analog) ? -1 : 1; }

int pushButtons(Mmachine* m, const VrpnReport& r) {
  return zelm::pushList(m, r.buttons.size(), [&](size_t i) { return ww->MMpush(m, ITOO(r.buttons[i])); }) ? -1 : 1;
}

int pushButtonState(Mmachine* m, const VrpnReport& r) {
  // The chain stops at the first push that fails and is evaluated before the conditional, so 2 is
  // answered only when both values are on the stack.
  return ww->MMpush(m, ITOO(r.first)) || ww->MMpush(m, ITOO(r.second)) ? -1 : 2;
}

int pushMotion(Mmachine* m, const VrpnReport& r) {
  // Three arguments, not eight: the sensor, one tuple of 3 and one tuple of 4, as the callback
  // type I [F F F] [F F F F] says.
  return ww->MMpush(m, ITOO(r.first)) || pushFloats(m, r.vector) || pushFloats(m, r.quaternion) ? -1 : 3;
}

int pushText(Mmachine* m, const VrpnReport& r) { return ww->Mpushstrbloc(m, r.text.c_str()) ? -1 : 1; }

// The common road of every report: the device's reflex of the slot, called with the arguments.
int deliver(Mmachine* m, intptr_t serial, intptr_t posted, int slot, int (*push)(Mmachine*, const VrpnReport&)) {
  // Taken before the early return below, so the record of a device that is gone is collected too.
  auto report = zelm::takeRecord<VrpnReport>(posted);
  SVrpn* device = zelm::LiveObject::find<SVrpn>(static_cast<uint64_t>(serial));
  // The device is tested first, so no reflex is begun on null. A report that was queued before its
  // device was destroyed ends here with a log line and 0, not with an error for the VM.
  if (!device || ww->OBJbeginreflex(m, OBJ_VRPN_ZELM, reinterpret_cast<intptr_t>(device), slot) != 0) {
    ww->MMechostr(16, "ObjVRPN callback not found\n");
    return 0;
  }
  int count = push(m, *report);
  if (count < 0) return -1;
  return ww->OBJcallreflex(m, count);
}

int getVRPNAnalogCb(Mmachine* m, intptr_t s, intptr_t r) { return deliver(m, s, r, ZELM_VRPN_ANALOG_CB, pushAnalog); }
int getVRPNBtnCb(Mmachine* m, intptr_t s, intptr_t r) { return deliver(m, s, r, ZELM_VRPN_BTN_CB, pushButtons); }
int getVRPNBtnStateCb(Mmachine* m, intptr_t s, intptr_t r) {
  return deliver(m, s, r, ZELM_VRPN_BTN_STATE_CB, pushButtonState);
}
int getVRPNTextCb(Mmachine* m, intptr_t s, intptr_t r) { return deliver(m, s, r, ZELM_VRPN_TEXT_CB, pushText); }
int getVRPNTrackerCb(Mmachine* m, intptr_t s, intptr_t r) { return deliver(m, s, r, ZELM_VRPN_TRACKER_CB, pushMotion); }
int getVRPNTrackerVelocityCb(Mmachine* m, intptr_t s, intptr_t r) {
  return deliver(m, s, r, ZELM_VRPN_TRACKER_VEL_CB, pushMotion);
}
int getVRPNTrackerAccelCb(Mmachine* m, intptr_t s, intptr_t r) {
  return deliver(m, s, r, ZELM_VRPN_TRACKER_ACC_CB, pushMotion);
}

int CRvrpnDevice(Mmachine* m) {
  return zelm::runGuarded(m, "_CRvrpnDevice", 3, [&]() -> int {
    // Arguments come off in reverse: the name, then the host. The channel stays at stack position
    // 0, where the refusals below overwrite it with NIL as the result.
    int32_t nameValue = ww->MMpull(m);
    int32_t hostValue = ww->MMpull(m);
    std::string name;
    std::string host = "localhost";
    if (ww->MMget(m, 0) == NIL || !zelm::stringArg(m, nameValue, name)) {
      ww->MMechostr(16, "Channel NIL\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // A nil host leaves localhost in place, so nil with Tracker0 is polled as Tracker0@localhost.
    if (hostValue != NIL) zelm::stringArg(m, hostValue, host);
    SVrpn* device = sVrpnThread::GetInstance()->AddDevice(host, name);
    if (!device) {
      ww->MMechostr(16, "vrpnObj failed\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (zelm::pushPointer(m, device)) {
      // No script value refers to the device yet, so no destroy callback would ever remove it.
      // RemoveDevice deletes it and ends the polling thread if it was the only one.
      sVrpnThread::GetInstance()->RemoveDevice(device);
      ww->MMset(m, 0, NIL);
      return -1;
    }
    return ww->OBJcreate(m, OBJ_VRPN_ZELM, reinterpret_cast<intptr_t>(device), -1, 0);
  });
}

int DSvrpnDevice(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  // A nil device is left on the stack as the answer; a device is replaced by 0 below, also when it
  // was destroyed before.
  if (value == NIL) return 0;
  if (int k = ww->OBJdelTM(m, OBJ_VRPN_ZELM, value)) return k;
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

// The callback installers: one row per kind of report.
struct Installer {
  const char* log;
  void (SVrpn::*enable)(bool);
  int slot;
};

// The row is a template argument, so each kind gets a plain function of its own that fits the
// native table. Such a reference needs an object with static storage, which the constants below
// have.
template <const Installer& row>
int install(Mmachine* m) {
  SVrpn* device = zelm::objectOf<SVrpn>(m, ww->MMget(m, 2));
  // On the stack, 2 is the device, 1 the callback and 0 the user value. A nil callback switches
  // the kind off. Reports are delivered as events on this same thread, so none can come between
  // the switch and the reflex added below. A destroyed device gives null and only the switch is
  // skipped.
  if (device) (device->*row.enable)(ww->MMget(m, 1) != NIL);
  ww->MMechostr(16, "%s", row.log);
  return ww->OBJaddreflex(m, OBJ_VRPN_ZELM, row.slot);
}

// The slot of a row has to be the one that the kind's event handler passes to deliver, or its
// reports would look for their callback in another slot.
constexpr Installer ANALOG = {"_CBvrpnAnalogData ...adding reflex\n", &SVrpn::EnableAnalogData, ZELM_VRPN_ANALOG_CB};
constexpr Installer BUTTONS = {"_CBvrpnButtonData ...adding reflex\n", &SVrpn::EnableButtonData, ZELM_VRPN_BTN_CB};
constexpr Installer BUTTON_STATE = {"_CBvrpnButtonState ...adding reflex\n", &SVrpn::EnableButtonStateData,
                                    ZELM_VRPN_BTN_STATE_CB};
constexpr Installer TRACKER = {"_CBvrpnTrackerData ...adding reflex\n", &SVrpn::EnableTrackerData,
                               ZELM_VRPN_TRACKER_CB};
constexpr Installer VELOCITY = {"_CBvrpnTrackerVelocityData ...adding reflex\n", &SVrpn::EnableTrackerVelData,
                                ZELM_VRPN_TRACKER_VEL_CB};
constexpr Installer ACCELERATION = {"_CBvrpnTrackerAccelData ...adding reflex\n", &SVrpn::EnableTrackerAccelData,
                                    ZELM_VRPN_TRACKER_ACC_CB};
constexpr Installer TEXT = {"_CBvrpnTextData ...adding reflex\n", &SVrpn::EnableTextData, ZELM_VRPN_TEXT_CB};

// A device's destroy callback removes it; the last device takes the polling thread with it.
int destroyVRPNObj(Mmachine* m, intptr_t, int32_t value) {
  if (SVrpn* device = zelm::objectOf<SVrpn>(m, value)) sVrpnThread::GetInstance()->RemoveDevice(device);
  // RemoveDevice has deleted the device, so the pointer in the script value is cleared; a later
  // native given the same value then finds no object.
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "ObjVRPN destroyed.\n");
  return 0;
}

}  // namespace

// The pieces join as string literals: "I I" gives fun [ObjVRPN fun [ObjVRPN u0 I I] u1 u0]
// ObjVRPN. The arguments named here must agree in number and order with what the kind's pusher
// pushes.
#define CALLBACK_TYPE(args) "fun [ObjVRPN fun [ObjVRPN u0 " args "] u1 u0] ObjVRPN"
// VRPN_NATIVES has to follow the rows: one row too many does not compile, while one too few leaves
// a zeroed row at the end.
const NativeDefinition svrpnDef[VRPN_NATIVES] = {
    {"ObjVRPN", NATIVE_TYPE, nullptr, 0},
    {"_CRvrpnDevice", 3, "fun [Chn S S] ObjVRPN", NATIVE_FUNCTION(CRvrpnDevice)},
    {"_DSvrpnDevice", 1, "fun [ObjVRPN] I", NATIVE_FUNCTION(DSvrpnDevice)},
    {"_CBvrpnAnalogData", 3, CALLBACK_TYPE("[F r1]"), NATIVE_FUNCTION(install<ANALOG>)},
    {"_CBvrpnButtonData", 3, CALLBACK_TYPE("[I r1]"), NATIVE_FUNCTION(install<BUTTONS>)},
    {"_CBvrpnButtonState", 3, CALLBACK_TYPE("I I"), NATIVE_FUNCTION(install<BUTTON_STATE>)},
    {"_CBvrpnTrackerData", 3, CALLBACK_TYPE("I [F F F] [F F F F]"), NATIVE_FUNCTION(install<TRACKER>)},
    {"_CBvrpnTrackerVelocityData", 3, CALLBACK_TYPE("I [F F F] [F F F F]"), NATIVE_FUNCTION(install<VELOCITY>)},
    {"_CBvrpnTrackerAccelData", 3, CALLBACK_TYPE("I [F F F] [F F F F]"), NATIVE_FUNCTION(install<ACCELERATION>)},
    {"_CBvrpnTextData", 3, CALLBACK_TYPE("S"), NATIVE_FUNCTION(install<TEXT>)},
};
#undef CALLBACK_TYPE

int LoadVRPN(Mmachine* m) {
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Loading VRPN Support\n");
  vrpn_SetLogFunction(logFromKit);
  OBJ_VRPN_ZELM = ww->OBJregister(ZELM_VRPN_NB_CB, 1, destroyVRPNObj, "OBJ_VRPN_ZELM");
  int k = ww->PKhardpak2(m, "mVRPN.pkg-1.0", VRPN_NATIVES, svrpnDef);
  const struct {
    int* event;
    ObjEventGetter handler;
  } events[] = {
      {&VRPN_ANALOG_CB, getVRPNAnalogCb},     {&VRPN_BTN_CB, getVRPNBtnCb},
      {&VRPN_BTN_STATE_CB, getVRPNBtnStateCb}, {&VRPN_TEXT_CB, getVRPNTextCb},
      {&VRPN_TRACKER_CB, getVRPNTrackerCb},   {&VRPN_TRACKER_VEL_CB, getVRPNTrackerVelocityCb},
      {&VRPN_TRACKER_ACC_CB, getVRPNTrackerAccelCb},
  };
  // Each event number is stored before any script can make a device, so the polling thread does
  // not post with -1.
  for (const auto& e : events) {
    *e.event = ww->OBJgetUserEvent();
    ww->OBJdefEvent(*e.event, e.handler);
  }
  ww->MMechostr(16, " > Successfully Loaded\n\n");
  return k;
}

int CloseVRPN() { return ZelmSvrpnUnloadPlugin(); }

int ZelmSvrpnLoadPlugin(Mmachine* m, CBmachine* table) {
  // Comes first because LoadVRPN calls the kernel through ww from its first line.
  zelm::keepKernel(m, table);
  return LoadVRPN(m);
}

int ZelmSvrpnUnloadPlugin() {
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Unloading VRPN Support\n");
  ww->MMechostr(16, " > Successfully unloaded\n\n");
  return 0;
}
