// The process itself: start-up on the main thread, the main-thread loop that feeds window-system
// events to the VM thread and runs main-thread work, the shutdown, and the process-level helpers
// that other parts call to end the machine, close its network or open a URL.
#pragma once

#include <atomic>
#include <cstdint>

struct Mmachine;

extern std::atomic<unsigned char> ZelmQuit;  // the main-thread loop must end
extern unsigned char ZelmInitialized;        // window events may be forwarded to the VM thread
extern int32_t bZelmFirstStart;              // first start of the machine; the death test acts only then

// Runs the whole process on the main thread: 0 after a normal end, -1 when the event subsystem
// can't start, 1 when the machine could not be built or booted.
int ZELMMain();
void initZelmGlobals();
void startzelm();

// Asks the process to end (any thread); the first call logs, later calls do nothing. 0.
int EndZelmMachine(int code);
// The exit status the process will give: 0 unless a failed build or boot marked it.
void ZELMsetExitStatus(int status);
// Closes the machine's channels and servers. 0.
int CloseMachine(Mmachine* m);
// Opens the URL with the desktop's handler. 0.
int StartHTTP(char* url, int);

// Platform hooks with no effect on this platform.
void QuotaThreadingInit();
int ZelmShowConsole();
int ZelmHideConsole();
int StartVbq(const char*, const char*, const char*);
int StartExe(const char*, const char*);
int RefreshExe();
int AddExe(const char*, const char*);
int DelExe(const char*, const char*);
