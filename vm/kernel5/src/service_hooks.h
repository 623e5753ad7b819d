// What the VM thread calls that other parts of the run-time provide: the steps of machine set-up,
// boot and shutdown (filled by the program entry before the service starts) and the plugins' hook
// tables (filled by the plugin loader, read by the service).
#pragma once

#include <cstdint>

struct Mmachine;

// Each step is skipped while it is unset.
struct ZelmVmSteps {
  void (*load)();                    // builds and boots mzelm; a failed boot asks the process to end itself
  int (*closeMachine)(Mmachine* m);  // closes the machine's channels and servers
  void* (*freePlugins)(Mmachine* m); // unloads the plugins
  int (*deathTest)(int code);        // ends the process once the machine is dead
  void (*wakeMainThread)();          // called after work is queued for the main thread, so that its
                                     // loop stops waiting for window events at once
};
extern ZelmVmSteps zelmVmSteps;

constexpr int ZELM_MAX_PLUGINS = 64;
using PluginMachineHook = int (*)(Mmachine* m);
using PluginWindowEventHook = int (*)(Mmachine* m, void* event, int, int);
// The window-configuration hook receives what the window's owner sends: a pointer-sized value.
using PluginConfigurationHook = int (*)(Mmachine* m, intptr_t window);

// Slot k of every table belongs to the k-th plugin loaded; idll counts the loaded plugins.
extern int idll;
extern PluginMachineHook mainLoopDll[ZELM_MAX_PLUGINS];
extern PluginMachineHook initWindowDll[ZELM_MAX_PLUGINS];
extern PluginMachineHook termWindowDll[ZELM_MAX_PLUGINS];
extern PluginMachineHook pauseWindowDll[ZELM_MAX_PLUGINS];
extern PluginMachineHook resumeWindowDll[ZELM_MAX_PLUGINS];
extern PluginWindowEventHook windowEventDll[ZELM_MAX_PLUGINS];
extern PluginConfigurationHook windowConfigurationDll[ZELM_MAX_PLUGINS];

// Calls hook j of a table for j from 0 while j < idll, re-reading the count after each call:
// a hook may load or unload plugins.
template <typename Hook, typename Call>
void ZELMcallHooks(Hook (&table)[ZELM_MAX_PLUGINS], Call call) {
  for (int j = 0; j < idll && j < ZELM_MAX_PLUGINS; j++) {
    if (table[j]) call(table[j]);
  }
}
