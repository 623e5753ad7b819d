// File natives of the base package "Zelm": read-only file objects ("OBJTYPFILE", script type File),
// file copies and file-reference texts. The base package's table and its registration call these.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

// Object type of the file objects; -1 until ZELMregisterFile has run.
extern int OBJ_TYPFILE_ZELM;

// Registers "OBJTYPFILE" (no reflexes); the base package's loader calls it in its registration order.
void ZELMregisterFile();
// Destroy callback: closes the stream held by the value block and clears the block.
int FILEdelete2(Mmachine* m, intptr_t handle, int32_t value);

int FILEOpen(Mmachine* m);
int FILEClose(Mmachine* m);
int FILESeek(Mmachine* m);
int FILETell(Mmachine* m);
int FILESize(Mmachine* m);
int FILERead(Mmachine* m);
int ZELMCopyFile(Mmachine* m);
int GetFileNameFromP(Mmachine* m);
int PtoZelm(Mmachine* m);
