// The "BigNum" package: scripts' 128-bit integers (type BigN, a 4-word raw block holding the
// 16-byte number) over the CR routines. The kernel's system-package start-up calls ZELMloadBN.
#pragma once

#include "natives.h"

struct Mmachine;

constexpr int BIGNUM_ROWS = 28;
constexpr int32_t BIGNUM_VALUE_WORDS = 4;
// Block sizes of BigListFromString and BigListToString, and the largest k of BigToStringn.
constexpr int32_t BIGNUM_MIN_CHUNK = 1;
constexpr int32_t BIGNUM_MAX_CHUNK = 15;

// Row 0 declares the type; the others are the natives in the order scripts have always seen them.
extern const NativeDefinition bignum[BIGNUM_ROWS];

// Registers the table as the package "BigNum" in front of the environment on top of the stack.
int ZELMloadBN(Mmachine* m);
