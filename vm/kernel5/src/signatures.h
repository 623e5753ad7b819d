// Content signatures: the machine's 16-character mixing signature of byte sequences, the signed
// names of packs, and the natives that sign a file, an environment or the whole machine, or digest
// a file. Used by the partition lookup, the pack natives, the settings reader, the temporary-file
// natives and the system package.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

constexpr int SC_SIGN_LENGTH = 16;

// The shared signature state: reset, feed and read out without running other machine code between.
extern unsigned char bufIncSign[SC_SIGN_LENGTH + 1];
extern int lastIncSign;

int SCincSignInit();
// Feeds `length` bytes (when above 0) as one call, then writes the 16 characters and a NUL to `out`
// (17 bytes) when it is given.
int SCincSign(const void* data, int length, char* out);
// Feeds the part of a package name after its last "/" or "\", with its terminating NUL, as one call:
// one package's share of an environment's signature.
int SCincSignPackageName(const char* packageName);

// The stored name of a pack in `out` (`outSize` bytes): kind 0 the name itself; kind 1 the name, "#"
// and the signature of the data on a private state. -1 for any other kind or when it would not fit.
int SCsign(Mmachine* m, const void* data, int length, const char* name, int kind, char* out, int outSize);

// Natives of the system package.
int SCsignenv(Mmachine* m);      // fun [Env] S
int SCsignmachine(Mmachine* m);  // fun [] S
int SCfileSign(Mmachine* m);     // fun [P] S
int SCfilemd5(Mmachine* m);      // fun [P] S

// Rows in the order of the system package.
constexpr int SC_SIGNATURE_NATIVE_COUNT = 4;
extern const NativeDefinition SCsignatureNatives[SC_SIGNATURE_NATIVE_COUNT];
