// The media player toolkit's loader and unloader, its object type and the rows of the package
// "MediaPlayerToolkitEngine" (media_player_toolkit.cpp); the plugin entry and the tests use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "natives.h"
#include "plugin_kernel.h"

// The type number of "OBJMEDIAPLAYERZELM", -1 until the toolkit is loaded.
extern int ObjMediaPlayerType;

extern const NativeDefinition mediaPlayerRows[];
extern const size_t mediaPlayerRowCount;

int LoadMediaPlayerToolkit(Mmachine* m);
int UnloadMediaPlayerToolkit();
int destroyMediaPlayerObj(Mmachine* m, intptr_t handle, int32_t value);
