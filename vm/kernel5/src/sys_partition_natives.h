// Natives of the system package that inspect and change the partition list: cache mode, clearing
// the cache, narrowing, adding, removing and reordering partitions. Scripts call them; the channel
// code calls the capacity hook.
#pragma once

#include "natives.h"

struct Mmachine;

// Deletes a directory tree, the directory itself included; 1 when done (also when there was
// nothing), 0 after logging the file system's error.
int VRK_DeleteFiles(const char* path);
// The capacity announcement of channels and servers: there is nothing to announce. 0.
int SCsendCapacity(Mmachine* m);

int SCcacheActivate(Mmachine* m);
int SCisCacheActivated(Mmachine* m);
int SCcacheClear(Mmachine* m);
int SCrefine(Mmachine* m);
int SCrefine_nth(Mmachine* m);
int SCaddPartition(Mmachine* m);
int SCremoveLastPartition(Mmachine* m);
int SCsetActivePartition(Mmachine* m);
int SCmovecache(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_PARTITION_NATIVE_COUNT = 9;
extern const NativeDefinition SCpartitionNatives[SC_PARTITION_NATIVE_COUNT];
