// The math toolkit: the package "math_toolkit.pkg" (the smoother type, its constants and natives) and
// its loader, LoadMathToolkit, which the plugin entry runs first.
#include <cmath>
#include <memory>

#include "bt_guard.h"
#include "math_natives.h"
#include "mm_pointer.h"
#include "smoothers.h"
#include "toolkits.h"
#include "value_builders.h"

// Gives scripts an object type for smoothing numbers, with natives to create, feed, read, clear
// and destroy it. Each native pulls its arguments off the VM stack down to the first one, whose
// slot then carries the result or keeps the object, so that calls can be chained. CRsmoother ties
// an ISmoother to a VM object through a pointer stored in the object's value, and the push, get
// and clear natives fetch it back with objectOf. The smoother belongs to that object, and
// destroySmootherObj deletes it when the object goes.
int ObjSmootherType = -1;

namespace {

const char* const NIL_SMOOTHER = "_CLRsmoother: error ! smoother is NIL !\n";
const char* const NIL_VALUE = "_CLRsmoother: error ! value or smoother is NIL !\n";

// A pushed or given float: NaN counts as 0, and -0 as +0.
float cleanFloat(int32_t word) {
  float f = OTOF(word);
  return std::isnan(f) || f == 0 ? 0.0f : f;
}

// A float result as a value word: NaN gives NIL, either zero gives 0.
int32_t floatWord(float f) {
  if (std::isnan(f)) return NIL;
  return f == 0 ? 0 : FTOO(f);
}

// Replaces the object on top by one float word, or by a tuple of `count`; NIL when the tuple cannot
// be made.
int answerFloats(Mmachine* m, int count, const float (&v)[3]) {
  if (count == 1) {
    ww->MMset(m, 0, floatWord(v[0]));
    return 0;
  }
  // The stack height is noted while the object still holds its slot. When a push or the tuple
  // fails, going back to this height drops the floats pushed so far and brings the slot back, so
  // that NIL can be written over it.
  int32_t entry = ww->MMgetPP(m);
  ww->MMpull(m);
  bool built = true;
  // The floats go on in order, v[0] first, and the loop stops at the first push that fails;
  // pushTuple then folds them into the single result.
  for (int i = 0; i < count && built; i++) built = ww->MMpush(m, floatWord(v[i])) == 0;
  if (built && zelm::pushTuple(m, count) == 0) return 0;
  ww->MMsetPP(m, entry);
  ww->MMset(m, 0, NIL);
  return 0;
}

int CRsmoother(Mmachine* m) {
  return bt::guardNative(m, "_CRsmoother", 5, [&] {
    ww->MMechostr(16, "_CRsmoother\n");
    // Arguments come off in the reverse of the signature's order. The channel stays on the stack,
    // and each error path below writes its NIL into that slot.
    int32_t second = ww->MMpull(m), first = ww->MMpull(m), method = ww->MMpull(m), type = ww->MMpull(m);
    if (type == NIL || method == NIL || first == NIL || second == NIL) {
      ww->MMechostr(16, "_CRsmoother: Some arguments are invalid\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The method is checked here, but the type is left to makeSmoother, which answers null for one
    // it cannot build.
    if (OTOI(method) != SMOOTHER_METHOD_LINEAR && OTOI(method) != SMOOTHER_METHOD_DOUBLEEXP) {
      ww->MMechostr(16,
                    "_CRsmoother: Method is not valid ! Please choose between SMOOTHER_METHOD_DOUBLEEXP and "
                    "SMOOTHER_METHOD_LINEAR\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    std::unique_ptr<ISmoother> smoother(makeSmoother(OTOI(type), OTOI(method), cleanFloat(first), cleanFloat(second)));
    if (!smoother) {
      ww->MMechostr(16,
                    "_CRsmoother: Type is not valid ! Please choose between SMOOTHER_TYPE_FLOAT, SMOOTHER_TYPE_VEC2 "
                    "and SMOOTHER_TYPE_VEC3\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // Until release is called further down, the unique_ptr owns the smoother, so leaving here
    // frees it.
    if (MMpushPointer(m, smoother.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    auto handle = reinterpret_cast<intptr_t>(smoother.get());
    int k = ww->OBJcreate(m, ObjSmootherType, handle, -1, 0);
    // A smoother the registry never took would be lost; one it took is its object's from now on.
    if (k == 0 || ww->OBJfindTH(m, ObjSmootherType, handle) >= 0) smoother.release();
    return k;
  });
}

int CLRsmoother(Mmachine* m) {
  return bt::guardNative(m, "_CLRsmoother", 1, [&] {
    ww->MMechostr(16, "_CLRsmoother\n");
    // The object is read without being pulled, so on success it remains on top as the native's
    // result.
    int32_t object = ww->MMget(m, 0);
    if (object == NIL) {
      ww->MMechostr(16, NIL_SMOOTHER);
      return 0;
    }
    auto* smoother = zelm::objectOf<ISmoother>(m, object);
    if (!smoother) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    smoother->clearValues();
    return 0;
  });
}

int DSsmoother(Mmachine* m) {
  return bt::guardNative(m, "_DSsmoother", 1, [&] {
    ww->MMechostr(16, "_DSsmoother\n");
    int32_t object = ww->MMget(m, 0);
    // An object whose pointer destroySmootherObj has already cleared is answered with NIL, so
    // destroying twice does no harm.
    if (!zelm::pointerOf(m, object)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The deletion goes through the VM's registry, which calls destroySmootherObj; deleting the
    // smoother here as well would free it twice.
    ww->OBJdelTM(m, ObjSmootherType, object);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

const char* const pushNames[] = {"_PUSHsmootherValue1", "_PUSHsmootherValue2", "_PUSHsmootherValue3"};

// _PUSHsmootherValue1 to 3: the object and `count` floats; missing components are 0.
template <int Count>
int PUSHsmootherValue(Mmachine* m) {
  return bt::guardNative(m, pushNames[Count - 1], Count + 1, [&] {
    int32_t words[Count];
    bool nil = false;
    // The last component lies on top, so the words come off from index Count - 1 down to 0. The
    // loop goes on after a NIL, because the object is on top only when all Count words are gone.
    for (int i = Count - 1; i >= 0; i--) {
      words[i] = ww->MMpull(m);
      nil = nil || words[i] == NIL;
    }
    int32_t object = ww->MMget(m, 0);
    if (nil || object == NIL) {
      ww->MMechostr(16, NIL_VALUE);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    auto* smoother = zelm::objectOf<ISmoother>(m, object);
    if (!smoother) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    float v[3] = {0, 0, 0};
    for (int i = 0; i < Count; i++) v[i] = cleanFloat(words[i]);
    pushValue(smoother, v[0], v[1], v[2]);
    return 0;
  });
}

// The first index is the Extrapolated flag as 0 or 1, the second is Count - 1: GETsmootherValue<2,
// true> finds "_GETsmootherExtrapolatedValue2".
const char* const getNames[2][3] = {
    {"_GETsmootherSmoothedValue1", "_GETsmootherSmoothedValue2", "_GETsmootherSmoothedValue3"},
    {"_GETsmootherExtrapolatedValue1", "_GETsmootherExtrapolatedValue2", "_GETsmootherExtrapolatedValue3"}};

// _GETsmootherSmoothedValue1 to 3 and _GETsmootherExtrapolatedValue1 to 3.
template <int Count, bool Extrapolated>
int GETsmootherValue(Mmachine* m) {
  return bt::guardNative(m, getNames[Extrapolated][Count - 1], 1, [&] {
    int32_t object = ww->MMget(m, 0);
    if (object == NIL) {
      ww->MMechostr(16, NIL_SMOOTHER);
      return 0;
    }
    auto* smoother = zelm::objectOf<ISmoother>(m, object);
    if (!smoother) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    float v[3] = {0, 0, 0};
    if (Extrapolated) {
      getExtrapolatedValue(smoother, v[0], v[1], v[2]);
    } else {
      getSmoothedValue(smoother, v[0], v[1], v[2]);
    }
    return answerFloats(m, Count, v);
  });
}

}  // namespace

// The smoother is found through the object's value, not through the handle. The pointer is cleared
// after the delete so that a script still holding the object cannot reach freed memory; deleting
// null is allowed, so an object without a smoother passes too.
int destroySmootherObj(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroySmootherObj", 0, [&] {
    delete zelm::objectOf<ISmoother>(m, value);
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "ObjSmoother destroyed.\n");
    return 0;
  });
}

// In a function row the number is the count of stack arguments and has to agree with both the
// signature and the count given to guardNative: _PUSHsmootherValue3 takes the object and 3 floats,
// which makes 4.
const NativeDefinition mathToolkitRows[] = {
    {"ObjSmoother", NATIVE_TYPE, nullptr, 0},
    {"SMOOTHER_TYPE_UNDEFINED", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_TYPE_UNDEFINED)},
    {"SMOOTHER_TYPE_FLOAT", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_TYPE_FLOAT)},
    {"SMOOTHER_TYPE_VEC2", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_TYPE_VEC2)},
    {"SMOOTHER_TYPE_VEC3", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_TYPE_VEC3)},
    {"SMOOTHER_METHOD_UNDEFINED", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_METHOD_UNDEFINED)},
    {"SMOOTHER_METHOD_LINEAR", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_METHOD_LINEAR)},
    {"SMOOTHER_METHOD_DOUBLEEXP", NATIVE_CONSTANT, "I", ITOO(SMOOTHER_METHOD_DOUBLEEXP)},
    {"_CRsmoother", 5, "fun [Chn I I F F] ObjSmoother", NATIVE_FUNCTION(CRsmoother)},
    {"_CLRsmoother", 1, "fun [ObjSmoother] ObjSmoother", NATIVE_FUNCTION(CLRsmoother)},
    {"_DSsmoother", 1, "fun [ObjSmoother] I", NATIVE_FUNCTION(DSsmoother)},
    {"_PUSHsmootherValue1", 2, "fun [ObjSmoother F] ObjSmoother", NATIVE_FUNCTION(PUSHsmootherValue<1>)},
    {"_PUSHsmootherValue2", 3, "fun [ObjSmoother F F] ObjSmoother", NATIVE_FUNCTION(PUSHsmootherValue<2>)},
    {"_PUSHsmootherValue3", 4, "fun [ObjSmoother F F F] ObjSmoother", NATIVE_FUNCTION(PUSHsmootherValue<3>)},
    {"_GETsmootherSmoothedValue1", 1, "fun [ObjSmoother] F", NATIVE_FUNCTION(GETsmootherValue<1, false>)},
    {"_GETsmootherSmoothedValue2", 1, "fun [ObjSmoother] [F F]", NATIVE_FUNCTION(GETsmootherValue<2, false>)},
    {"_GETsmootherSmoothedValue3", 1, "fun [ObjSmoother] [F F F]", NATIVE_FUNCTION(GETsmootherValue<3, false>)},
    {"_GETsmootherExtrapolatedValue1", 1, "fun [ObjSmoother] F", NATIVE_FUNCTION(GETsmootherValue<1, true>)},
    {"_GETsmootherExtrapolatedValue2", 1, "fun [ObjSmoother] [F F]", NATIVE_FUNCTION(GETsmootherValue<2, true>)},
    {"_GETsmootherExtrapolatedValue3", 1, "fun [ObjSmoother] [F F F]", NATIVE_FUNCTION(GETsmootherValue<3, true>)},
};
const size_t mathToolkitRowCount = sizeof mathToolkitRows / sizeof mathToolkitRows[0];

int LoadMathToolkit(Mmachine* m) {
  logToolkitLoading("MathToolkit");
  // The type is registered before the package is loaded, so the natives do not become available
  // while ObjSmootherType is still -1.
  ObjSmootherType = ww->OBJregister(0, 0, destroySmootherObj, "OBJSMOOTHERZELM");
  int k = ww->PKhardpak2(m, "math_toolkit.pkg", static_cast<int32_t>(mathToolkitRowCount), mathToolkitRows);
  logToolkitLoaded();
  return k;
}
