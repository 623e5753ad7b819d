// Child processes ("ObjSysCommand"): one shell command line run through "/bin/sh" "-c", whose
// output and error lines reach the script's callbacks on the VM thread, one object event per line.
// The base package's table calls the natives; its loader registers the type and the events.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "natives.h"

struct Mmachine;

// Object type and events; -1 until ZELMregisterSysCommand has run.
extern int OBJ_SYSCOMMAND_ZELM;
extern int OBJ_SYSCOMMAND_ZELM_CB;
extern int OBJ_SYSCOMMAND_ZELM_ERROR_CB;
extern int OBJ_SYSCOMMAND_ZELM_DESTROY_CB;
constexpr int ZELM_OBJ_SYSCOMMAND_ZELM_CB = 0;        // reflex slot of the output callback
constexpr int ZELM_OBJ_SYSCOMMAND_ZELM_ERROR_CB = 1;  // reflex slot of the error callback

class ZelmSysCommand {
 public:
  // Lines posted and not yet taken by the VM thread; beyond this the worker stops reading, so a
  // busy VM thread holds the child back through its pipes instead of queueing without bound.
  static constexpr int MAX_LINES_IN_FLIGHT = 1024;
  // How long a terminated child has to end before it is killed.
  static constexpr int TERMINATE_GRACE_MS = 1000;

  explicit ZelmSysCommand(std::string commandLine);
  ZelmSysCommand(const ZelmSysCommand&) = delete;
  ZelmSysCommand& operator=(const ZelmSysCommand&) = delete;

  // Starts the worker that runs the command; throws std::system_error when no thread can be made.
  void start();
  // VM thread, on the object's deletion: the worker terminates and reaps a child still running and
  // then frees the command; nothing here waits for the child.
  void release();
  // VM thread: true when an event that carried `serial` is this command's own (and not that of an
  // earlier command that lived at the same address).
  bool ownsEvent(uintptr_t eventSerial) const { return eventSerial == serial; }
  // VM thread: a line event was taken; the worker may read on.
  void lineTaken();
  uintptr_t getSerial() const { return serial; }

  // Workers still running, released or not.
  static int LiveWorkers();

 private:
  struct Child;
  ~ZelmSysCommand();
  void threadLoop();
  void readOutput(Child& child);
  void endChild(Child& child);
  bool awaitExit(Child& child, int timeoutMs, bool watchStop);
  void postLine(int event, std::string text);
  void wake();
  void drainWake();
  void finish();

  const uintptr_t serial;
  const std::string commandLine;
  std::atomic<bool> stopRequested{false};
  std::atomic<int> linesInFlight{0};
  int wakeFd;  // an event counter that stop requests and returned credits write to
  std::mutex lock;
  bool finished = false;  // under lock: the worker has nothing left to do
  bool released = false;  // under lock: the object is gone and the worker frees the command
  std::thread worker;
};

// Registers "ObjSysCommand" (three reflexes) and binds its three events.
void ZELMregisterSysCommand();
int getSysCommandCb(Mmachine* m, intptr_t handle, intptr_t parameter);
int getSysCommandErrorCb(Mmachine* m, intptr_t handle, intptr_t parameter);
int getSysCommandDestroyCb(Mmachine* m, intptr_t handle, intptr_t parameter);
int destroyZELMsysCommand(Mmachine* m, intptr_t handle, int32_t value);

int ZELMcallSysCommand(Mmachine* m);
int ZELMkillSysCommand(Mmachine* m);
