// The plugin list, SCloadDLLs and SCfreeDLLs (see plugin_loader.h); machine set-up and the service
// call them on the VM thread.
#include "plugin_loader.h"

#include <map>

#include "callback_table.h"
#include "display_modes.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "partitions.h"
#include "plugin_requests.h"
#include "service_hooks.h"
#include "string_values.h"
#include "timers.h"

// Starts the requested plugins from a fixed table and gives each the next slot, idll, in the
// parallel hook tables that other code calls through. Requested keys move from requestedPlugins to
// loadedPlugins as their plugins start, and the names left over are logged. Around each start the
// packages of the environment on top of the stack are counted, which tells later which plugin
// registered a package. Shutdown unloads by loadedPlugins and then frees the machine.
std::set<std::string> loadedPlugins;

// A weak function without a definition in the program has a null address instead of failing the
// link. The rows below can therefore name every plugin, and the loader tests the pointer before it
// calls.
#define ZELM_PLUGIN_LOAD(name) int name(Mmachine* m, CBmachine* table) __attribute__((weak))
#define ZELM_PLUGIN_UNLOAD(name) int name() __attribute__((weak))
#define ZELM_PLUGIN_MACHINE_HOOK(name) int name(Mmachine* m) __attribute__((weak))

ZELM_PLUGIN_LOAD(ZelmSecurityLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSecurityUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmScurlLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmScurlUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmSxmlLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSxmlUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmLib2DOSLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmLib2DOSUnloadPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmLib2DOSInitWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmLib2DOSPauseWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmLib2DOSResumeWindowPlugin);
// Written out because the macros declare only the load, unload and machine-only signatures; this
// hook also takes the window as a pointer-wide integer.
int ZelmLib2DOSHandleWindowConfigurationPlugin(Mmachine* m, intptr_t window) __attribute__((weak));
int ZelmLib2DOSHandleWindowEventPlugin(Mmachine* m, void* event, int, int) __attribute__((weak));
ZELM_PLUGIN_LOAD(ZelmZerireZaredadLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmZerireZaredadUnloadPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmZerireZaredadPauseWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmZerireZaredadResumeWindowPlugin);
ZELM_PLUGIN_LOAD(ZelmAudioLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmAudioUnloadPlugin);
int ZelmAudioHandleWindowEventPlugin(Mmachine* m, void* event, int, int) __attribute__((weak));
ZELM_PLUGIN_MACHINE_HOOK(ZelmAudioPauseWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmAudioResumeWindowPlugin);
ZELM_PLUGIN_LOAD(ZelmKq7engineLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmKq7engineUnloadPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmKq7engineMainLoopPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmKq7engineInitWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmKq7enginePauseWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmKq7engineResumeWindowPlugin);
int ZelmKq7engineHandleWindowConfigurationPlugin(Mmachine* m, intptr_t window) __attribute__((weak));
ZELM_PLUGIN_LOAD(ZelmSerialIOLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSerialIOUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmSqlLiteLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSqlLiteUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmJoypadLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmJoypadUnloadPlugin);
int ZelmJoypadHandleWindowEventPlugin(Mmachine* m, void* event, int, int) __attribute__((weak));
ZELM_PLUGIN_LOAD(ZelmSensorLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSensorUnloadPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmSensorMainLoopPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmSensorPauseWindowPlugin);
ZELM_PLUGIN_MACHINE_HOOK(ZelmSensorResumeWindowPlugin);
ZELM_PLUGIN_LOAD(ZelmSPdfLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSPdfUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmSpeechLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSpeechUnloadPlugin);
ZELM_PLUGIN_LOAD(ZelmSvrpnLoadPlugin);
ZELM_PLUGIN_UNLOAD(ZelmSvrpnUnloadPlugin);

namespace {

// Rows are filled by position and the hooks left out stay null, so a new field belongs at the end.
// The "joypad" row needs five nullptr after its unload function to reach windowEvent.
struct PluginRow {
  const char* key;
  PluginLoadFunction load;
  PluginUnloadFunction unload;
  PluginMachineHook mainLoop = nullptr;
  PluginMachineHook initWindow = nullptr;
  PluginMachineHook pauseWindow = nullptr;
  PluginMachineHook resumeWindow = nullptr;
  PluginConfigurationHook windowConfiguration = nullptr;
  PluginWindowEventHook windowEvent = nullptr;
};

// In load order; no plugin records a term-window hook.
const PluginRow plugins[] = {
    {"security", ZelmSecurityLoadPlugin, ZelmSecurityUnloadPlugin},
    {"scurl", ZelmScurlLoadPlugin, ZelmScurlUnloadPlugin},
    {"sxml", ZelmSxmlLoadPlugin, ZelmSxmlUnloadPlugin},
    {"vuviz2a24", ZelmLib2DOSLoadPlugin, ZelmLib2DOSUnloadPlugin, nullptr, ZelmLib2DOSInitWindowPlugin,
     ZelmLib2DOSPauseWindowPlugin, ZelmLib2DOSResumeWindowPlugin, ZelmLib2DOSHandleWindowConfigurationPlugin,
     ZelmLib2DOSHandleWindowEventPlugin},
    {"zerirezaredad", ZelmZerireZaredadLoadPlugin, ZelmZerireZaredadUnloadPlugin, nullptr, nullptr,
     ZelmZerireZaredadPauseWindowPlugin, ZelmZerireZaredadResumeWindowPlugin},
    {"audio", ZelmAudioLoadPlugin, ZelmAudioUnloadPlugin, nullptr, nullptr, ZelmAudioPauseWindowPlugin,
     ZelmAudioResumeWindowPlugin, nullptr, ZelmAudioHandleWindowEventPlugin},
    {"kq7engine", ZelmKq7engineLoadPlugin, ZelmKq7engineUnloadPlugin, ZelmKq7engineMainLoopPlugin,
     ZelmKq7engineInitWindowPlugin, ZelmKq7enginePauseWindowPlugin, ZelmKq7engineResumeWindowPlugin,
     ZelmKq7engineHandleWindowConfigurationPlugin},
    {"serialio", ZelmSerialIOLoadPlugin, ZelmSerialIOUnloadPlugin},
    {"sqlite3", ZelmSqlLiteLoadPlugin, ZelmSqlLiteUnloadPlugin},
    {"joypad", ZelmJoypadLoadPlugin, ZelmJoypadUnloadPlugin, nullptr, nullptr, nullptr, nullptr, nullptr,
     ZelmJoypadHandleWindowEventPlugin},
    {"sensor", ZelmSensorLoadPlugin, ZelmSensorUnloadPlugin, ZelmSensorMainLoopPlugin, nullptr,
     ZelmSensorPauseWindowPlugin, ZelmSensorResumeWindowPlugin},
    {"spdf", ZelmSPdfLoadPlugin, ZelmSPdfUnloadPlugin},
    {"speech", ZelmSpeechLoadPlugin, ZelmSpeechUnloadPlugin},
    {"svrpn", ZelmSvrpnLoadPlugin, ZelmSvrpnUnloadPlugin},
};

template <typename Hook>
void clearTable(Hook (&table)[ZELM_MAX_PLUGINS]) {
  // The parameter is a reference to an array of exactly ZELM_MAX_PLUGINS hooks, so a table of
  // another length does not compile.
  for (Hook& hook : table) hook = nullptr;
}

// Package name -> key of the plugin that registered it, so that a compile meeting a name of a
// plugin's package can tell a plugin not started from one that did not register.
std::map<std::string, const char*> packagePlugins;

// The environment being built lies on top of the stack while the system packages register.
int32_t packageCount(Mmachine* m) {
  int32_t n = 0;
  // Follows the ENV_NEXT links until a value that is no reference; an empty environment, NIL,
  // counts 0.
  for (int32_t env = MMget(m, 0); ISREF(env); env = MMfetch(m, OTOP(env), ENV_NEXT)) n++;
  return n;
}

// The packages registered since the environment held `before` of them (the newest stand first).
void recordPackages(Mmachine* m, int32_t before, const char* key) {
  // With 1 package before the start and 2 after it, added is 1 and only the head of the list is
  // recorded. A plugin that registered nothing gives 0, and the loop does not run.
  int32_t added = packageCount(m) - before;
  for (int32_t env = MMget(m, 0); ISREF(env) && added-- > 0; env = MMfetch(m, OTOP(env), ENV_NEXT)) {
    const char* name = Mbarestr(m, MMfetch(m, OTOP(MMfetch(m, OTOP(env), ENV_PACKAGE)), PAK_NAME));
    // The map copies the name, so the entry does not depend on the tape. The key is the row's
    // string literal, which lives as long as the program. A name registered again takes the later
    // plugin's key.
    if (name) packagePlugins[name] = key;
  }
}

}  // namespace

const char* SCpluginOfPackage(const std::string& package) {
  auto found = packagePlugins.find(package);
  return found == packagePlugins.end() ? nullptr : found->second;
}

// Resets only the count; the hook tables themselves are cleared by SCloadDLLs.
int SCiniDLLs() {
  idll = 0;
  return 0;
}

int SCloadDLLs(Mmachine* m) {
  // The callback table is filled before the first start because each load function receives its
  // address.
  SCinitCBm(&wcb);
  clearTable(mainLoopDll);
  clearTable(initWindowDll);
  // No row has a term-window hook, so this table stays null after the clearing.
  clearTable(termWindowDll);
  clearTable(pauseWindowDll);
  clearTable(resumeWindowDll);
  clearTable(windowEventDll);
  clearTable(windowConfigurationDll);
  idll = 0;
  packagePlugins.clear();
  for (const PluginRow& plugin : plugins) {
    // A key whose plugin is not linked into this program stays requested and is logged below.
    if (!plugin.load || !requestedPlugins.count(plugin.key) || idll >= ZELM_MAX_PLUGINS) continue;
    // The count must be taken before the start, as the difference afterwards is what marks the
    // plugin's own packages.
    const int32_t before = packageCount(m);
    // The result is not looked at: a plugin whose start returns -1 still takes a slot, counts as
    // loaded and is unloaded at shutdown.
    plugin.load(m, &wcb);
    recordPackages(m, before, plugin.key);
    // Null hooks are stored too, so one index means the same plugin in all the tables and a caller
    // must test a slot before calling it.
    mainLoopDll[idll] = plugin.mainLoop;
    initWindowDll[idll] = plugin.initWindow;
    pauseWindowDll[idll] = plugin.pauseWindow;
    resumeWindowDll[idll] = plugin.resumeWindow;
    windowConfigurationDll[idll] = plugin.windowConfiguration;
    windowEventDll[idll] = plugin.windowEvent;
    idll++;
    loadedPlugins.insert(plugin.key);
    // Erasing is harmless to the loop, which walks the table and not this set. What remains
    // afterwards are the names that were not started, including those beyond ZELM_MAX_PLUGINS.
    requestedPlugins.erase(plugin.key);
  }
  // The set is ordered, so the names are logged alphabetically and not in the order of the
  // requests.
  for (const std::string& name : requestedPlugins) MMechostr(2, "Couldn't load unknown plugin: %s\n", name.c_str());
  return 0;
}

void* SCfreeDLLs(Mmachine* m) {
  // Cleared before the unloading, so that no main-loop slot leads into a plugin already unloaded.
  // The other hook tables keep their pointers until the next SCloadDLLs; with idll at 0 no slot
  // counts as used.
  for (int j = 0; j < idll && j < ZELM_MAX_PLUGINS; j++) mainLoopDll[j] = nullptr;
  for (const PluginRow& plugin : plugins) {
    // Only plugins that were started are unloaded, in table order and while the machine's tape
    // still exists.
    if (plugin.unload && loadedPlugins.count(plugin.key)) plugin.unload();
  }
  ZELMendTimer(m);
  MMechostr(1, "close HTTP session\n");
  unloadPackageDevice3D();
  SPdesallocpackdir();
  // Comes after the unloading and the timers, which are ended with this same machine.
  MMfreemachine(m);
  idll = 0;
  return nullptr;
}
