// The main-thread calls over the kernel's "callMainThread" extra (see main_thread.h). The machine
// argument of that call carries the work itself, so no slot is shared between callers.
#include "main_thread.h"

#include "plugin_kernel.h"

namespace zelm {

namespace {

using CallMainThread = int (*)(int (*)(Mmachine*), Mmachine*);
using IsMainThread = int (*)();

struct Carried {
  const std::function<int()>* work;
  bool ran = false;
};

int runCarried(Mmachine* carried) {
  Carried* c = reinterpret_cast<Carried*>(carried);
  c->ran = true;
  return (*c->work)();
}

int callOnMain(Carried& carried) {
  static const auto call = reinterpret_cast<CallMainThread>(ww->SCgetExtra("callMainThread"));
  return call(runCarried, reinterpret_cast<Mmachine*>(&carried));
}

}  // namespace

int runOnMain(const std::function<int()>& work) {
  Carried carried{&work};
  return callOnMain(carried);
}

int runOnMainOrHere(const std::function<int()>& work) {
  Carried carried{&work};
  int k = callOnMain(carried);
  return carried.ran ? k : work();
}

bool checkMainThread(const char* what) {
  static const auto isMain = reinterpret_cast<IsMainThread>(ww->SCgetExtra("isMainThread"));
  if (isMain()) return true;
  ww->MMechostr(16, "SDL call off the main thread: %s\n", what);
  return false;
}

}  // namespace zelm
