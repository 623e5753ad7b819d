// The plugin loader: the fixed list of plugins linked into the program, started during machine
// set-up in list order when the configuration requests them, and unloaded at shutdown.
#pragma once

#include <set>
#include <string>

struct Mmachine;
struct CBmachine;

// The entry points a plugin defines under the names of its row in plugin_loader.cpp. They are
// declared weak: a plugin not linked into this program leaves them null, and its key then reads as
// an unknown plugin.
using PluginLoadFunction = int (*)(Mmachine* m, CBmachine* table);
using PluginUnloadFunction = int (*)();

extern std::set<std::string> loadedPlugins;

// The key of the plugin whose start registered the package of that name, or null: a package of
// the machine's own, or none of that name.
const char* SCpluginOfPackage(const std::string& package);

// Sets the hook count to 0 (program start-up). 0.
int SCiniDLLs();
// Starts every requested plugin in list order, recording its hooks; logs the requested names that
// no plugin answers. 0.
int SCloadDLLs(Mmachine* m);
// Unloads the loaded plugins in list order, ends the timers, the device registry and the
// partitions, and frees the machine's tape. Null.
void* SCfreeDLLs(Mmachine* m);
