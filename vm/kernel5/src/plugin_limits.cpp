// The one set of plugin limits of the process (see plugin_limits.h).
#include "plugin_limits.h"

PluginLimits pluginLimits;
