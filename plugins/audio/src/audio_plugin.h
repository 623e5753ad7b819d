// The audio plugin "audio": entry and exit, pause and resume hooks, its object types, events and
// the package "CAudio.pkg" (natCAudio, in audio_natives.cpp). Called by the kernel's loader.
#pragma once

#include <cstdint>

#include "natives.h"
#include "plugin_kernel.h"

extern int OBJAUDIOZELM;
extern int OBJAUDIOINPUTZELM;
constexpr int ZELM_AUDIO_END_CB = 0;
constexpr int kAudioRows = 59;
extern const NativeDefinition natCAudio[kAudioRows];

int ZelmAudioLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmAudioUnloadPlugin();
int ZelmAudioPauseWindowPlugin(Mmachine* m);
int ZelmAudioResumeWindowPlugin(Mmachine* m);
int ZelmAudioHandleWindowEventPlugin(Mmachine* m, void* event, int, int);

int LoadAudio(Mmachine* m);
int destroyAudioObj(Mmachine* m, intptr_t handle, int32_t value);
int destroyAudioInputObj(Mmachine* m, intptr_t handle, int32_t value);
int getAudioEndCb(Mmachine* m, intptr_t serial, intptr_t parameter);
int getAudioDeviceChange(Mmachine* m, intptr_t, intptr_t);
