// The package loading natives of the system package: packages of source from the partitions or
// from a string, native packages by name, type-checks that keep nothing, and the name test; also
// the monotonic tick count. Scripts call them; the boot script loads the supervisor with _load.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

int SCload(Mmachine* m);
int SCloadS(Mmachine* m);
int SCloadhard(Mmachine* m);
int SCtestpak(Mmachine* m);
int SCtestpakS(Mmachine* m);
int SCtest_exist(Mmachine* m);

// The type checker's include: loads the package named by the string on top as _load does and, on
// success, writes the channel's new environment into the checking context's environment slot.
// 0, or -2 (logged).
int SPloadInclude(Mmachine* m, int32_t context);

// Milliseconds of the monotonic clock, brought into the range of an integer value word.
int32_t ZELMtickcount();
// The range rule: t above 1073741822 gives t - 1073741823 (2^31 - 1 wraps to -2^30), t below
// -1073741823 gives 0, any other t itself.
int32_t ZELMtickRange(int32_t t);
int SCtickcount(Mmachine* m);

constexpr int LOAD_NATIVE_ROWS = 6;
extern const NativeDefinition LoadNativeRows[LOAD_NATIVE_ROWS];
constexpr int TICK_COUNT_ROWS = 1;
extern const NativeDefinition TickCountRows[TICK_COUNT_ROWS];
