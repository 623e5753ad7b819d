// The machine's rights mask and the letters of its bits; guarded natives call SChasRights.
#include "rights.h"

#include "machine.h"

// Keeps one process-wide mask that _setrights narrows, _getrights reports and SChasRights tests
// before a guarded operation.
uint32_t ZelmRights = 0xFFFFFFFFu;

const RightLetter RightLetters[RIGHT_COUNT] = {
    {C_RIGHT, 'C'}, {S_RIGHT, 'S'}, {D_RIGHT, 'D'}, {M_RIGHT, 'M'},
    {R_RIGHT, 'R'}, {W_RIGHT, 'W'}, {K_RIGHT, 'K'}, {X_RIGHT, 'X'},
};

// Comparing with `rights` demands every bit asked: a mask of 0x01 fails a request for 0x81, and a
// request for 0 succeeds.
bool SChasRights(uint32_t rights) { return (ZelmRights & rights) == rights; }

void SCendcodeRights(char* text, uint32_t mask) {
  int n = 0;
  // Stopping before the X row keeps the text within seven letters and the NUL, even when all 32
  // bits are set.
  for (int i = 0; i < RIGHTS_TEXT_LETTERS; i++) {
    if (mask & RightLetters[i].bit) text[n++] = RightLetters[i].letter;
  }
  text[n] = 0;
}

int _getrights(Mmachine* m) { return MMpush(m, ITOO(static_cast<int32_t>(ZelmRights))) ? -1 : 0; }

int _setrights(Mmachine* m) {
  int32_t w = MMget(m, 0);
  // NIL stays on the stack as the result; otherwise the new mask overwrites the argument in its
  // slot.
  if (w == NIL) return 0;
  ZelmRights &= static_cast<uint32_t>(OTOI(w));
  MMset(m, 0, ITOO(static_cast<int32_t>(ZelmRights)));
  return 0;
}

const NativeDefinition RightsRows[RIGHTS_ROWS] = {
    {"C_Rights", NATIVE_CONSTANT, "I", ITOO(C_RIGHT)},
    {"S_Rights", NATIVE_CONSTANT, "I", ITOO(S_RIGHT)},
    {"D_Rights", NATIVE_CONSTANT, "I", ITOO(D_RIGHT)},
    {"M_Rights", NATIVE_CONSTANT, "I", ITOO(M_RIGHT)},
    {"R_Rights", NATIVE_CONSTANT, "I", ITOO(R_RIGHT)},
    {"W_Rights", NATIVE_CONSTANT, "I", ITOO(W_RIGHT)},
    {"K_Rights", NATIVE_CONSTANT, "I", ITOO(K_RIGHT)},
    {"_getrights", 0, "fun [] I", NATIVE_FUNCTION(_getrights)},
    {"_setrights", 1, "fun [I] I", NATIVE_FUNCTION(_setrights)},
};
