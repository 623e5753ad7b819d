// The "sensor" plugin's entry, exit and hooks, the object type of sensor callbacks, the handler of
// their samples and the natives of "SensorsEngine.pkg-1.0".
#include "sensor_plugin.h"

#include <cmath>
#include <memory>
#include <vector>

#include "geodesic.h"
#include "main_thread.h"
#include "sensor_manager.h"
#include "value_builders.h"

// Loading registers the callback object type, the sample event and the natives, then creates the
// manager. Natives read their arguments from the VM stack, where index 0 is the last argument, and
// replace them with one result through answer. The main-loop hook polls the sensors, whose samples
// come back as events to getSensorData, which calls the script's function. A callback object owns
// its registration, so destroySensorObj must work both before and after the manager has been
// killed.
int OBJSENSORZELM = -1;
int SENSOR_DATA_CB = -1;

namespace {

// A bound on the elements of a vibration pattern read: a list made circular by a script ends there.
constexpr size_t MAX_PATTERN = 1 << 16;

SSensorManager* manager() { return SSensorManager::GetInstance(); }

// Leaves `word` as the only result of a native of `arity` arguments (pushed for one of none).
int answer(Mmachine* m, int arity, int32_t word) {
  // With no arguments there is no slot to overwrite, so the result is pushed.
  if (arity == 0) return ww->MMpush(m, word);
  // Leaves the first argument's slot for the result: with arity 4, three words are pulled and the
  // fourth is overwritten.
  for (int i = 1; i < arity; i++) ww->MMpull(m);
  ww->MMset(m, 0, word);
  return 0;
}

// A script float: 0.0 is the word 0 and a NaN is NIL.
int32_t floatWord(double value) {
  float f = static_cast<float>(value);
  if (std::isnan(f)) return NIL;
  // Also catches -0.0 and doubles too small for a float.
  if (f == 0.0f) return 0;
  return FTOO(f);
}

// Pushes a tuple of floats. 0 or the kernel's code.
int pushFloats(Mmachine* m, std::initializer_list<double> values) {
  for (double v : values) {
    if (int k = ww->MMpush(m, floatWord(v))) return k;
  }
  return zelm::pushTuple(m, static_cast<int>(values.size()));
}

// Replaces the arguments by a tuple of floats; NIL and -1 when it cannot be made.
int answerFloats(Mmachine* m, int arity, std::initializer_list<double> values) {
  // Remembered so that floats already pushed when a later step fails can be dropped before the
  // arguments are answered.
  const int32_t entry = ww->MMgetPP(m);
  if (pushFloats(m, values)) {
    ww->MMsetPP(m, entry);
    answer(m, arity, NIL);
    return -1;
  }
  // The tuple on top counts as one more argument. With arity 1, answer pulls the tuple and writes
  // its word over the argument; with arity 0 the tuple's word stays where it is.
  return answer(m, arity + 1, ww->MMget(m, 0));
}

SSensorType typeOf(int32_t word) { return static_cast<SSensorType>(OTOI(word)); }

int IsSensorAvailable(Mmachine* m) {
  int32_t type = ww->MMget(m, 0);
  if (type == NIL) {
    ww->MMechostr(2, "_IsSensorAvailable : No Sensor Type Given\n");
    return answer(m, 1, NIL);
  }
  return answer(m, 1, ITOO(manager()->IsAvailable(typeOf(type)) ? 1 : 0));
}

int IsSensorEnabled(Mmachine* m) {
  int32_t type = ww->MMget(m, 0);
  if (type == NIL) {
    ww->MMechostr(2, "_IsSensorEnabled : No Sensor Type Given\n");
    return answer(m, 1, NIL);
  }
  // A missing sensor gives NIL, which a script can tell from the 0 of a sensor that is present but
  // off.
  if (!manager()->IsAvailable(typeOf(type))) {
    ww->MMechostr(16, "_IsSensorEnabled : invalid sensor\n");
    return answer(m, 1, NIL);
  }
  return answer(m, 1, ITOO(manager()->IsEnabled(typeOf(type)) ? 1 : 0));
}

int SetSensorEnable(Mmachine* m) {
  int32_t type = ww->MMget(m, 1), enable = ww->MMget(m, 0);
  if (type == NIL) {
    ww->MMechostr(2, "_SetSensorEnable : No Sensor Type Given\n");
    return answer(m, 2, NIL);
  }
  if (!manager()->IsAvailable(typeOf(type))) {
    ww->MMechostr(16, "_SetSensorEnable : invalid sensor\n");
    return answer(m, 2, NIL);
  }
  // Only the two numbers cross to the main thread; the machine stays on this one.
  const SSensorType t = typeOf(type);
  // NIL, 0 and negative numbers all switch the sensor off.
  const bool on = enable != NIL && OTOI(enable) >= 1;
  int k = zelm::runOnMainOrHere([t, on] { return manager()->SetSensorEnable(t, on); });
  // Orientation passes the availability test when both its sensors exist, but SetSensorEnable
  // returns -2 for it, which becomes -1 here. The accelerometer and the gyroscope have to be
  // enabled one by one.
  return answer(m, 2, ITOO(k == 1 ? 1 : -1));
}

// The last sample of an available sensor of the argument's type, or null with the native's line
// logged and NIL left.
const SSensor* sampledSensor(Mmachine* m, const char* native) {
  int32_t type = ww->MMget(m, 0);
  if (type == NIL) {
    ww->MMechostr(2, "%s : No Sensor Type Given\n", native);
    return nullptr;
  }
  if (!manager()->IsAvailable(typeOf(type))) {
    ww->MMechostr(16, "%s : sensor not available\n", native);
    return nullptr;
  }
  const SSensor* sensor = manager()->GetSensorByType(typeOf(type));
  // Reached for orientation, which can be available without a sensor object of its own.
  if (!sensor) ww->MMechostr(16, "%s : invalid sensor\n", native);
  return sensor;
}

int GetVectorData(Mmachine* m) {
  const SSensor* sensor = sampledSensor(m, "_GetVectorData");
  if (!sensor) return answer(m, 1, NIL);
  // This is the sample kept by the last poll; nothing is read from the device here. Before the
  // first poll it is the zero vector.
  const Vector3d v = sensor->GetData().vector;
  return answerFloats(m, 1, {v.x, v.y, v.z});
}

int GetFloatData(Mmachine* m) {
  const SSensor* sensor = sampledSensor(m, "_GetFloatData");
  if (!sensor) return answer(m, 1, NIL);
  return answer(m, 1, floatWord(sensor->GetData().reading));
}

int GetDeviceQuaternionOrientation(Mmachine* m) {
  if (!manager()->IsAvailable(SENSOR_TYPE_ORIENTATION)) {
    ww->MMechostr(16, "_GetDeviceQuaternionOrientation : sensor not available\n");
    return answer(m, 1, NIL);
  }
  int32_t ms = ww->MMget(m, 0);
  // Milliseconds become seconds: 20 gives 0.02, and NIL counts as 0.
  Quaternion q = manager()->GetDeviceOrientation((ms == NIL ? 0 : OTOI(ms)) / 1000.0);
  int k = answerFloats(m, 1, {q.x, q.y, q.z, q.w});
  if (k) ww->MMechostr(16, "_GetDeviceQuaternionOrientation : memory allocation error\n");
  return k;
}

int SetDeviceVibration(Mmachine* m) {
  int32_t ms = ww->MMget(m, 0);
  if (ms == NIL) {
    ww->MMechostr(2, "_SetDeviceVibration : Define a time duration\n");
    return answer(m, 1, NIL);
  }
  if (OTOI(ms) < 1) {
    ww->MMechostr(2, "_SetDeviceVibration : Define a correct time duration\n");
    return answer(m, 1, NIL);
  }
  manager()->Vibrate(OTOI(ms));
  return answer(m, 1, ITOO(1));
}

int SetDeviceVibrationPattern(Mmachine* m) {
  int32_t list = ww->MMget(m, 1), repeat = ww->MMget(m, 0);
  if (list == NIL) {
    ww->MMechostr(2, "_SetDeviceVibrationPattern : Define a pattern\n");
    return answer(m, 2, NIL);
  }
  // Each list cell is a pair of element and rest, so the list 500, NIL, -1, 200 gives the pattern
  // 500, 200. The bound counts cells visited, skipped ones included, so a circular list of skipped
  // elements ends as well.
  std::vector<int> pattern;
  // NIL and -1 elements are skipped: there is no duration in them.
  for (size_t n = 0; ISREF(list) && n < MAX_PATTERN; n++) {
    const int32_t cell = zelm::tupleBlock(m, list, 2);
    // A cell that is no pair ends the walk, and the elements gathered so far are still used.
    if (cell < 0) break;
    int32_t element = ww->MMfetch(m, cell, 0);
    if (element != NIL && OTOI(element) != -1) pattern.push_back(OTOI(element));
    list = ww->MMfetch(m, cell, 1);
  }
  manager()->VibratePattern(pattern, repeat != NIL && OTOI(repeat) >= 1);
  return answer(m, 2, ITOO(1));
}

// One body serves the natives without arguments. The operation is virtual, so the call through the
// member pointer reaches the concrete manager's override. These operations return nothing, so the
// answer is always 1.
template <void (SSensorManager::*Operation)()>
int callManager(Mmachine* m) {
  (manager()->*Operation)();
  return answer(m, 0, ITOO(1));
}

int GetDeviceLocation(Mmachine* m) {
  float a = 0, b = 0, c = 0;
  // A manager without a location service returns false, and the script gets NIL instead of a tuple
  // of zeros.
  if (!manager()->GetLocation(a, b, c)) return answer(m, 0, NIL);
  return answerFloats(m, 0, {a, b, c});
}

// A NaN angle counts as 0.
double angleOf(int32_t word) {
  double v = OTOF(word);
  return std::isnan(v) ? 0.0 : v;
}

int GetLocationOffset(Mmachine* m) {
  for (int i = 0; i < 4; i++) {
    if (ww->MMget(m, i) == NIL) return answer(m, 4, NIL);
  }
  // The script passes longitude before latitude for each point, so the first longitude lies
  // deepest, at index 3. geodeticOffsetInv takes latitude first, hence the swapped order in the
  // call below.
  const double lon1 = angleOf(ww->MMget(m, 3)), lat1 = angleOf(ww->MMget(m, 2));
  const double lon2 = angleOf(ww->MMget(m, 1)), lat2 = angleOf(ww->MMget(m, 0));
  double east = 0, north = 0;
  geodeticOffsetInv(lat1, lon1, lat2, lon2, east, north);
  return answerFloats(m, 4, {east, north});
}

int CrSensorCallBack(Mmachine* m) {
  constexpr int ARITY = 4;
  if (ww->MMget(m, 3) == NIL || ww->MMget(m, 1) == NIL) {
    ww->MMechostr(16, "Channel NIL\n");
    return answer(m, ARITY, NIL);
  }
  int32_t type = ww->MMget(m, 2);
  // Null for a NIL type and for a type without a sensor, orientation included. Otherwise the
  // registration is already linked to its sensor before the script object exists.
  SSensorCb* callback = type == NIL ? nullptr : manager()->AddSensorCallBack(typeOf(type));
  if (!callback) {
    ww->MMechostr(16, "Axis sensor failed\n");
    return answer(m, ARITY, NIL);
  }
  const int32_t entry = ww->MMgetPP(m);
  int k = ww->MMpush(m, ww->MMget(m, 3));
  if (!k) k = zelm::pushPointer(m, callback);
  if (!k) k = ww->OBJcreate(m, OBJSENSORZELM, reinterpret_cast<intptr_t>(callback), -1, 0);
  // Until OBJcreate succeeds no object owns the registration, so it must be unlinked and freed
  // here. Resetting the stack drops whatever was pushed before the arguments are answered.
  if (k) {
    manager()->RemoveSensorCallBack(callback);
    ww->MMsetPP(m, entry);
    answer(m, ARITY, NIL);
    return k;
  }
  // The new object lies on top of the arguments: its function is two words below it.
  if ((k = ww->MMpush(m, ww->MMget(m, 2)))) return k;
  // The same index now reads another word: pushing the function moved the rest down by one, so
  // index 2 is the user value.
  if ((k = ww->MMpush(m, ww->MMget(m, 2)))) return k;
  if ((k = ww->OBJaddreflex(m, OBJSENSORZELM, ZELM_SENSOR_DATA_CB))) return k;
  // The object lies above the four arguments, five words in all. Four are pulled and the object's
  // word replaces the channel.
  return answer(m, ARITY + 1, ww->MMget(m, 0));
}

int DsSensorCallBack(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  // NIL is left in place as the result, while a real object is answered with 0.
  if (value == NIL) return 0;
  ww->OBJdelTM(m, OBJSENSORZELM, value);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

constexpr NativeDefinition constant(const char* name, int value) { return {name, NATIVE_CONSTANT, "I", ITOO(value)}; }
NativeDefinition native(const char* name, int arity, const char* type, NativeFunction f) {
  return {name, arity, type, NATIVE_FUNCTION(f)};
}

}  // namespace

// Each arity here must match the one the function passes to answer, which pulls that many words
// less one; a mismatch would leave the VM stack unbalanced.
const NativeDefinition sSensorDef[] = {
    {"ObjSensorCB", NATIVE_TYPE, nullptr, 0},
    constant("SENSOR_TYPE_UNKNOWN", SENSOR_TYPE_UNKNOWN),
    constant("SENSOR_TYPE_ACCELEROMETER", SENSOR_TYPE_ACCELEROMETER),
    constant("SENSOR_TYPE_MAGNETIC_FIELD", SENSOR_TYPE_MAGNETIC_FIELD),
    constant("SENSOR_TYPE_GYROSCOPE", SENSOR_TYPE_GYROSCOPE),
    constant("SENSOR_TYPE_LIGHT", SENSOR_TYPE_LIGHT),
    constant("SENSOR_TYPE_PROXIMITY", SENSOR_TYPE_PROXIMITY),
    constant("SENSOR_TYPE_ORIENTATION", SENSOR_TYPE_ORIENTATION),
    native("_IsSensorAvailable", 1, "fun [I] I", IsSensorAvailable),
    native("_IsSensorEnabled", 1, "fun [I] I", IsSensorEnabled),
    native("_SetSensorEnable", 2, "fun [I I] I", SetSensorEnable),
    native("_GetVectorData", 1, "fun [I] [F F F]", GetVectorData),
    native("_GetFloatData", 1, "fun [I] F", GetFloatData),
    native("_GetDeviceQuaternionOrientation", 1, "fun [I] [F F F F]", GetDeviceQuaternionOrientation),
    native("_SetDeviceVibration", 1, "fun [I] I", SetDeviceVibration),
    native("_SetDeviceVibrationPattern", 2, "fun [[I r1] I] I", SetDeviceVibrationPattern),
    native("_StartDeviceVibration", 0, "fun [] I", callManager<&SSensorManager::StartVibration>),
    native("_StopDeviceVibration", 0, "fun [] I", callManager<&SSensorManager::StopVibration>),
    native("_StartDeviceLocation", 0, "fun [] I", callManager<&SSensorManager::StartLocationService>),
    native("_StopDeviceLocation", 0, "fun [] I", callManager<&SSensorManager::StopLocationService>),
    native("_GetDeviceLocation", 0, "fun [] [F F F]", GetDeviceLocation),
    native("_GetLocationOffset", 4, "fun [F F F F] [F F]", GetLocationOffset),
    native("_CrSensorCallBack", 4, "fun [Chn I fun [ObjSensorCB u0 [F F F] F F] u1 u0] ObjSensorCB", CrSensorCallBack),
    native("_DsSensorCallBack", 1, "fun [ObjSensorCB] I", DsSensorCallBack),
};
const int sSensorDefCount = sizeof sSensorDef / sizeof sSensorDef[0];

int destroySensorObj(Mmachine* m, intptr_t, int32_t value) {
  // A null pointer is harmless on both paths below: RemoveSensorCallBack returns at once and
  // delete ignores it.
  SSensorCb* callback = zelm::objectOf<SSensorCb>(m, value);
  // Once the manager is gone (at unload) the registration only needs freeing.
  if (SSensorManager* existing = SSensorManager::Existing()) {
    existing->RemoveSensorCallBack(callback);
  } else {
    delete callback;
  }
  // The script value may outlive the registration, so its pointer to the freed memory is cleared.
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "Sensor object destroyed.\n");
  return 0;
}

int getSensorData(Mmachine* m, intptr_t serial, intptr_t record) {
  // Ownership is taken first, so the sample is freed on each return path below.
  std::unique_ptr<SSensorData> sample = zelm::takeRecord<SSensorData>(record);
  // The registration may have been destroyed between posting and handling. Its serial is then no
  // longer found, and the sample is dropped without touching freed memory.
  SSensorCb* callback = zelm::LiveObject::find<SSensorCb>(static_cast<uint64_t>(serial));
  if (!callback || ww->OBJbeginreflex(m, OBJSENSORZELM, reinterpret_cast<intptr_t>(callback), ZELM_SENSOR_DATA_CB)) {
    ww->MMechostr(16, "Sensor not found\n");
    return 0;
  }
  if (pushFloats(m, {sample->vector.x, sample->vector.y, sample->vector.z})) {
    ww->MMpush(m, NIL);
    return -1;
  }
  if (int k = ww->MMpush(m, floatWord(sample->reading))) return k;
  if (int k = ww->MMpush(m, floatWord(sample->second))) return k;
  // The three arguments are the vector tuple, the reading and the second, in the order pushed
  // above.
  return ww->OBJcallreflex(m, 3);
}

int ZelmSensorLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Loading Sensor Support\n");
  OBJSENSORZELM = ww->OBJregister(1, 1, destroySensorObj, "OBJSENSORZELM");
  // The event number must be set before sensors are polled, because CallSensorCb posts under it.
  SENSOR_DATA_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(SENSOR_DATA_CB, getSensorData);
  int k = ww->PKhardpak2(m, "SensorsEngine.pkg-1.0", sSensorDefCount, sSensorDef);
  // The manager is made even when registering the natives failed; k still carries that failure to
  // the caller.
  SSensorManager::GetInstance();
  ww->MMechostr(2, " > Successfully Loaded\n\n");
  return k;
}

int ZelmSensorUnloadPlugin() {
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Unloading Sensor Support\n");
  SSensorManager::GetInstance();
  // Registrations are not owned by the sensors and survive this; destroySensorObj frees them later
  // without a manager.
  SSensorManager::Kill();
  ww->MMechostr(2, " > Successfully unloaded\n\n");
  return 0;
}

int ZelmSensorMainLoopPlugin(Mmachine*) {
  // Existing, not GetInstance: a pass after unloading must not build a new manager and reopen the
  // devices.
  if (SSensorManager* existing = SSensorManager::Existing()) existing->Update();
  return 0;
}

int ZelmSensorPauseWindowPlugin(Mmachine*) { return 0; }
int ZelmSensorResumeWindowPlugin(Mmachine*) { return 0; }
