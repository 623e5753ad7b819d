// The natives tables of the 2D plugin that ZELMload2D registers, beside the window's (win.h).
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

extern const NativeDefinition base_types[];
extern const int base_types_count;
extern const NativeDefinition base_const[];
extern const int base_const_count;
extern const NativeDefinition base_osversion[];
extern const int base_osversion_count;

// The colour natives of "types.pkg".
int GRDebug(Mmachine* m);
int CSTmakeRGB(Mmachine* m);
int CSTmakeRGBA(Mmachine* m);
int CSTgetRGBA(Mmachine* m);
