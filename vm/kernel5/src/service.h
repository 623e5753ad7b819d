// The service: the VM thread that owns the machine, its recursive lock, and the six queues through
// which work reaches the VM thread or the main thread. The program entry starts and stops it; sockets,
// timers, posted events and plugins queue their work on it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <mutex>
#include <thread>

struct Mmachine;

// Sets the record sizes that developer mode enlarges; Start runs it before the VM thread starts.
void ZELMBaseSettings();

class ZelmService {
 public:
  using MainThreadFunction = int (*)(Mmachine* m);
  using Queue = boost::asio::io_context;

  static constexpr int64_t CYCLE_NS = 16666000;
  static constexpr int64_t PAUSED_CYCLE_NS = 50000000;

  // The process's one service, made on first use (by the program entry, on the main thread).
  static ZelmService* GetInstance();
  // Stops and joins the VM thread, then destroys the service.
  static void Kill();

  void Start();
  // Must not run on the VM thread: it joins it.
  void Stop();
  void Update();
  void Load();
  void Unload();

  // VM thread, from the window-event queue: hands the event copy (an SDL_Event made with new) to
  // every plugin's window-event hook, then deletes it; the hooks only read it.
  void HandleWindowEvents(void* event);
  // Main thread: queues HandleWindowEvents(event) for the VM thread; an event still queued when the
  // service goes is deleted with the queue.
  void PostWindowEvent(void* event);
  void PollMainThreadService();
  // Runs the function on the main thread and answers its result; 0 without calling once stopped.
  int CallMainThread(MainThreadFunction function, Mmachine* m);
  // Any thread, after queuing on the event queue: the VM thread runs the queued events at once
  // instead of at its next cycle.
  void WakeForEvents();

  void Pause() { paused = true; }
  void PauseNow();
  void Resume() { paused = false; }
  bool IsPaused() const { return paused; }
  bool IsUpdated() const { return updated; }
  bool IsStarted() const { return !stopped; }
  std::thread::native_handle_type GetThreadId() { return vmThread.native_handle(); }
  std::thread::native_handle_type GetThreadHandle() { return vmThread.native_handle(); }
  std::thread::id GetMainThreadId() const { return mainThreadId; }

  void SyncUpdate();
  void initWindows();
  void termWindows();
  void HandleConfigurationChange(intptr_t window);

  Queue& GetUnlockedQueue() { return unlockedQueue; }
  Queue& GetEventQueue() { return eventQueue; }
  Queue& GetSocketQueue() { return socketQueue; }
  Queue& GetTimerQueue() { return timerQueue; }
  Queue& GetWindowEventQueue() { return windowEventQueue; }
  Queue& GetMainThreadQueue() { return mainThreadQueue; }

 private:
  using WorkGuard = boost::asio::executor_work_guard<Queue::executor_type>;

  ZelmService();
  ~ZelmService();
  ZelmService(const ZelmService&) = delete;
  ZelmService& operator=(const ZelmService&) = delete;
  void runLockedCycle();
  void waitForCycle(int64_t deadlineNs);

  Queue unlockedQueue;
  Queue eventQueue;
  Queue socketQueue;
  Queue timerQueue;
  Queue windowEventQueue;
  Queue mainThreadQueue;
  std::recursive_mutex vmLock;
  // Keep every queue ready for its next poll even when a poll finds it empty.
  WorkGuard unlockedWork, eventWork, socketWork, timerWork, windowEventWork, mainThreadWork;
  std::thread vmThread;
  std::thread::id mainThreadId;
  std::atomic<std::thread::id> vmThreadId{};  // the running VM thread's, read by Stop on any thread
  std::atomic<bool> paused{true};
  std::atomic<bool> stopped{true};
  // The VM thread's sleep between cycles ends early when Stop sets `stopped`, or WakeForEvents
  // `eventsPosted`, under this mutex.
  std::mutex cycleMutex;
  std::condition_variable cycleWake;
  bool eventsPosted = false;
  std::atomic<bool> updated{false};
  std::atomic<bool> vmThreadDone{true};
};
