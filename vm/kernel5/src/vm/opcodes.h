// The instruction set: one list of the 145 opcodes (identifier, name, operand kind) and one list of
// the built-in operators. The code writer, the disassembler, the tail-call scan and the interpreter's
// jump table are all generated from these lists.
#pragma once

#include <cstdint>

// Operand kinds, as stored in `bytecode`.
enum OperandKind : int {
  OPK_NONE = 0,
  OPK_BYTE = 1,    // unsigned 8 bits: local, field, tuple size, small integer
  OPK_INT16 = 2,   // unsigned 16 bits, little-endian: global reference index
  OPK_INT32 = 3,   // signed 32 bits, little-endian: integer constant, source line
  OPK_FLOAT = 4,   // IEEE-754 single, little-endian
  OPK_TARGET = 5,  // 32 bits: absolute byte offset in the same code block
  OPK_STRING = 6,  // 32-bit byte count L, then L bytes, no terminator
};

// X(identifier, disassembler name, operand kind), in opcode order from 0. The unnamed slots of the
// instruction set execute as `nop`; they are listed so that every byte value below 145 has a row.
#define ZELM_OPCODES(X)              \
  X(NOP, "nop", OPK_NONE)            \
  X(POP, "pop", OPK_NONE)            \
  X(DUP, "dup", OPK_NONE)            \
  X(PUSHNIL, "pushnil", OPK_NONE)    \
  X(JUMP, "jump", OPK_TARGET)        \
  X(JUMPIF, "jumpif", OPK_TARGET)    \
  X(JUMPIFNOT, "jumpifnot", OPK_TARGET) \
  X(CALLTUPLE, "calltuple", OPK_NONE) \
  X(CALL, "call", OPK_NONE)          \
  X(TAILCALL, "tailcall", OPK_NONE)  \
  X(NOP10, "nop10", OPK_NONE)        \
  X(RET, "ret", OPK_NONE)            \
  X(MKFUN, "mkfun", OPK_NONE)        \
  X(PUSHSTR, "pushstr", OPK_STRING)  \
  X(GETLOC, "getloc", OPK_BYTE)      \
  X(GETLOC0, "getloc0", OPK_NONE)    \
  X(GETLOC1, "getloc1", OPK_NONE)    \
  X(GETLOC2, "getloc2", OPK_NONE)    \
  X(GETLOC3, "getloc3", OPK_NONE)    \
  X(GETLOC4, "getloc4", OPK_NONE)    \
  X(GETLOC5, "getloc5", OPK_NONE)    \
  X(GETLOC6, "getloc6", OPK_NONE)    \
  X(GETLOC7, "getloc7", OPK_NONE)    \
  X(SETLOC, "setloc", OPK_BYTE)      \
  X(SETLOC0, "setloc0", OPK_NONE)    \
  X(SETLOC1, "setloc1", OPK_NONE)    \
  X(SETLOC2, "setloc2", OPK_NONE)    \
  X(SETLOC3, "setloc3", OPK_NONE)    \
  X(SETLOC4, "setloc4", OPK_NONE)    \
  X(SETLOC5, "setloc5", OPK_NONE)    \
  X(SETLOC6, "setloc6", OPK_NONE)    \
  X(SETLOC7, "setloc7", OPK_NONE)    \
  X(GETGLOB, "getglob", OPK_INT16)   \
  X(GETGLOB0, "getglob0", OPK_NONE)  \
  X(GETGLOB1, "getglob1", OPK_NONE)  \
  X(GETGLOB2, "getglob2", OPK_NONE)  \
  X(GETGLOB3, "getglob3", OPK_NONE)  \
  X(GETGLOB4, "getglob4", OPK_NONE)  \
  X(GETGLOB5, "getglob5", OPK_NONE)  \
  X(GETGLOB6, "getglob6", OPK_NONE)  \
  X(GETGLOB7, "getglob7", OPK_NONE)  \
  X(SETGLOB, "setglob", OPK_INT16)   \
  X(SETGLOB0, "setglob0", OPK_NONE)  \
  X(SETGLOB1, "setglob1", OPK_NONE)  \
  X(SETGLOB2, "setglob2", OPK_NONE)  \
  X(SETGLOB3, "setglob3", OPK_NONE)  \
  X(SETGLOB4, "setglob4", OPK_NONE)  \
  X(SETGLOB5, "setglob5", OPK_NONE)  \
  X(SETGLOB6, "setglob6", OPK_NONE)  \
  X(SETGLOB7, "setglob7", OPK_NONE)  \
  X(MKTAB, "mktab", OPK_NONE)        \
  X(SIZETAB, "sizetab", OPK_NONE)    \
  X(GETTAB, "gettab", OPK_NONE)      \
  X(SETTAB, "settab", OPK_NONE)      \
  X(CHKTAB, "chktab", OPK_NONE)      \
  X(MKTUPLE, "mktuple", OPK_BYTE)    \
  X(MKTUPLE1, "mktuple1", OPK_NONE)  \
  X(MKTUPLE2, "mktuple2", OPK_NONE)  \
  X(GETFIELD, "getfield", OPK_BYTE)  \
  X(GETFIELD0, "getfield0", OPK_NONE) \
  X(GETFIELD1, "getfield1", OPK_NONE) \
  X(GETFIELD2, "getfield2", OPK_NONE) \
  X(GETFIELD3, "getfield3", OPK_NONE) \
  X(GETFIELD4, "getfield4", OPK_NONE) \
  X(GETFIELD5, "getfield5", OPK_NONE) \
  X(GETFIELD6, "getfield6", OPK_NONE) \
  X(GETFIELD7, "getfield7", OPK_NONE) \
  X(SETFIELD, "setfield", OPK_BYTE)  \
  X(SETFIELD0, "setfield0", OPK_NONE) \
  X(SETFIELD1, "setfield1", OPK_NONE) \
  X(SETFIELD2, "setfield2", OPK_NONE) \
  X(SETFIELD3, "setfield3", OPK_NONE) \
  X(SETFIELD4, "setfield4", OPK_NONE) \
  X(SETFIELD5, "setfield5", OPK_NONE) \
  X(SETFIELD6, "setfield6", OPK_NONE) \
  X(SETFIELD7, "setfield7", OPK_NONE) \
  X(PUSHINT, "pushint", OPK_INT32)   \
  X(PUSHINT0, "pushint0", OPK_NONE)  \
  X(PUSHINT1, "pushint1", OPK_NONE)  \
  X(PUSHINT2, "pushint2", OPK_NONE)  \
  X(PUSHBYTE, "pushbyte", OPK_BYTE)  \
  X(ADD, "add", OPK_NONE)            \
  X(INC, "inc", OPK_NONE)            \
  X(SUB, "sub", OPK_NONE)            \
  X(DEC, "dec", OPK_NONE)            \
  X(MUL, "mul", OPK_NONE)            \
  X(DIV, "div", OPK_NONE)            \
  X(MOD, "mod", OPK_NONE)            \
  X(NEG, "neg", OPK_NONE)            \
  X(AND, "and", OPK_NONE)            \
  X(OR, "or", OPK_NONE)              \
  X(EOR, "eor", OPK_NONE)            \
  X(NOT, "not", OPK_NONE)            \
  X(SHL, "shl", OPK_NONE)            \
  X(SHR, "shr", OPK_NONE)            \
  X(EQ, "eq", OPK_NONE)              \
  X(NE, "ne", OPK_NONE)              \
  X(LT, "lt", OPK_NONE)              \
  X(GT, "gt", OPK_NONE)              \
  X(LE, "le", OPK_NONE)              \
  X(GE, "ge", OPK_NONE)              \
  X(ANDB, "andb", OPK_NONE)          \
  X(ORB, "orb", OPK_NONE)            \
  X(NON, "non", OPK_NONE)            \
  X(PUSHFLOAT, "pushfloat", OPK_FLOAT) \
  X(PUSHFLOAT0, "pushfloat0", OPK_NONE) \
  X(PUSHFLOAT1, "pushfloat1", OPK_NONE) \
  X(ITOF, "itof", OPK_NONE)          \
  X(FTOI, "ftoi", OPK_NONE)          \
  X(ADDF, "addf", OPK_NONE)          \
  X(SUBF, "subf", OPK_NONE)          \
  X(MULF, "mulf", OPK_NONE)          \
  X(DIVF, "divf", OPK_NONE)          \
  X(NEGF, "negf", OPK_NONE)          \
  X(EQF, "eqf", OPK_NONE)            \
  X(NEF, "nef", OPK_NONE)            \
  X(LTF, "ltf", OPK_NONE)            \
  X(GTF, "gtf", OPK_NONE)            \
  X(LEF, "lef", OPK_NONE)            \
  X(GEF, "gef", OPK_NONE)            \
  X(COM, "com", OPK_NONE)            \
  X(COMV, "comv", OPK_NONE)          \
  X(BREAK, "break", OPK_NONE)        \
  X(ASSERT, "assert", OPK_INT32)     \
  X(ADDLOC, "addloc", OPK_NONE)      \
  X(REMLOC, "remloc", OPK_NONE)      \
  X(NOP126, "nop126", OPK_NONE)      \
  X(INCF, "incf", OPK_NONE)          \
  X(DECF, "decf", OPK_NONE)          \
  X(SQRF, "sqrf", OPK_NONE)          \
  X(ISZERO, "iszero", OPK_NONE)      \
  X(ISONE, "isone", OPK_NONE)        \
  X(ISTWO, "istwo", OPK_NONE)        \
  X(NOTONE, "notone", OPK_NONE)      \
  X(NOTTWO, "nottwo", OPK_NONE)      \
  X(SQR, "sqr", OPK_NONE)            \
  X(SWAP, "swap", OPK_NONE)          \
  X(SWAP2, "swap2", OPK_NONE)        \
  X(NOP138, "nop138", OPK_NONE)      \
  X(NOP139, "nop139", OPK_NONE)      \
  X(NOP140, "nop140", OPK_NONE)      \
  X(NOP141, "nop141", OPK_NONE)      \
  X(NOP142, "nop142", OPK_NONE)      \
  X(NOP143, "nop143", OPK_NONE)      \
  X(KECHO, "kEcho", OPK_NONE)

enum Opcode : uint8_t {
#define ZELM_OPCODE_ENUM(id, name, kind) OP_##id,
  ZELM_OPCODES(ZELM_OPCODE_ENUM)
#undef ZELM_OPCODE_ENUM
      OP_COUNT
};
static_assert(OP_COUNT == 145, "the instruction set has 145 opcodes");
static_assert(OP_RET == 11 && OP_PUSHSTR == 13 && OP_GETGLOB == 32 && OP_PUSHINT == 76 && OP_PUSHFLOAT == 104 &&
                  OP_ASSERT == 123 && OP_NOP126 == 126 && OP_SWAP2 == 137 && OP_KECHO == 144,
              "opcode rows out of order");

// Operand kind of every opcode (`bytecode`); opcodes 124 and above carry none.
extern const int bytecode[OP_COUNT];
// Disassembler names, indexed by opcode.
extern const char* const opcodeNames[OP_COUNT];

// Name of a byte value as an instruction; byte values above 144 run as `nop`.
const char* OPname(uint8_t op);
// Operand kind of a byte value; unknown byte values have none.
int OPoperandKind(uint8_t op);
// Little-endian operand readers; operands are not aligned.
inline uint32_t OPread16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t OPread32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Length in bytes of the instruction at `at` of a code of `length` bytes, operand included; 0 when
// the instruction runs past the end of the code.
uint32_t OPinstructionLength(const uint8_t* code, uint32_t at, uint32_t length);

// Built-in operators: X(name, argument count, type text, opcode), in lookup order.
#define ZELM_SPECIALS(X)                                                                             \
  X("sizetab", 1, "fun [tab u0] I", OP_SIZETAB)                                                       \
  X("mktab", 2, "fun [I u0] tab u0", OP_MKTAB)                                                        \
  X("add", 2, "fun [I I] I", OP_ADD)                                                                  \
  X("sub", 2, "fun [I I] I", OP_SUB)                                                                  \
  X("mul", 2, "fun [I I] I", OP_MUL)                                                                  \
  X("div", 2, "fun [I I] I", OP_DIV)                                                                  \
  X("mod", 2, "fun [I I] I", OP_MOD)                                                                  \
  X("neg", 1, "fun [I] I", OP_NEG)                                                                    \
  X("and", 2, "fun [I I] I", OP_AND)                                                                  \
  X("or", 2, "fun [I I] I", OP_OR)                                                                    \
  X("eor", 2, "fun [I I] I", OP_EOR)                                                                  \
  X("not", 1, "fun [I] I", OP_NOT)                                                                    \
  X("shl", 2, "fun [u0 u0] I", OP_SHL)                                                                \
  X("shr", 2, "fun [u0 u0] I", OP_SHR)                                                                \
  X("eq", 2, "fun [I I] I", OP_EQ)                                                                    \
  X("ne", 2, "fun [I I] I", OP_NE)                                                                    \
  X("lt", 2, "fun [I I] I", OP_LT)                                                                    \
  X("gt", 2, "fun [I I] I", OP_GT)                                                                    \
  X("le", 2, "fun [I I] I", OP_LE)                                                                    \
  X("ge", 2, "fun [I I] I", OP_GE)                                                                    \
  X("andb", 2, "fun [I I] I", OP_ANDB)                                                                \
  X("orb", 2, "fun [I I] I", OP_ORB)                                                                  \
  X("non", 1, "fun [I] I", OP_NON)                                                                    \
  X("itof", 1, "fun [I] F", OP_ITOF)                                                                  \
  X("ftoi", 1, "fun [F] I", OP_FTOI)                                                                  \
  X("addf", 2, "fun [F F] F", OP_ADDF)                                                                \
  X("subf", 2, "fun [F F] F", OP_SUBF)                                                                \
  X("mulf", 2, "fun [F F] F", OP_MULF)                                                                \
  X("divf", 2, "fun [F F] F", OP_DIVF)                                                                \
  X("negf", 1, "fun [F] F", OP_NEGF)                                                                  \
  X("eqf", 2, "fun [F F] I", OP_EQF)                                                                  \
  X("nef", 2, "fun [F F] I", OP_NEF)                                                                  \
  X("ltf", 2, "fun [F F] I", OP_LTF)                                                                  \
  X("gtf", 2, "fun [F F] I", OP_GTF)                                                                  \
  X("lef", 2, "fun [F F] I", OP_LEF)                                                                  \
  X("gef", 2, "fun [F F] I", OP_GEF)                                                                  \
  X("break", 0, "fun [] I", OP_BREAK)                                                                 \
  X("assert", 1, "fun [I] I", OP_ASSERT)                                                              \
  X("mknode", 2, "fun [fun [u0 u1] u2 u1] fun [u0] u2", OP_MKFUN)                                     \
  X("mkfun1", 2, "fun [fun [u0] u1 u0] fun [] u1", OP_MKFUN)                                          \
  X("mkfun2", 2, "fun [fun [u0 u1] u2 u1] fun [u0] u2", OP_MKFUN)                                     \
  X("mkfun3", 2, "fun [fun [u0 u1 u2] u3 u2] fun [u0 u1] u3", OP_MKFUN)                               \
  X("mkfun4", 2, "fun [fun [u0 u1 u2 u3] u4 u3] fun [u0 u1 u2] u4", OP_MKFUN)                         \
  X("mkfun5", 2, "fun [fun [u0 u1 u2 u3 u4] u5 u4] fun [u0 u1 u2 u3] u5", OP_MKFUN)                   \
  X("mkfun6", 2, "fun [fun [u0 u1 u2 u3 u4 u5] u6 u5] fun [u0 u1 u2 u3 u4] u6", OP_MKFUN)             \
  X("mkfun7", 2, "fun [fun [u0 u1 u2 u3 u4 u5 u6] u7 u6] fun [u0 u1 u2 u3 u4 u5] u7", OP_MKFUN)       \
  X("mkfun8", 2, "fun [fun [u0 u1 u2 u3 u4 u5 u6 u7] u8 u7] fun [u0 u1 u2 u3 u4 u5 u6] u8", OP_MKFUN)

struct Special {
  const char* name;
  int args;
  const char* type;
  uint8_t opcode;
};

constexpr int SPECIALS_COUNT = 47;
extern const Special specials[SPECIALS_COUNT];

// Row of the first built-in operator named exactly `name`, or -1.
int Mismagstd(const char* name);
