// The service's threads and loops: construction and destruction, the VM thread's paced cycle, the
// main thread's queue and the locked window operations.
#include "service.h"

#include <SDL.h>

#include <boost/asio/post.hpp>
#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <system_error>

#include "log.h"
#include "machine.h"
#include "record_sizes.h"
#include "service_hooks.h"
#include "timers.h"

namespace {

std::atomic<ZelmService*> instance{nullptr};
std::mutex instanceMutex;

constexpr int64_t NS_PER_SECOND = 1000000000;

int64_t monotonicNow() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * NS_PER_SECOND + t.tv_nsec;
}

// The main thread's copy of an SDL event; drop events also carry a text that SDL allocated.
void releaseWindowEvent(void* event) {
  SDL_Event* e = static_cast<SDL_Event*>(event);
  if (!e) return;
  if (e->type == SDL_DROPFILE || e->type == SDL_DROPTEXT) SDL_free(e->drop.file);
  delete e;
}

// A queued event copy: released with the queue when its handler never ran.
class QueuedWindowEvent {
 public:
  explicit QueuedWindowEvent(void* event) : event_(event) {}
  ~QueuedWindowEvent() { releaseWindowEvent(event_); }
  QueuedWindowEvent(const QueuedWindowEvent&) = delete;
  QueuedWindowEvent& operator=(const QueuedWindowEvent&) = delete;
  void* take() {
    void* e = event_;
    event_ = nullptr;
    return e;
  }

 private:
  void* event_;
};

}  // namespace

void ZELMBaseSettings() { MMsetRecordSizes(); }

ZelmService::ZelmService()
    : unlockedWork(unlockedQueue.get_executor()),
      eventWork(eventQueue.get_executor()),
      socketWork(socketQueue.get_executor()),
      timerWork(timerQueue.get_executor()),
      windowEventWork(windowEventQueue.get_executor()),
      mainThreadWork(mainThreadQueue.get_executor()),
      mainThreadId(std::this_thread::get_id()) {}

ZelmService::~ZelmService() {
  Stop();
  windowEventQueue.stop();
  eventQueue.stop();
  socketQueue.stop();
  timerQueue.stop();
  unlockedQueue.stop();
  mainThreadQueue.stop();
  windowEventWork.reset();
  eventWork.reset();
  socketWork.reset();
  timerWork.reset();
  unlockedWork.reset();
  mainThreadWork.reset();
}

ZelmService* ZelmService::GetInstance() {
  ZelmService* s = instance.load();
  if (s) return s;
  std::lock_guard<std::mutex> hold(instanceMutex);
  if (!instance.load()) instance.store(new ZelmService());
  return instance.load();
}

void ZelmService::Kill() {
  // The pointer stays valid while the VM thread is joined: its handlers may still post through it.
  delete instance.load();
  instance.store(nullptr);
}

void ZelmService::Start() {
  if (vmThread.joinable()) return;
  paused = false;
  stopped = false;
  ZELMBaseSettings();
  vmThreadDone = false;
  vmThread = std::thread(&ZelmService::Update, this);
}

void ZelmService::Stop() {
  if (std::this_thread::get_id() == vmThreadId.load()) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                            "the VM thread cannot stop itself");
  }
  {
    std::lock_guard<std::mutex> hold(cycleMutex);
    stopped = true;
  }
  cycleWake.notify_all();
  mainThreadQueue.poll();
  if (!vmThread.joinable()) return;
  // The VM thread may have queued main-thread work just after that poll and now waits for it:
  // keep serving the queue until the thread has left its loop.
  while (!vmThreadDone) mainThreadQueue.run_one_for(std::chrono::milliseconds(5));
  vmThread.join();
}

void ZelmService::Load() {
  if (zelmVmSteps.load) zelmVmSteps.load();
}

void ZelmService::Unload() {
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  if (zelmVmSteps.closeMachine) zelmVmSteps.closeMachine(&mzelm);
  if (zelmVmSteps.freePlugins) zelmVmSteps.freePlugins(&mzelm);
}

void ZelmService::runLockedCycle() {
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  for (ZelmTimer* timer : TimerList) timer->SetThrowEvent(true);
  windowEventQueue.poll();
  timerQueue.poll();
  eventQueue.poll();
  socketQueue.poll();
  ZELMcallHooks(mainLoopDll, [](PluginMachineHook hook) { hook(&mzelm); });
  if (zelmVmSteps.deathTest) zelmVmSteps.deathTest(0);
  updated = true;
}

// Sleeps right to the deadline: waking early to yield or spin would cost a few percent of a core
// while idle. A stop ends the sleep at once, so that the program does not wait out the cycle to end.
// Events that workers post meanwhile run at once: a worker that waits for its records to be handled
// (a download streamed to a script) would otherwise move one batch per cycle. Timers, sockets and
// the main-loop hooks keep to the cycle.
void ZelmService::waitForCycle(int64_t deadlineNs) {
  auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadlineNs));
  std::unique_lock<std::mutex> hold(cycleMutex);
  while (cycleWake.wait_until(hold, deadline, [this] { return stopped || eventsPosted; }) && !stopped) {
    eventsPosted = false;
    hold.unlock();
    if (!paused) {
      std::lock_guard<std::recursive_mutex> vm(vmLock);
      eventQueue.poll();
    }
    hold.lock();
  }
}

void ZelmService::WakeForEvents() {
  {
    std::lock_guard<std::mutex> hold(cycleMutex);
    // Already raised: the VM thread has not yet taken it, and polls the queue after it does.
    if (eventsPosted) return;
    eventsPosted = true;
  }
  cycleWake.notify_one();
}

void ZelmService::Update() {
  vmThreadId = std::this_thread::get_id();
  MMechostr(2, "Load VM from update!");
  {
    std::lock_guard<std::recursive_mutex> hold(vmLock);
    Load();
  }
  // Fixed once: a service paused when the machine is built keeps the slow period for good.
  const int64_t period = paused ? PAUSED_CYCLE_NS : CYCLE_NS;
  while (!stopped) {
    int64_t t0 = monotonicNow();
    unlockedQueue.poll();
    if (!paused) {
      if (stopped) break;
      runLockedCycle();
    }
    if (stopped) break;
    // A cycle that overran starts the next at once.
    if (monotonicNow() - t0 < period) waitForCycle(t0 + period);
  }
  Unload();
  vmThreadId = std::thread::id();
  vmThreadDone = true;
  // Stop serves the main-thread queue until this thread is done: wake it from its wait.
  boost::asio::post(mainThreadQueue, [] {});
}

void ZelmService::HandleWindowEvents(void* event) {
  if (updated) {
    std::lock_guard<std::recursive_mutex> hold(vmLock);
    ZELMcallHooks(windowEventDll, [event](PluginWindowEventHook hook) { hook(&mzelm, event, 0, 0); });
  }
  releaseWindowEvent(event);
}

void ZelmService::PostWindowEvent(void* event) {
  auto queued = std::make_shared<QueuedWindowEvent>(event);
  boost::asio::post(windowEventQueue, [this, queued] { HandleWindowEvents(queued->take()); });
}

void ZelmService::PollMainThreadService() { mainThreadQueue.poll(); }

int ZelmService::CallMainThread(MainThreadFunction function, Mmachine* m) {
  if (stopped) return 0;
  if (paused || std::this_thread::get_id() == mainThreadId) return function(m);
  auto task = std::make_shared<std::packaged_task<int()>>([function, m] { return function(m); });
  std::future<int> result = task->get_future();
  boost::asio::post(mainThreadQueue, [task] { (*task)(); });
  if (zelmVmSteps.wakeMainThread) zelmVmSteps.wakeMainThread();
  try {
    return result.get();
  } catch (const std::future_error&) {
    // The queue was destroyed with the task still in it: the function never ran.
    return 0;
  }
}

void ZelmService::PauseNow() {
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  paused = true;
}

void ZelmService::SyncUpdate() {
  if (stopped || !updated) return;
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  windowEventQueue.poll();
  if (zelmVmSteps.deathTest) zelmVmSteps.deathTest(0);
}

void ZelmService::initWindows() {
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  if (updated) return;
  ZELMcallHooks(initWindowDll, [](PluginMachineHook hook) { hook(&mzelm); });
}

void ZelmService::termWindows() {
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  ZELMcallHooks(termWindowDll, [](PluginMachineHook hook) { hook(&mzelm); });
  updated = false;
}

void ZelmService::HandleConfigurationChange(intptr_t window) {
  std::lock_guard<std::recursive_mutex> hold(vmLock);
  ZELMcallHooks(windowConfigurationDll, [window](PluginConfigurationHook hook) { hook(&mzelm, window); });
}
