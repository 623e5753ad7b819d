// Tables generated from the opcode and built-in operator lists, and the helpers that code scanners
// (tail-call rewriting, disassembly) use to step over instructions.
#include "vm/opcodes.h"

#include <cstring>

const int bytecode[OP_COUNT] = {
#define ZELM_OPCODE_KIND(id, name, kind) kind,
    ZELM_OPCODES(ZELM_OPCODE_KIND)
#undef ZELM_OPCODE_KIND
};

const char* const opcodeNames[OP_COUNT] = {
#define ZELM_OPCODE_NAME(id, name, kind) name,
    ZELM_OPCODES(ZELM_OPCODE_NAME)
#undef ZELM_OPCODE_NAME
};

const Special specials[SPECIALS_COUNT] = {
#define ZELM_SPECIAL_ROW(name, args, type, op) {name, args, type, op},
    ZELM_SPECIALS(ZELM_SPECIAL_ROW)
#undef ZELM_SPECIAL_ROW
};

const char* OPname(uint8_t op) { return op < OP_COUNT ? opcodeNames[op] : opcodeNames[OP_NOP]; }

int OPoperandKind(uint8_t op) { return op < OP_ADDLOC ? bytecode[op] : OPK_NONE; }

uint32_t OPinstructionLength(const uint8_t* code, uint32_t at, uint32_t length) {
  if (at >= length) return 0;
  uint64_t size = 1;
  switch (OPoperandKind(code[at])) {
    case OPK_BYTE: size += 1; break;
    case OPK_INT16: size += 2; break;
    case OPK_INT32:
    case OPK_FLOAT:
    case OPK_TARGET: size += 4; break;
    case OPK_STRING: {
      if (static_cast<uint64_t>(at) + 5 > length) return 0;
      size += 4 + static_cast<uint64_t>(OPread32(code + at + 1));
      break;
    }
    default: break;
  }
  if (static_cast<uint64_t>(at) + size > length) return 0;
  return static_cast<uint32_t>(size);
}

int Mismagstd(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < SPECIALS_COUNT; i++)
    if (std::strcmp(specials[i].name, name) == 0) return i;
  return -1;
}
