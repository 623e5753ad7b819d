// The build's list of plugin names and the compiler's words for one that a machine lacks (see
// plugin_names.h); the type checker calls it on the VM thread.
#include "plugin_names.h"

#include <cstring>

#include "plugin_loader.h"

namespace {

// Made from docs/natives.md by tools/plugin_names.py; its test keeps that page current.
const PluginName pluginNames[] = {
#include "plugin_names_table.inc"
};

}  // namespace

const PluginName* PKfindPluginName(const char* name) {
  if (!name) return nullptr;
  for (const PluginName& row : pluginNames) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

std::string PKmissingPluginText(const char* name) {
  const PluginName* row = PKfindPluginName(name);
  if (!row || SCpluginOfPackage(row->package)) return "";
  const std::string key = row->plugin;
  const std::string what = std::string(name) + " belongs to package " + row->package + " of plugin " + key;
  if (loadedPlugins.count(key)) return what + ", which did not start (the lines of its start say why)";
  return what + ", which is not started: add the line \"plugin " + key + "\" to vbq.ini";
}
