// The toolkits the plugin hosts and the table its load entry walks: each loader registers its object
// types and events, then its natives package, logs its own lines and answers the registration's
// result.
#pragma once

#include <cstddef>

#include "plugin_kernel.h"

int LoadMathToolkit(Mmachine* m);
int LoadZerireZareDad(Mmachine* m);
int LoadCaptureToolkit(Mmachine* m);
int LoadArToolkit(Mmachine* m);
int UnloadArToolkit();
int LoadMlToolkit(Mmachine* m);

struct ToolkitLoader {
  const char* title;  // the name in its " > Loading %s\n" line
  int (*load)(Mmachine* m);
};

// In the fixed order math, bitmap, capture, AR, machine learning, media player.
extern const ToolkitLoader toolkitLoaders[];
extern const size_t toolkitLoaderCount;

// The start and success lines every loader logs.
void logToolkitLoading(const char* title);
void logToolkitLoaded();
