// The machine-learning toolkit: the package "MltkEngine" (the classifier type "OBJ_ML_ZELM", its
// natives and its two events) and its loader, LoadMlToolkit, which the plugin entry runs.
#include <cmath>
#include <limits>
#include <memory>

#include "bt_guard.h"
#include "mm_pointer.h"
#include "neural_network.h"
#include "plugin_files.h"
#include "toolkits.h"
#include "value_builders.h"

// Makes NeuralNetwork usable from scripts and carries its results back to them. The natives pull
// their arguments from the VM stack, last one first, resolve the handle block to a live network
// and leave one result. In the other direction the network calls its MlEventPoster, which posts a
// record under the network's serial; the event handlers claim that record, look the serial up and
// run the object's reflex. Reflex slot 0 stands for finished training and slot 1 for a detection,
// in the CB natives and in the handlers alike. LoadMlToolkit must run first, since it fills in the
// type and event ids that the rest uses.
int OBJMLZELM = -1;
int WM_ML_TRAINING_FINISHED = -1;
int WM_ML_DETECTION = -1;

namespace {

// The list walk gives up beyond this many points (a list that loops back on itself).
constexpr size_t MAX_POINTS = 1 << 20;

// Training has nothing to report beyond its end, yet it posts a record so that both events travel
// the same way.
struct MlTrainingRecord {};
struct MlDetectionRecord {
  std::string name;
};

// Posts the classifier's results to the VM thread, naming the classifier by its serial.
class MlEventPoster : public MlListener {
 public:
  void trainingFinished(NeuralNetwork& network) override {
    // The call comes from the training thread, and the network may be destroyed before the VM
    // handles the event. The serial lets beginReflex notice that, where a stored pointer would
    // dangle.
    zelm::postRecord(WM_ML_TRAINING_FINISHED, network.serial(), std::make_unique<MlTrainingRecord>());
  }
  void detected(NeuralNetwork& network, const std::string& name) override {
    zelm::postRecord(WM_ML_DETECTION, network.serial(), std::make_unique<MlDetectionRecord>(MlDetectionRecord{name}));
  }
  // The line goes through "%s" because it may hold exception text, whose percent signs must not be
  // read as a format.
  void log(const std::string& line) override { ww->MMechostr(2, "%s\n", line.c_str()); }
};

// Overwrites the top stack entry, so a native must have pulled all its arguments but one before it
// calls this.
int answer(Mmachine* m, int32_t value) {
  ww->MMset(m, 0, value);
  return 0;
}

// A script-level failure: the script gets NIL and a log line, while the native itself still
// returns 0 to the VM.
int failWith(Mmachine* m, const char* line) {
  ww->MMechostr(16, "%s\n", line);
  return answer(m, NIL);
}

// NaN becomes 0 so that it cannot spread into the training rows or into the distance comparisons
// of bringTo. The tuple [1.0 nil 2.0] is read as (1, 0, 2).
double coordinate(int32_t word) {
  float f = OTOF(word);
  return std::isnan(f) ? 0.0 : static_cast<double>(f);
}

// The [x y z] tuples of a list, in order; NIL elements are passed over. False for a value that is
// no list of tuples.
bool readPoints(Mmachine* m, int32_t list, std::vector<cv::Point3d>& points) {
  for (size_t n = 0; list != NIL; n++) {
    // n counts cells, including those whose element is NIL: 1 << 20 = 1048576 cells pass and one
    // more fails. Points gathered before a failure stay in the vector, which withPoints then
    // discards.
    if (!ISREF(list) || n == MAX_POINTS) return false;
    int32_t cell = OTOP(list);
    // A cell needs two words, the element and the rest of the list; the size is checked before
    // either is fetched.
    if (ww->MMsize(m, cell) < 2) return false;
    int32_t tuple = ww->MMfetch(m, cell, 0);
    if (tuple != NIL) {
      // A tuple longer than three words is accepted and its further words are ignored.
      if (!ISREF(tuple) || ww->MMsize(m, OTOP(tuple)) < 3) return false;
      int32_t block = OTOP(tuple);
      points.emplace_back(coordinate(ww->MMfetch(m, block, 0)), coordinate(ww->MMfetch(m, block, 1)),
                          coordinate(ww->MMfetch(m, block, 2)));
    }
    list = ww->MMfetch(m, cell, 1);
  }
  return true;
}

int CRml(Mmachine* m) {
  return bt::guardNative(m, "_CRml", 4, [&] {
    int32_t threshold = ww->MMpull(m), size = ww->MMpull(m), mode = ww->MMpull(m);
    // The channel and the sample size are required, while a NIL mode or threshold selects a
    // default.
    if (ww->MMget(m, 0) == NIL || size == NIL) return failWith(m, "_CRml : failed -> NIL parameter used during contruction");
    // Checked here because the NeuralNetwork constructor would clamp a bad size silently instead
    // of refusing it.
    if (OTOI(size) < 1 || OTOI(size) > ML_MAX_SAMPLE_SIZE) return failWith(m, "_CRml : sample size out of range");
    // One float step from 0.8 towards 0 gives 0.79999995 as the default.
    float limit = threshold == NIL ? std::nextafter(0.8f, 0.0f) : OTOF(threshold);
    if (std::isnan(limit)) limit = 0;
    // A mode of 1 or more means direction, so 7 does too; NIL, 0 and negative values such as -3
    // mean position.
    MlMode mlMode = mode != NIL && OTOI(mode) >= 1 ? ML_MODE_DIRECTION : ML_MODE_POSITION;
    std::unique_ptr<NeuralNetwork> network;
    try {
      network = std::make_unique<NeuralNetwork>(OTOI(size), limit, mlMode, 0, std::make_unique<MlEventPoster>());
    } catch (const cv::Exception& e) {
      return failWith(m, e.what());
    }
    // On failure nothing was pushed, so the NIL answer still lands on the channel, and the
    // unique_ptr frees the network.
    if (MMpushPointer(m, network.get())) return failWith(m, "_CRML : Memory allocation failed");
    ww->MMechostr(16, "_CRML ...object creation successful\n");
    // The address is the object's handle in the registry; beginReflex must pass the same value to
    // find the object again.
    auto handle = reinterpret_cast<intptr_t>(network.get());
    int k = ww->OBJcreate(m, OBJMLZELM, handle, -1, 0);
    // A classifier the registry never took would be lost; one it took is its object's from now on.
    if (k == 0 || ww->OBJfindTH(m, OBJMLZELM, handle) >= 0) network.release();
    return k;
  });
}

// The network is freed by destroyMlObj, the destructor registered for the type, which also clears
// the block. A second call therefore finds no pointer and answers NIL.
int DSml(Mmachine* m) {
  return bt::guardNative(m, "_DSml", 1, [&] {
    int32_t object = ww->MMget(m, 0);
    if (!zelm::pointerOf(m, object)) return failWith(m, "_DSML : object NIL");
    ww->OBJdelTM(m, OBJMLZELM, object);
    return answer(m, ITOO(0));
  });
}

// The frame of the natives that take the classifier and a point list: NIL for a NIL argument or a
// destroyed classifier, each with its line.
template <typename Use>
int withPoints(Mmachine* m, int32_t object, int32_t list, const char* nilLine, const char* failedLine, Use&& use) {
  // The VM's empty list is NIL, so it ends here and does not reach the network.
  if (object == NIL || list == NIL) return failWith(m, nilLine);
  auto* network = zelm::objectOf<NeuralNetwork>(m, object);
  if (!network) return failWith(m, failedLine);
  std::vector<cv::Point3d> points;
  if (!readPoints(m, list, points)) return failWith(m, failedLine);
  // The network may drop the points without a sign, for example while it trains or when the list
  // is shorter than one sample. The answer 0 means that they were handed over, not that they were
  // stored.
  use(*network, points);
  return answer(m, ITOO(0));
}

int MlAddTrainingData(Mmachine* m) {
  return bt::guardNative(m, "_MlAddTrainingData", 3, [&] {
    // The declarators are evaluated from left to right, which gives the pulls their order; the
    // classifier stays on the stack for the answer to overwrite.
    int32_t name = ww->MMpull(m), list = ww->MMpull(m), object = ww->MMget(m, 0);
    std::string text;
    const char* nilLine = "_MlAddTrainingData : received nil parameter";
    if (name == NIL || !zelm::stringArg(m, name, text)) return failWith(m, nilLine);
    return withPoints(m, object, list, nilLine, "_MlAddTrainingData : failed",
                      [&](NeuralNetwork& network, const std::vector<cv::Point3d>& points) {
                        network.AddTrainingData(points, text);
                      });
  });
}

int MlAddDetectionData(Mmachine* m) {
  return bt::guardNative(m, "_MlAddDetectionData", 2, [&] {
    int32_t list = ww->MMpull(m), object = ww->MMget(m, 0);
    return withPoints(m, object, list, "_MlPredict : failed to fetch neural network", "_MlPredict : failed",
                      [](NeuralNetwork& network, const std::vector<cv::Point3d>& points) {
                        network.AddDetectionData(points);
                      });
  });
}

// Nothing is pulled: the object, the function and the user value stay on the stack for
// OBJaddreflex. The slot must equal the one that getMlTrainingFinishedCb opens.
int CBMlTrainingFinished(Mmachine* m) {
  return bt::guardNative(m, "_CBMlTrainingFinished", 3, [&] {
    ww->MMechostr(16, "_CBMlTrainingFinished training finished\n");
    return ww->OBJaddreflex(m, OBJMLZELM, 0);
  });
}

int CBMlDetect(Mmachine* m) {
  return bt::guardNative(m, "_CBMlDetect", 3, [&] {
    ww->MMechostr(16, "_CBMlDetect training finished\n");
    return ww->OBJaddreflex(m, OBJMLZELM, 1);
  });
}

// The frame of the file natives: the classifier and a file path that the partitions allow.
template <typename Use>
int withFile(Mmachine* m, const char* name, const char* failedLine, bool (*allowed)(const std::string&), Use&& use) {
  return bt::guardNative(m, name, 2, [&] {
    int32_t file = ww->MMpull(m);
    auto* network = zelm::objectOf<NeuralNetwork>(m, ww->MMget(m, 0));
    std::string path;
    if (!network || file == NIL || !zelm::stringArg(m, file, path)) return failWith(m, failedLine);
    // A refused path is logged but answers 0 like an accepted one; NIL is kept for a missing
    // network or an unusable path argument.
    if (allowed(path)) {
      use(*network, path);
    } else {
      ww->MMechostr(16, "%s : path refused\n", name);
    }
    return answer(m, ITOO(0));
  });
}

int MlLoadData(Mmachine* m) {
  return withFile(m, "_MlLoadData", "_MlLoadData : failed", zelm::pathInside,
                  [](NeuralNetwork& network, const std::string& path) { network.Load(path); });
}

int MlSaveData(Mmachine* m) {
  return withFile(m, "_MlSaveData", "_MlSaveData : failed", zelm::pathWritable,
                  [](NeuralNetwork& network, const std::string& path) { network.Save(path); });
}

int MlGetCategories(Mmachine* m) {
  return bt::guardNative(m, "_MlGetCategories", 1, [&] {
    // The sole argument is pulled here, so the result is pushed rather than set.
    auto* network = zelm::objectOf<NeuralNetwork>(m, ww->MMpull(m));
    if (!network) {
      ww->MMechostr(16, "_MlGetCategories : failed\n");
      return ww->MMpush(m, NIL);
    }
    // A copy made under the network's lock, so the mutex is not held while the VM allocates
    // strings.
    std::vector<std::string> names = network->GetCategories();
    return zelm::pushList(m, names.size(), [&](size_t i) { return zelm::pushString(m, names[i]); });
  });
}

int MlTrain(Mmachine* m) {
  return bt::guardNative(m, "_MlTrain", 1, [&] {
    int32_t object = ww->MMget(m, 0);
    if (object == NIL) return answer(m, NIL);
    auto* network = zelm::objectOf<NeuralNetwork>(m, object);
    if (!network) return failWith(m, "_MlTrain : failed");
    // Returns once the thread is started, so the answer 0 comes before the outcome, which arrives
    // as an event. Train also ignores the call, with the same answer, when no category exists.
    network->Train();
    return answer(m, ITOO(0));
  });
}

// The network's destructor joins its threads, so this can block until a running training ends.
// Clearing the block afterwards makes later natives treat the object as destroyed.
int destroyMlObj(Mmachine* m, intptr_t, int32_t block) {
  return bt::guardCall("destroyMlObj", 0, [&] {
    delete zelm::objectOf<NeuralNetwork>(m, block);
    zelm::clearPointer(m, block);
    return 0;
  });
}

// The classifier of a posted record whose reflex `slot` is set, ready to call; null otherwise.
NeuralNetwork* beginReflex(Mmachine* m, intptr_t serial, int slot) {
  auto* network = zelm::LiveObject::find<NeuralNetwork>(static_cast<uint64_t>(serial));
  if (!network || ww->OBJbeginreflex(m, OBJMLZELM, reinterpret_cast<intptr_t>(network), slot)) return nullptr;
  return network;
}

int getMlTrainingFinishedCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  return bt::guardCall("getMlTrainingFinishedCb", 0, [&] {
    // Taken before the lookup, so that the record is claimed even if the network is gone and no
    // reflex runs.
    auto record = zelm::takeRecord<MlTrainingRecord>(posted);
    if (!beginReflex(m, serial, 0)) {
      ww->MMechostr(16, "getMlTrainingFinished ...MlTraining error\n");
      return 0;
    }
    return ww->OBJcallreflex(m, 0);
  });
}

int getMlDetectionCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  return bt::guardCall("getMlDetectionCb", 0, [&] {
    auto record = zelm::takeRecord<MlDetectionRecord>(posted);
    if (!beginReflex(m, serial, 1)) {
      ww->MMechostr(16, "getMlDetectionCb ...MlDetection error\n");
      return 0;
    }
    if (int k = zelm::pushString(m, record->name)) return k;
    // The count must match what was pushed: 1 for the name here, 0 for finished training.
    return ww->OBJcallreflex(m, 1);
  });
}

// The four tables are parallel: entry i of each describes the same native, so a new one needs an
// entry in all four and a higher count. Row 0 is the type ObjMl and has neither function nor type
// string.
constexpr int MLTK_ROWS = 11;
const char* const MltkName[MLTK_ROWS] = {"ObjMl",           "_CRml",         "_DSml",       "_MlAddTrainingData",
                                         "_MlAddDetectionData", "_CBMlTrainingFinished", "_MlLoadData",
                                         "_MlSaveData",     "_MlGetCategories", "_MlTrain",  "_CBMlDetect"};
const intptr_t MltkFunc[MLTK_ROWS] = {
    0,
    NATIVE_FUNCTION(CRml),
    NATIVE_FUNCTION(DSml),
    NATIVE_FUNCTION(MlAddTrainingData),
    NATIVE_FUNCTION(MlAddDetectionData),
    NATIVE_FUNCTION(CBMlTrainingFinished),
    NATIVE_FUNCTION(MlLoadData),
    NATIVE_FUNCTION(MlSaveData),
    NATIVE_FUNCTION(MlGetCategories),
    NATIVE_FUNCTION(MlTrain),
    NATIVE_FUNCTION(CBMlDetect),
};
// Each arity must agree with the count given to guardNative and with the type string: _CRml has 4,
// for [Chn I I F].
const int32_t MltkNArg[MLTK_ROWS] = {static_cast<int32_t>(NATIVE_TYPE), 4, 1, 3, 2, 3, 2, 2, 1, 1, 3};
// In the last type the callback's S is the name that getMlDetectionCb pushes.
const char* const MltkType[MLTK_ROWS] = {
    nullptr,
    "fun [Chn I I F] ObjMl",
    "fun [ObjMl] I",
    "fun [ObjMl [[F F F] r1] S] I",
    "fun [ObjMl [[F F F] r1]] I",
    "fun [ObjMl fun [ObjMl u0] u1 u0] ObjMl",
    "fun [ObjMl P] I",
    "fun [ObjMl W] I",
    "fun [ObjMl] [S r1]",
    "fun [ObjMl] I",
    "fun [ObjMl fun [ObjMl u0 S] u1 u0] ObjMl",
};

}  // namespace

int LoadMlToolkit(Mmachine* m) {
  logToolkitLoading("MlToolkit");
  OBJMLZELM = ww->OBJregister(2, 1, destroyMlObj, "OBJ_ML_ZELM");
  // The object type and both events are set up before PKhardpak publishes the natives, because
  // CRml and MlEventPoster rely on these ids.
  WM_ML_TRAINING_FINISHED = ww->OBJgetUserEvent();
  ww->OBJdefEvent(WM_ML_TRAINING_FINISHED, getMlTrainingFinishedCb);
  WM_ML_DETECTION = ww->OBJgetUserEvent();
  ww->OBJdefEvent(WM_ML_DETECTION, getMlDetectionCb);
  int k = ww->PKhardpak(m, "MltkEngine", MLTK_ROWS, MltkName, MltkFunc, MltkNArg, MltkType);
  ww->MMechostr(16, " > Successfully Loaded\n");
  return k;
}
