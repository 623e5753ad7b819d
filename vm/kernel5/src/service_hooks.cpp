// The service's steps and the plugins' hook tables; see service_hooks.h.
#include "service_hooks.h"

ZelmVmSteps zelmVmSteps = {};

int idll = 0;
PluginMachineHook mainLoopDll[ZELM_MAX_PLUGINS];
PluginMachineHook initWindowDll[ZELM_MAX_PLUGINS];
PluginMachineHook termWindowDll[ZELM_MAX_PLUGINS];
PluginMachineHook pauseWindowDll[ZELM_MAX_PLUGINS];
PluginMachineHook resumeWindowDll[ZELM_MAX_PLUGINS];
PluginWindowEventHook windowEventDll[ZELM_MAX_PLUGINS];
PluginConfigurationHook windowConfigurationDll[ZELM_MAX_PLUGINS];
