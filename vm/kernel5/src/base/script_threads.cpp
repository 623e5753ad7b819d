// Script threads: the "ObjThread" objects, their 16 ms ticker workers, the tick handler that calls
// the script's callback on the VM thread, and the natives startThread and stopThread.
#include "base/script_threads.h"

#include <system_error>

#include "base/base_support.h"
#include "log.h"
#include "machine.h"
#include "objects.h"

int OBJ_THREAD_ZELM = -1;
int OBJ_THREAD_ZELM_CB = -1;

namespace {

std::atomic<uintptr_t> lastSerial{0};

// Drops the n arguments and leaves NIL as the result.
int nilResult(Mmachine* m, int32_t n, int code) {
  m->pp += n - 1;
  return _scErrSet(m, code, __LINE__, __FILE__, "ZELMstartThread", 16, 2, 0);
}

}  // namespace

ZelmThread::ZelmThread() : serial(++lastSerial) {}

ZelmThread::~ZelmThread() {
  {
    std::lock_guard<std::mutex> hold(lock);
    running = false;
  }
  stopped.notify_all();
  if (worker.joinable()) worker.join();
}

void ZelmThread::start() {
  running = true;
  worker = std::thread(&ZelmThread::threadLoop, this);
}

bool ZelmThread::takeTick(uintptr_t tickSerial) {
  if (tickSerial != serial) return false;
  tickPending = false;
  return true;
}

void ZelmThread::threadLoop() {
  // The machine is never touched here: each tick is an event that the VM thread answers.
  std::unique_lock<std::mutex> hold(lock);
  while (running) {
    if (!tickPending.exchange(true)) {
      OBJpostEvent(OBJ_THREAD_ZELM_CB, reinterpret_cast<intptr_t>(this), static_cast<intptr_t>(serial));
    }
    stopped.wait_for(hold, TICK, [this] { return !running; });
  }
}

void ZELMregisterThread() {
  OBJ_THREAD_ZELM = OBJregister(1, 0, destroyZELMthread, "ObjThread");
  OBJ_THREAD_ZELM_CB = OBJgetUserEvent();
  OBJdefEvent(OBJ_THREAD_ZELM_CB, getThreadCb);
}

int getThreadCb(Mmachine* m, intptr_t handle, intptr_t parameter) {
  if (handle == 0 || OBJfindTH(m, OBJ_THREAD_ZELM, handle) < 0) return 0;
  // A live object holds a live thread; the serial tells whether the tick is its own.
  if (!reinterpret_cast<ZelmThread*>(handle)->takeTick(static_cast<uintptr_t>(parameter))) return 0;
  int32_t pp = m->pp;
  if (OBJbeginreflex(m, OBJ_THREAD_ZELM, handle, ZELM_OBJ_THREAD_ZELM_CB) != 0) {
    if (m->pp < pp) m->pp = pp;
    return 0;
  }
  return OBJcallreflex(m, 0);
}

int destroyZELMthread(Mmachine* m, intptr_t, int32_t value) {
  delete static_cast<ZelmThread*>(MMtakePointer(m, value));
  return 0;
}

int ZELMstartThread(Mmachine* m) {
  bool noChannel = MMget(m, 2) == NIL;
  bool noCallback = MMget(m, 1) == NIL;
  if (noChannel) MMechostr(0, "\nstartThread error : channel is nil...\n");
  if (noCallback) MMechostr(0, "\nstartThread error : callback is nil...\n");
  if (noChannel || noCallback) return nilResult(m, 3, 8);

  ZelmThread* thread = new ZelmThread();
  int32_t block = MMstorePointer(m, thread);
  if (block < 0) {
    delete thread;
    nilResult(m, 3, 4);
    return -1;
  }
  // The object is made from the channel and the value block; the callback waits below them.
  int32_t channel = MMget(m, 2);
  MMset(m, 2, MMget(m, 1));
  MMset(m, 1, MMget(m, 0));
  MMset(m, 0, channel);
  if (MMpush(m, PTOO(block))) {
    delete thread;
    nilResult(m, 4, 4);
    return -1;
  }
  intptr_t handle = reinterpret_cast<intptr_t>(thread);
  int k = OBJcreate(m, OBJ_THREAD_ZELM, handle, -1, 0);
  if (k) {
    if (OBJfindTH(m, OBJ_THREAD_ZELM, handle) < 0) delete thread;
    return k;
  }
  // Stack: callback, user value, object; the reflex wants the object below the other two.
  int32_t object = MMget(m, 0);
  MMset(m, 0, MMget(m, 1));
  MMset(m, 1, MMget(m, 2));
  MMset(m, 2, object);
  k = OBJaddreflex(m, OBJ_THREAD_ZELM, ZELM_OBJ_THREAD_ZELM_CB);
  if (k) return k;
  try {
    thread->start();
  } catch (const std::system_error& e) {
    MMechostr(0, "\nstartThread error : %s\n", e.what());
    OBJdelTM(m, OBJ_THREAD_ZELM, MMget(m, 0));
    MMset(m, 0, NIL);
  }
  return 0;
}

int ZELMstopThread(Mmachine* m) { return MBdestroyObject(m, OBJ_THREAD_ZELM, "stopThread", "ZELMstopThread"); }
