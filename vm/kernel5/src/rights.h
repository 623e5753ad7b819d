// The rights mask of the machine: which guarded operations its scripts may still perform. Natives
// that open channels, servers, packs or child processes test it; a machine can only clear bits.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

extern uint32_t ZelmRights;  // all bits set at program load

struct RightLetter {
  uint32_t bit;
  char letter;
};

constexpr uint32_t C_RIGHT = 0x01;  // open a channel to an address
constexpr uint32_t S_RIGHT = 0x02;  // open a server
constexpr uint32_t D_RIGHT = 0x04;  // open a channel to another host
constexpr uint32_t M_RIGHT = 0x08;  // boot leaves the cache alone
constexpr uint32_t R_RIGHT = 0x10;  // check a pack by a plain name
constexpr uint32_t W_RIGHT = 0x20;  // store or modify a pack under a plain name
constexpr uint32_t K_RIGHT = 0x40;  // store a signed pack
constexpr uint32_t X_RIGHT = 0x80;  // run a shell command as a child process

constexpr int RIGHT_COUNT = 8;
// The letters that stand for the bits in a written rights text, in writing order.
extern const RightLetter RightLetters[RIGHT_COUNT];

// True when the machine still holds every bit of `rights`.
bool SChasRights(uint32_t rights);

// A written rights text carries the seven machine rights C to K; the child-process bit stays with
// the machine that holds it.
constexpr int RIGHTS_TEXT_LETTERS = 7;
constexpr int RIGHTS_TEXT_SIZE = RIGHTS_TEXT_LETTERS + 1;
// Writes the letters of the bits C to K set in `mask`, in writing order, then a NUL
// (RIGHTS_TEXT_SIZE bytes).
void SCendcodeRights(char* text, uint32_t mask);

// The natives of the rights in the system package: fun [] I and fun [I] I.
int _getrights(Mmachine* m);
// Rights can only be taken away: the mask becomes mask AND the argument; NIL changes nothing.
int _setrights(Mmachine* m);

// The "zelmsys.pkg" rows of the rights: the seven constants, then the two natives.
constexpr int RIGHTS_ROWS = 9;
extern const NativeDefinition RightsRows[RIGHTS_ROWS];
