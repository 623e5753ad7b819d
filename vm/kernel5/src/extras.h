// The extras registry: named pointers that the kernel hands to plugins (SCgetExtra) and the few
// that plugins hand back (SCsetExtra). Each name is one fixed answer or one fixed variable.
#pragma once

#include <cstdint>

struct Mmachine;

// The registry's answer for `name` (compared exactly, case-sensitive); null for any other name.
void* SCgetExtra(const char* name);
// Keeps `value` under "glContext", "glDisplay", "glSurface", "glConfig" or "nativeWindow"; any other
// name is ignored.
void SCsetExtra(const char* name, void* value);

// The background-task flag of the configuration.
int isBackgroundTask();
// Calls every plugin's window-configuration hook with the window, in hook order (VM thread).
void SCsendWinEvent(intptr_t window);
// 1 once the program was asked to end (a signal, the end of the machine), else 0; any thread.
int ZELMisClosing();
// 1 on the program's main thread (where SDL's video calls belong), else 0.
int ZELMisMainThread();
// ZelmService::CallMainThread on the process's service, as a plain function for plugins.
int ZELMcallMainThread(int (*function)(Mmachine*), Mmachine* m);
