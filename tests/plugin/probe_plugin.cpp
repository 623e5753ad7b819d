// The probe plugin (see probe_plugin.h): "_CRprobe" makes an object, "_CBprobe" sets its callback,
// "_POSTprobe" has a worker thread post a record for it, "_DSprobe" destroys it and "_THROWprobe"
// throws inside a guarded native.
#include "probe_plugin.h"

#include <memory>
#include <stdexcept>
#include <thread>

#include "guards.h"
#include "plugin_kernel.h"
#include "posted_records.h"

// Registers an object type, an event and a few natives that take a probe through its whole life. A
// posted record carries the probe's serial and not its address: a worker thread posts it, and the
// event handler looks the serial up and runs the callback only if that probe still lives. The two
// atomic counters expose how many records exist and how many callbacks were started. The load
// entry must run first, since the natives use the type and event it registers.
std::atomic<int> probeRecordsAlive{0};
std::atomic<int> probeCallbacksRun{0};

namespace {

int probeType = -1;
int probeEvent = -1;

class Probe : public zelm::LiveObject {};

// Built on the worker thread and destroyed where the event is handled, hence the atomic count.
struct ProbeRecord {
  explicit ProbeRecord(int v) : value(v) { probeRecordsAlive++; }
  ~ProbeRecord() { probeRecordsAlive--; }
  int value;
};

// Clearing the pointer in the VM value after the delete is what lets DSprobe recognise a probe
// that is already gone.
int destroyProbe(Mmachine* m, intptr_t handle, int32_t value) {
  delete reinterpret_cast<Probe*>(handle);
  zelm::clearPointer(m, value);
  return 0;
}

int handleProbeRecord(Mmachine* m, intptr_t serial, intptr_t posted) {
  // Taken into a local owner before anything else, so each return below frees the record.
  auto record = zelm::takeRecord<ProbeRecord>(posted);
  // The probe may have been destroyed since the post; its serial is then not found and the record
  // is dropped without an error.
  Probe* probe = zelm::LiveObject::find<Probe>(static_cast<uint64_t>(serial));
  if (!probe || ww->OBJbeginreflex(m, probeType, reinterpret_cast<intptr_t>(probe), 0)) return 0;
  if (ww->MMpush(m, ITOO(record->value))) return -1;
  probeCallbacksRun++;
  return ww->OBJcallreflex(m, 1);
}

int CRprobe(Mmachine* m) {
  auto probe = std::make_unique<Probe>();
  if (int k = zelm::pushPointer(m, probe.get())) return k;
  int k = ww->OBJcreate(m, probeType, reinterpret_cast<intptr_t>(probe.get()), 0, 0);
  // The local pointer owns the probe until the object exists, so a failure of either call above
  // frees it.
  if (k == 0) probe.release();
  return k;
}

int CBprobe(Mmachine* m) { return ww->OBJaddreflex(m, probeType, 0); }

int POSTprobe(Mmachine* m) {
  // The integer was pushed last and is pulled first; the probe stays in slot 0, where the result
  // replaces it.
  int32_t value = ww->MMpull(m);
  Probe* probe = zelm::objectOf<Probe>(m, ww->MMget(m, 0));
  // Integers have a clear low bit, so an odd value such as nil is refused before OTOI would read
  // it as a number.
  if (!probe || (value & 1)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  uint64_t serial = probe->serial();
  // The thread holds only copies of the serial and the value, never the probe. Joining it means
  // the post has been made when the native returns.
  std::thread([serial, value] { zelm::postRecord(probeEvent, serial, std::make_unique<ProbeRecord>(OTOI(value))); }).join();
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int DSprobe(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  // A second destroy finds the cleared pointer and answers nil.
  if (!zelm::pointerOf(m, value)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // The value stays in slot 0 during the call, as the destroy function still writes to it, and is
  // overwritten only afterwards.
  ww->OBJdelTM(m, probeType, value);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int THROWprobe(Mmachine* m) {
  return zelm::runGuarded(m, "_THROWprobe", 1, [&]() -> int { throw std::out_of_range("index 7 of 3"); });
}

// The number is the count of arguments in the signature: _CBprobe takes a probe, a function and a
// user value, so 3.
const NativeDefinition probeRows[] = {
    {"ObjProbe", NATIVE_TYPE, nullptr, 0},
    {"_CRprobe", 1, "fun [Chn] ObjProbe", NATIVE_FUNCTION(CRprobe)},
    {"_CBprobe", 3, "fun [ObjProbe fun [ObjProbe u0 I] u1 u0] ObjProbe", NATIVE_FUNCTION(CBprobe)},
    {"_POSTprobe", 2, "fun [ObjProbe I] I", NATIVE_FUNCTION(POSTprobe)},
    {"_DSprobe", 1, "fun [ObjProbe] I", NATIVE_FUNCTION(DSprobe)},
    {"_THROWprobe", 1, "fun [I] I", NATIVE_FUNCTION(THROWprobe)},
};

}  // namespace

int ZelmSecurityLoadPlugin(Mmachine* m, CBmachine* table) {
  // Comes first, because each call below goes through ww.
  zelm::keepKernel(m, table);
  ww->MMechostr(16, " > Loading the probe plugin\n");
  // The type and event are registered before the package that makes the natives using them
  // available to scripts.
  probeType = ww->OBJregister(1, 0, destroyProbe, "ObjProbe");
  probeEvent = ww->OBJgetUserEvent();
  ww->OBJdefEvent(probeEvent, handleProbeRecord);
  return ww->PKhardpak2(m, "probe.pkg", sizeof probeRows / sizeof probeRows[0], probeRows);
}

int ZelmSecurityUnloadPlugin() {
  ww->MMechostr(16, " > Unloading the probe plugin\n");
  return 0;
}
