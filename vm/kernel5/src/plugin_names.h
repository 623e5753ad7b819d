// The names that plugins register, each with its package and plugin, listed at build time from
// docs/natives.md: the compiler says which plugin line starts a name it finds unregistered.
#pragma once

#include <string>

struct PluginName {
  const char* name;
  const char* package;
  const char* plugin;
};

// The row of a name that a plugin registers, or null.
const PluginName* PKfindPluginName(const char* name);

// Why a plugin's name is not registered in this machine: its plugin is not started, or started
// without registering the name's package. Empty for any other name, and for a name whose package
// stands registered (a name the package no longer has is only unknown).
std::string PKmissingPluginText(const char* name);
