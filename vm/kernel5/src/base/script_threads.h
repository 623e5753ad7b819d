// Script threads ("ObjThread"): a worker that paces a script callback every 16 ms by posting an
// object event; the callback itself runs on the VM thread. The base package's table calls the natives.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "natives.h"

struct Mmachine;

// Object type and event; -1 until ZELMregisterThread has run.
extern int OBJ_THREAD_ZELM;
extern int OBJ_THREAD_ZELM_CB;
constexpr int ZELM_OBJ_THREAD_ZELM_CB = 0;  // reflex slot of the callback

class ZelmThread {
 public:
  static constexpr std::chrono::milliseconds TICK{16};

  ZelmThread();
  // Stops the worker and joins it: it ends within one tick.
  ~ZelmThread();
  ZelmThread(const ZelmThread&) = delete;
  ZelmThread& operator=(const ZelmThread&) = delete;

  // Starts the worker; throws std::system_error when no thread can be made.
  void start();
  // VM thread, for a tick event that carried `serial`: true when it is this thread's (and not an
  // earlier thread's that lived at the same address), which lets the worker post the next tick.
  bool takeTick(uintptr_t serial);

 private:
  void threadLoop();

  const uintptr_t serial;
  std::atomic<bool> running{false};
  // Set by the worker when it posts, cleared by the VM thread when it takes the tick: a busy VM
  // thread finds at most one tick per thread waiting for it.
  std::atomic<bool> tickPending{false};
  std::mutex lock;
  std::condition_variable stopped;
  std::thread worker;
};

// Registers "ObjThread" (one reflex) and binds its event to getThreadCb.
void ZELMregisterThread();
int getThreadCb(Mmachine* m, intptr_t handle, intptr_t parameter);
int destroyZELMthread(Mmachine* m, intptr_t handle, int32_t value);

int ZELMstartThread(Mmachine* m);
int ZELMstopThread(Mmachine* m);
