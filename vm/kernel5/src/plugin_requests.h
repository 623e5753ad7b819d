// The plugins that the configuration asks for, by name; the plugin loader starts those it knows.
#pragma once

#include <set>
#include <string>

extern std::set<std::string> requestedPlugins;

// Adds the name to the requested set; a name already there is logged and not added again.
int SCregistStaticPlugin(const char* name);
