// The ObjZipArchive natives of the base package, the type's destroy callback and the handlers of
// the two events through which archive workers report back. The base package loader registers them.
#pragma once

#include <cstdint>

struct Mmachine;

// The object type and its two event numbers; -1 until registered.
extern int OBJ_ZIPARCHIVE_ZELM;
extern int OBJ_ZIPARCHIVE_ZELM_CB;
extern int OBJ_UNZIPARCHIVE_ZELM_CB;
// Reflex slots: the write callback and the extraction callback.
constexpr int ZELM_OBJ_ZIPARCHIVE_ZELM_CB = 0;
constexpr int ZELM_OBJ_UNZIPARCHIVE_ZELM_CB = 1;

// Registers "ObjZipArchive", then its write event and its extraction event, each bound to its
// handler. The base package loader calls it at the type's place among its registrations.
void ZELMregisterZipArchive();

int destroyZELMzipArchive(Mmachine* m, intptr_t handle, int32_t value);
// Event handlers, on the VM thread: the write result, and one extraction record (which they free).
int getZipArchiveCb(Mmachine* m, intptr_t handle, intptr_t param);
int getUnZipArchiveCb(Mmachine* m, intptr_t handle, intptr_t record);

int ZELMCRzipArchive(Mmachine* m);
int ZELMDSzipArchive(Mmachine* m);
int ZELMADDzipArchiveFile(Mmachine* m);
int ZELMWRITEzipArchive(Mmachine* m);
int ZELMEXTRACTzipArchive(Mmachine* m);
int ZELMLISTzipArchiveSubdir(Mmachine* m);
int ZELMLISTzipArchiveFiles(Mmachine* m);
