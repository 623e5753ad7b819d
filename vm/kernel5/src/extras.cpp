// The extras registry's fixed answers and settable variables (see extras.h); plugins reach it
// through the callback table.
#include "extras.h"

#include <cstdlib>
#include <cstring>

#include "display_modes.h"
#include "host_paths.h"
#include "image_limit.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "partitions.h"
#include "paths.h"
#include "plugin_limits.h"
#include "service.h"
#include "service_hooks.h"
#include "settings.h"
#include "sys_registry_natives.h"
#include "timers.h"
#include "zelm_main.h"

namespace {

template <typename F>
void* asPointer(F* function) {
  return reinterpret_cast<void*>(function);
}

struct SettableExtra {
  const char* name;
  void* value;
};

// Nothing in this system sets the four GL values; the 2D plugin sets "nativeWindow".
SettableExtra settable[] = {
    {"nativeWindow", nullptr}, {"glContext", nullptr}, {"glConfig", nullptr},
    {"glDisplay", nullptr},    {"glSurface", nullptr},
};

SettableExtra* findSettable(const char* name) {
  for (SettableExtra& row : settable) {
    if (strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

struct FixedExtra {
  const char* name;
  void* (*answer)();
};

// Names whose answer is null stay listed: plugins written for other platforms ask for them.
const FixedExtra fixed[] = {
    {"FirstPack", [] { return static_cast<void*>(Firstpack); }},
    {"free", [] { return asPointer(&::free); }},
    {"3dhardware", [] { return static_cast<void*>(hardware3d); }},
    {"regX3D", [] { return asPointer(&regX3D); }},
    {"GRCreateBitmap", [] { return static_cast<void*>(nullptr); }},
    {"GRCreateBitmap8", [] { return static_cast<void*>(nullptr); }},
    {"GRDestroyBitmap", [] { return static_cast<void*>(nullptr); }},
    {"GRGetBitmapSize", [] { return static_cast<void*>(nullptr); }},
    {"GRCopyBitmap", [] { return static_cast<void*>(nullptr); }},
    {"mt_start", [] { return asPointer(&mt_start); }},
    {"mt_del", [] { return asPointer(&mt_del); }},
    {"MX3registerDevice", [] { return asPointer(&MX3registerDevice); }},
    {"tstzelmdead", [] { return asPointer(&tstzelmdead); }},
    {"windowproc", [] { return static_cast<void*>(nullptr); }},
    {"scexesearch", [] { return asPointer(&SCexeSearch); }},
    {"SPstorepack", [] { return static_cast<void*>(nullptr); }},
    {"ActiveXhwnd", [] { return static_cast<void*>(nullptr); }},
    {"isBackgroundTask", [] { return asPointer(&isBackgroundTask); }},
    {"sendWinEvent", [] { return asPointer(&SCsendWinEvent); }},
    {"zelmExecDir", [] { return static_cast<void*>(execpath); }},
    {"userFilesDir", [] { return static_cast<void*>(mydcmtspath); }},
    {"HTTPproxy", [] { return static_cast<void*>(HTTPproxy); }},
    {"callMainThread", [] { return asPointer(&ZELMcallMainThread); }},
    // What plugins need beyond the table's slots: pointer blocks of full width, the path test of
    // files they open, and which thread they are on.
    {"MMstorePointer", [] { return asPointer(&MMstorePointer); }},
    {"MMreadPointer", [] { return asPointer(&MMreadPointer); }},
    {"MMwritePointer", [] { return asPointer(&MMwritePointer); }},
    {"hostPathAccess", [] { return asPointer(&SChostPathAccess); }},
    {"isMainThread", [] { return asPointer(&ZELMisMainThread); }},
    // What bounds a long native: whether the program was asked to end, and the result bytes of a
    // query; the whole-number limits are the rows of plugin_limits.cpp, answered before these.
    {"machineClosing", [] { return asPointer(&ZELMisClosing); }},
    {"sqliteMaxBytes", [] { return asPointer(&SCsqliteMaxBytes); }},
    {"modelMaxBytes", [] { return asPointer(&SCmodelMaxBytes); }},
    // The decoders' bounds: the largest image, and whether the heap can still give a block.
    {"imageMaxPixels", [] { return asPointer(&SCimageMaxPixels); }},
    {"MMroomFor", [] { return asPointer(&MMroomFor); }},
    // Where the machine's log file is, for the logs plugins keep beside it.
    {"logFilePath", [] { return asPointer(&SClogFilePath); }},
};

}  // namespace

void* SCgetExtra(const char* name) {
  if (!name) return nullptr;
  if (SettableExtra* row = findSettable(name)) return row->value;
  if (int* limit = PLfindLimit(name)) return limit;
  for (const FixedExtra& row : fixed) {
    if (strcmp(row.name, name) == 0) return row.answer();
  }
  return nullptr;
}

void SCsetExtra(const char* name, void* value) {
  if (!name) return;
  if (SettableExtra* row = findSettable(name)) row->value = value;
}

int isBackgroundTask() { return ZelmBackgroundTask; }

void SCsendWinEvent(intptr_t window) {
  ZELMcallHooks(windowConfigurationDll, [window](PluginConfigurationHook hook) { hook(mm, window); });
}

int ZELMisClosing() { return ZelmQuit.load() ? 1 : 0; }

int ZELMisMainThread() { return std::this_thread::get_id() == ZelmService::GetInstance()->GetMainThreadId(); }

int ZELMcallMainThread(int (*function)(Mmachine*), Mmachine* m) {
  return ZelmService::GetInstance()->CallMainThread(function, m);
}
