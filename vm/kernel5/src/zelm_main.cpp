// Program entry and shutdown on the main thread, the main-thread loop, EndZelmMachine, CloseMachine,
// StartHTTP and the platform hooks (see zelm_main.h). main() calls ZELMMain.
#include "zelm_main.h"

#include <SDL.h>
#include <signal.h>

#include "channels.h"
#include "config.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "net/sck.h"
#include "paths.h"
#include "plugin_loader.h"
#include "service.h"
#include "service_hooks.h"
#include "settings.h"

std::atomic<unsigned char> ZelmQuit{0};
unsigned char ZelmInitialized = 0;
int32_t bZelmFirstStart = 0;

namespace {

// Short enough that main-thread work queued without a wake-up still runs promptly; SDL's own wait
// blocks for window events where the video driver allows it.
constexpr int MAIN_WAIT_MS = 10;

std::atomic<int> exitStatus{0};
// An event of our own that only wakes the main-thread loop; never forwarded.
std::atomic<Uint32> wakeEventType{0};

void wakeMainThread() {
  Uint32 type = wakeEventType.load();
  if (!type) return;
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

// Steps already set (a test's stand-ins) are kept.
void installServiceSteps() {
  if (!zelmVmSteps.load) zelmVmSteps.load = ZELMload;
  if (!zelmVmSteps.closeMachine) zelmVmSteps.closeMachine = CloseMachine;
  if (!zelmVmSteps.freePlugins) zelmVmSteps.freePlugins = SCfreeDLLs;
  if (!zelmVmSteps.deathTest) zelmVmSteps.deathTest = tstzelmdead;
  zelmVmSteps.wakeMainThread = wakeMainThread;
}

// Hands one event to the VM thread; false for a quit event.
bool dispatchEvent(ZelmService* service, const SDL_Event& e) {
  if (e.type == SDL_QUIT) return false;
  if (e.type == wakeEventType.load()) return true;
  if (ZelmInitialized && !ZelmQuit) service->PostWindowEvent(new SDL_Event(e));
  return true;
}

void mainThreadLoop() {
  ZelmService* service = ZelmService::GetInstance();
  while (!ZelmQuit) {
    bool running = true;
    SDL_Event e;
    int got = SDL_WaitEventTimeout(&e, MAIN_WAIT_MS);
    while (got) {
      if (!dispatchEvent(service, e)) running = false;
      got = SDL_PollEvent(&e);
    }
    if (!running) break;
    if (!service->IsPaused() && !ZelmQuit) service->PollMainThreadService();
  }
}

// SIGTERM and SIGINT close the machine in order: the main-thread loop sees the flag within its
// wait, and a running script stops at its next life test. A write past the file size limit fails
// with EFBIG, which the writer reports and cleans up, instead of killing the process.
static_assert(std::atomic<unsigned char>::is_always_lock_free, "the flag is set from a signal handler");
void requestClose(int) { ZelmQuit.store(1); }

void installSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction close {};
  close.sa_handler = requestClose;
  sigemptyset(&close.sa_mask);
  sigaction(SIGTERM, &close, nullptr);
  sigaction(SIGINT, &close, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

void killService() {
  ZelmService::GetInstance();
  ZelmService::Kill();
}

}  // namespace

void initZelmGlobals() {
  SCiniDLLs();
  flog = nullptr;
  bZelmFirstStart = 1;
  socklife = 0;
  ZelmBackgroundTask = 0;
  ZelmInitialized = 0;
  ZelmQuit = 0;
  scriptname[0] = 0;
}

void startzelm() {
  ZelmService::GetInstance()->Start();
  ZelmInitialized = 1;
}

int ZELMMain() {
  MMechostr(2, "Zelm Start!\n");
  installSignals();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    SDL_Log("Unable to initialize SDL: %s", SDL_GetError());
    return -1;
  }
  Uint32 wake = SDL_RegisterEvents(1);
  wakeEventType = wake == static_cast<Uint32>(-1) ? 0 : wake;
  initZelmGlobals();
  exitStatus = 0;
  if (FindPaths() < 0) {
    MMechostr(16, "Zelm VM Kill.\n");
    killService();
    MMechostr(16, "Zelm VM closed\n");
    ZelmInitialized = 0;
    return 0;
  }
  GetStandAlone();
  LoadVbqIni();
  LoadVbqUserIni();
  installServiceSteps();
  startzelm();
  MMechostr(2, ">> Zelm Started!\n");
  mainThreadLoop();
  MMechostr(2, "Zelm VM Kill.\n");
  killService();
  ZelmInitialized = 0;
  wakeEventType = 0;
  SDL_Quit();
  MMechostr(2, "Zelm VM closed\n");
  return exitStatus;
}

int EndZelmMachine(int code) {
  unsigned char expected = 0;
  if (!ZelmQuit.compare_exchange_strong(expected, 1)) return 0;
  MMechostr(16, "EndZelmMachine %d\n", code);
  wakeMainThread();
  return 0;
}

void ZELMsetExitStatus(int status) { exitStatus = status; }

int StartHTTP(char* url, int) {
  if (!url) {
    MMechostr(2, "StartHTTP error: URL is null.");
    return 0;
  }
  if (!url[0]) {
    MMechostr(2, "StartHTTP error: URL is empty.");
    return 0;
  }
  if (SDL_OpenURL(url) != 0) MMechostr(2, "StartHTTP error: failed to execute SDL_OpenURL.");
  return 0;
}

void QuotaThreadingInit() {}
int ZelmShowConsole() { return 0; }
int ZelmHideConsole() { return 0; }

namespace {
int notImplemented() {
  MMechostr(2, "Not implemented");
  return 0;
}
}  // namespace

int StartVbq(const char*, const char*, const char*) { return notImplemented(); }
int StartExe(const char*, const char*) { return notImplemented(); }
int RefreshExe() { return notImplemented(); }
int AddExe(const char*, const char*) { return notImplemented(); }
int DelExe(const char*, const char*) { return notImplemented(); }

int CloseMachine(Mmachine* m) {
  MMechostr(16, "closemachine\n");
  // A machine that was never built has no lists to close.
  if (!m->tape || !m->globalsBase) {
    MMechostr(16, "delete servers\n");
    return 0;
  }
  // Each step unlinks the head of its list; a list whose head stays is left as it is.
  for (int32_t head = MMgetglobal(m, GLOBAL_CHANNELS); ISREF(head); head = MMgetglobal(m, GLOBAL_CHANNELS)) {
    SCdestroychannel(m, MMfetch(m, OTOP(head), 0), 0);
    if (MMgetglobal(m, GLOBAL_CHANNELS) == head) break;
  }
  MMechostr(16, "delete servers\n");
  for (int32_t head = MMgetglobal(m, GLOBAL_SERVERS); ISREF(head); head = MMgetglobal(m, GLOBAL_SERVERS)) {
    int32_t server = MMfetch(m, OTOP(head), 0);
    MMechostr(16, "close one server\n");
    int id = SCgetsrvsocket(m, server);
    if (SSocket* socket = SKGetById(id)) SCKcloseserver(socket);
    SKRemoveSocket(id);
    SCdelserver(m, server);
    if (MMgetglobal(m, GLOBAL_SERVERS) == head) break;
  }
  return 0;
}
