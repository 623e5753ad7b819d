// The rows of the package "SpeechEngine", registered by LoadSpeech; the natives of ObjSpeech.
#pragma once

#include "natives.h"

constexpr int speechNativeCount = 44;
extern const NativeDefinition speechNatives[speechNativeCount];
