// The interpreter's run loop: one dispatch over the opcode byte through a jump table generated from
// the opcode list, each instruction a short case, with the common calls, returns and tuples done
// inline. The general calls, returns and closures are in interpreter_calls.cpp. Started by
// `Minterpreter` from natives, reflexes and command scripts.
#include "vm/interpreter.h"

#include <cstring>

#include "base/comm_values.h"
#include "log.h"
#include "machine.h"
#include "native_index.h"
#include "net/sck.h"
#include "record_sizes.h"
#include "settings.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"

Interpreter* Interpreter::current = nullptr;

// Jumps, calls and returns between two life tests: every loop and every recursion passes through
// them, so counting them alone bounds the time between tests without a count on every instruction.
static constexpr int32_t SLICE = 1 << 17;

static inline const uint8_t* codeOf(const Mmachine* m, int32_t bp) {
  return reinterpret_cast<const uint8_t*>(m->tape + OTOP(m->tapeEnd[bp + FRAME_CODE]) + HEADER_WORDS);
}

static inline uint32_t U(int32_t w) { return static_cast<uint32_t>(w); }
static inline int32_t S(uint32_t w) { return static_cast<int32_t>(w); }
// The lowest stack pointer that still leaves the reserve free above the heap: the room test of a
// push is one comparison against it. It changes only when the heap or the tape does.
static inline int32_t stackLimit(const Mmachine* m) {
  return static_cast<int32_t>(static_cast<int64_t>(m->heapTop) + m->reserve - m->tapeSize);
}
static inline int32_t truth(bool b) { return b ? ITOO(1) : ITOO(0); }

// Float to integer, truncated; NaN and values beyond 32 bits give the bit pattern of the lowest
// 32-bit integer, as the processor's conversion does, instead of undefined behaviour.
static inline int32_t floatToInt(float f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return ITOO(INT32_MIN);
  return ITOO(static_cast<int32_t>(f));
}

[[noreturn]] static void indexOutOfBounds(int32_t index, int32_t size) {
  merrlog(96, "vm/array", MERR_SYNTAX);
  throw Exception(MERR_SYNTAX, "(!) Array index (%d) is out of bounds. (Array size is %d.)\n", index, size);
}

// An index beyond a table: the error with run-time checks on, otherwise nothing is read or written.
static inline void outsideTable(int32_t index, int32_t size) {
  if (optionRuntimeChecks) indexOutOfBounds(index, size);
}

int Interpreter::exec(int first) {
  struct Restore {
    Interpreter* saved;
    ~Restore() { Interpreter::current = saved; }
  } restore{current};
  current = this;
  return _exec(first);
}

void Interpreter::room(int32_t words) {
  int r = MMneedMemory(machine, words, words);
  if (r) raise(r);
}

void Interpreter::raise(int code) { throw Exception(code); }

int Interpreter::_exec(int first) {
  Mmachine* const m = machine;
  pc = 0;
  fp = 0;
  bp = 0;
  if (first != OP_CALL && first != OP_CALLTUPLE) return merrlog(__LINE__, "vm/interp", MERR_SYNTAX);
  int32_t slice = SLICE;
  // The stack pointer, the program counter, the stack end and the current call's code, locals and
  // globals live in locals of the loop. They are saved to the machine and the interpreter before
  // anything that allocates, raises or calls (SAVE, CALLING), and reloaded after it (RELOAD),
  // because an allocation may move the tape and the blocks, and a call changes the frame.
  int32_t* sp = m->tapeEnd + m->pp;
  const uint8_t* code = nullptr;
  const uint8_t* ip = nullptr;  // the next instruction's byte
  // Locals and the push limit are read by most instructions: they are pinned to callee-saved
  // registers, which the allocator would otherwise give up to values used only around calls.
  register int32_t* locals asm("r14") = nullptr;
  int32_t globals = 0;
  register int32_t* limit asm("r13") = m->tapeEnd + stackLimit(m);
  // Calls and tuples are made inline unless every allocation must collect first; calls also unless
  // frames are developer-sized. Those take the general paths.
  bool fastAlloc = false;
  bool fastCalls = false;

// The stack is addressed from the tape end, which moves only when the tape grows.
#define STACK (m->tapeEnd)
#define SAVE() (m->pp = static_cast<int32_t>(sp - STACK))
#define RELOAD_FRAME()                                                                     \
  (sp = STACK + m->pp, code = codeOf(m, bp), locals = STACK + fp,                          \
   globals = OTOP(STACK[bp + FRAME_GLOBALS]), limit = STACK + stackLimit(m),                \
   fastAlloc = !MMgcEveryAlloc, fastCalls = fastAlloc && !ZELM_DEVELOPER)
#define OFFSET() static_cast<uint32_t>(ip - code)
// The code block may have moved too: the instruction pointer keeps its offset in it.
#define RELOAD()                \
  do {                          \
    uint32_t offset = OFFSET(); \
    RELOAD_FRAME();             \
    ip = code + offset;         \
  } while (0)
#define CALLING(expr) (pc = OFFSET(), SAVE(), (expr) ? true : (RELOAD_FRAME(), ip = code + pc, false))
#define FAIL(error) \
  do {              \
    SAVE();         \
    raise(error);   \
  } while (0)
#define W(i) (STACK[i])
#define TOP (*sp)
#define AT(k) (sp[k])
#define POP() (sp++)
#define PUSH(w)                                                   \
  do {                                                            \
    int32_t pushed = (w);                                         \
    *--sp = pushed;                                               \
    if (__builtin_expect(sp < limit, 0)) {                        \
      SAVE();                                                     \
      room(0);                                                    \
      RELOAD();                                                   \
    }                                                             \
  } while (0)
#define BYTE_OPERAND() (*ip++)
#define INT16_OPERAND() (ip += 2, OPread16(ip - 2))
#define INT32_OPERAND() (ip += 4, OPread32(ip - 4))
#define CASE(id) L_##id:
// Each instruction dispatches the next one itself; jumps, calls and returns count the slice, and
// the life test interrupts once per slice.
#define NEXT goto* jumpTable[*ip++]
#define BRANCH_NEXT                                       \
  do {                                                    \
    if (__builtin_expect(--slice == 0, 0)) goto lifeTest; \
    NEXT;                                                 \
  } while (0)
  // [a b] -> [expr], NIL when either is NIL.
#define BINARY(expr)                                              \
  {                                                               \
    int32_t b = TOP;                                              \
    POP();                                                        \
    int32_t a = TOP;                                              \
    TOP = (a == NIL || b == NIL) ? NIL : (expr);                  \
    NEXT;                                                         \
  }
  // [a b] -> [expr], or NIL when `nils` and either is NIL. A test is mostly followed by the
  // `jumpifnot` that consumes it: the branch is then taken here, as that instruction would take it.
#define COMPARE(expr, nils)                                              \
  {                                                                      \
    int32_t b = TOP;                                                     \
    POP();                                                               \
    int32_t a = TOP;                                                     \
    int32_t result = ((nils) && (a == NIL || b == NIL)) ? NIL : (expr);  \
    if (*ip == OP_JUMPIFNOT) {                                           \
      POP();                                                             \
      ip = result == 0 ? code + OPread32(ip + 1) : ip + 5;               \
      BRANCH_NEXT;                                                       \
    }                                                                    \
    TOP = result;                                                        \
    NEXT;                                                                \
  }
#define UNARY(expr)                                               \
  {                                                               \
    int32_t a = TOP;                                              \
    if (a != NIL) TOP = (expr);                                   \
    NEXT;                                                         \
  }
#define FLOAT_BINARY(expr) BINARY(FTOO(([](float x, float y) { return (expr); })(OTOF(a), OTOF(b))))
#define FLOAT_COMPARE(expr) BINARY(truth(([](float x, float y) { return (expr); })(OTOF(a), OTOF(b))))
#define FLOAT_UNARY(expr) UNARY(FTOO(([](float x) { return (expr); })(OTOF(a))))
#define GETLOC(k) \
  CASE(GETLOC##k) { PUSH(locals[-k]); NEXT; }
// A store is mostly followed by the pop of the stored value, which is done here without a dispatch.
#define SETLOC(k)           \
  CASE(SETLOC##k) {         \
    locals[-k] = TOP;       \
    if (*ip == OP_POP) {    \
      ip++;                 \
      POP();                \
    }                       \
    NEXT;                   \
  }
#define GLOBAL(k) MMstart(m, OTOP(MMfetch(m, globals, (k))))[1]
#define GETGLOB(k) \
  CASE(GETGLOB##k) { PUSH(GLOBAL(k)); NEXT; }
#define SETGLOB(k) \
  CASE(SETGLOB##k) { GLOBAL(k) = TOP; NEXT; }
#define GETFIELD(k) CASE(GETFIELD##k) GET_FIELD(k)
#define SETFIELD(k) CASE(SETFIELD##k) SET_FIELD(k)

  // Field k of the tuple on top replaces it; NIL for NIL or a field beyond the tuple.
#define GET_FIELD(k)                                                                  \
  {                                                                                   \
    uint32_t field = (k);                                                             \
    int32_t t = TOP;                                                                  \
    if (t != NIL) {                                                                   \
      int32_t b = OTOP(t);                                                            \
      TOP = field < U(MMsize(m, b)) ? MMfetch(m, b, static_cast<int32_t>(field)) : NIL; \
    }                                                                                 \
    NEXT;                                                                             \
  }
  // [t v] -> [v], field k of t := v when t is a tuple that has it.
#define SET_FIELD(k)                                                                     \
  {                                                                                      \
    uint32_t field = (k);                                                                \
    int32_t v = TOP;                                                                     \
    POP();                                                                               \
    int32_t t = TOP;                                                                     \
    if (t != NIL) {                                                                      \
      int32_t b = OTOP(t);                                                               \
      if (field < U(MMsize(m, b))) MMstore(m, b, static_cast<int32_t>(field), v);       \
      TOP = v;                                                                           \
    }                                                                                    \
    NEXT;                                                                                \
  }
  // Pops k words into a new tuple, the deepest as field 0, and pushes it. When the block fits, it is
  // made here as MMmalloc makes it, and the push limit rises by its size.
#define MAKE_TUPLE(k)                                                    \
  {                                                                      \
    int32_t fields = (k);                                                \
    int32_t need = fields + HEADER_WORDS;                                \
    int32_t b;                                                           \
    if (__builtin_expect(fastAlloc && sp - limit >= need, 1)) {          \
      b = m->heapTop;                                                    \
      m->tape[b] = (fields << 1) | TYPETAB;                              \
      m->tape[b + 1] = 0;                                                \
      m->heapTop = b + need;                                             \
      limit += need;                                                     \
    } else {                                                             \
      SAVE();                                                            \
      b = MMmalloc(m, fields, TYPETAB);                                  \
      if (b < 0) raise(MERR_MEMORY);                                     \
      RELOAD();                                                          \
    }                                                                    \
    for (int32_t i = 0; i < fields; i++) MMstore(m, b, i, AT(fields - 1 - i)); \
    sp += fields;                                                        \
    PUSH(PTOO(b));                                                       \
    NEXT;                                                                \
  }

  // Byte values above the last opcode run as `nop`.
#define JUMP_LABEL(id, name, kind) &&L_##id,
  static void* const opcodeLabels[OP_COUNT] = {ZELM_OPCODES(JUMP_LABEL)};
#undef JUMP_LABEL
  static void* jumpTable[256];
  if (!jumpTable[0]) {
    for (int i = 0; i < 256; i++) jumpTable[i] = i < OP_COUNT ? opcodeLabels[i] : opcodeLabels[OP_NOP];
  }

  try {
    if (CALLING(first == OP_CALL ? call(first) : spread())) return 1;

    NEXT;

  lifeTest:
    if (SCKtestLife() != 0) {
      SAVE();
      return merrlog(160, "vm/interp", MERR_SYNTAX);
    }
    slice = SLICE;
    NEXT;

    CASE(NOP) CASE(NOP10) CASE(NOP126) CASE(NOP138) CASE(NOP139) CASE(NOP140) CASE(NOP141) CASE(NOP142)
    CASE(NOP143) NEXT;
    CASE(POP) { POP(); NEXT; }
    CASE(DUP) { PUSH(TOP); NEXT; }
    CASE(PUSHNIL) CASE(BREAK) { PUSH(NIL); NEXT; }
    CASE(JUMP) {
      ip = code + OPread32(ip);
      BRANCH_NEXT;
    }
    CASE(JUMPIF) {
      uint32_t target = INT32_OPERAND();
      int32_t x = TOP;
      POP();
      if (x != 0) ip = code + target;
      BRANCH_NEXT;
    }
    CASE(JUMPIFNOT) {
      uint32_t target = INT32_OPERAND();
      int32_t x = TOP;
      POP();
      if (x == 0) ip = code + target;
      BRANCH_NEXT;
    }
    CASE(CALLTUPLE) {
      if (CALLING(spread())) return 1;
      BRANCH_NEXT;
    }
    CASE(CALL) {
      // A function without bound arguments: a compiled one whose frame fits gets its frame record
      // here, as enterCompiled pushes it, and a registered native runs here, as callNative runs it
      // outside developer mode. Anything else takes the general path.
      int32_t f = TOP;
      int32_t record = OTOP(f);
      if (__builtin_expect(f != NIL && record >= 0 && record < m->heapTop, 1)) {
        const int32_t* words = MMstart(m, record);
        int32_t extra = words[FUN_LOCALS];
        if (extra == NIL && words[FUN_BOUND] == NIL && !ZELM_DEVELOPER) {
          auto entry = reinterpret_cast<NativeFunction>(MMreadPointer(m, OTOP(words[FUN_CODE])));
          if (entry && PKnativeAt(OTOI(words[FUN_GLOBALS])) == entry) {
            POP();
            pc = OFFSET();
            SAVE();
            int r = entry(m);
            if (r) raise(r);
            RELOAD();
            BRANCH_NEXT;
          }
        }
        if (__builtin_expect(extra != NIL && words[FUN_BOUND] == NIL, 1)) {
          int32_t count = OTOI(extra);
          int32_t at = static_cast<int32_t>(sp - STACK);
          if (__builtin_expect(fastCalls && sp - limit >= static_cast<int64_t>(count) + FRAMESIZE, 1)) {
            int32_t newFp = at + OTOI(words[FUN_ARGS]);
            int32_t codeWord = words[FUN_CODE];
            int32_t globalsWord = words[FUN_GLOBALS];
            if (count > 0) {
              TOP = NIL;
              for (int32_t i = 1; i < count; i++) *--sp = NIL;
            } else {
              POP();
            }
            sp[-1] = f;
            sp[-2] = codeWord;
            sp[-3] = globalsWord;
            sp[-4] = ITOO(fp);
            sp[-5] = ITOO(bp);
            sp[-6] = ITOO(static_cast<int32_t>(OFFSET()));
            sp -= 6;
            bp = static_cast<int32_t>(sp - STACK);
            fp = newFp;
            code = reinterpret_cast<const uint8_t*>(m->tape + OTOP(codeWord) + HEADER_WORDS);
            ip = code;
            locals = STACK + newFp;
            globals = OTOP(globalsWord);
            BRANCH_NEXT;
          }
        }
      }
      if (CALLING(call(OP_CALL))) return 1;
      BRANCH_NEXT;
    }
    CASE(TAILCALL) {
      if (CALLING(call(OP_TAILCALL))) return 1;
      BRANCH_NEXT;
    }
    CASE(RET) {
      if (__builtin_expect(!ZELM_DEVELOPER, 1)) {
        // As ret() does: the result takes local 0's place and the caller's registers come back.
        int32_t frame = bp;
        int32_t calleeFp = fp;
        W(calleeFp) = TOP;
        uint32_t callerPc = U(OTOI(W(frame + FRAME_PC)));
        int32_t callerBp = OTOI(W(frame + FRAME_BP));
        int32_t callerFp = OTOI(W(frame + FRAME_FP));
        sp = STACK + calleeFp;
        bp = callerBp;
        fp = callerFp;
        if (callerFp == 0) {
          pc = callerPc;
          SAVE();
          return 1;
        }
        code = codeOf(m, callerBp);
        ip = code + callerPc;
        locals = STACK + callerFp;
        globals = OTOP(W(callerBp + FRAME_GLOBALS));
        BRANCH_NEXT;
      }
      if (CALLING(ret())) return 1;
      BRANCH_NEXT;
    }
    CASE(MKFUN) {
      SAVE();
      closure();
      RELOAD();
      NEXT;
    }
    CASE(PUSHSTR) {
      // A count that runs past the code block would copy bytes from outside it.
      uint32_t bytes = U(MMsize(m, OTOP(W(bp + FRAME_CODE)))) * 4;
      uint32_t at = OFFSET();
      if (bytes < at || bytes - at < 4) FAIL(MERR_SYNTAX);
      uint32_t n = OPread32(ip);
      if (n > bytes - at - 4) FAIL(MERR_SYNTAX);
      SAVE();
      int32_t b = MMmalloc(m, static_cast<int32_t>((n + 4) / 4 + 1), TYPEBUF);
      if (b < 0) raise(MERR_MEMORY);
      RELOAD();
      MMsetsizestr(m, b, static_cast<int32_t>(n));
      memcpy(MMstartstr(m, b), ip + 4, n);
      MMstartstr(m, b)[n] = 0;
      ip += 4 + n;
      PUSH(PTOO(b));
      NEXT;
    }
    CASE(GETLOC) {
      uint32_t k = BYTE_OPERAND();
      PUSH(locals[-static_cast<int32_t>(k)]);
      NEXT;
    }
    GETLOC(0) GETLOC(1) GETLOC(2) GETLOC(3) GETLOC(4) GETLOC(5) GETLOC(6) GETLOC(7)
    CASE(SETLOC) {
      uint32_t k = BYTE_OPERAND();
      locals[-static_cast<int32_t>(k)] = TOP;
      NEXT;
    }
    SETLOC(0) SETLOC(1) SETLOC(2) SETLOC(3) SETLOC(4) SETLOC(5) SETLOC(6) SETLOC(7)
    CASE(GETGLOB) {
      int32_t k = static_cast<int32_t>(INT16_OPERAND());
      PUSH(GLOBAL(k));
      NEXT;
    }
    GETGLOB(0) GETGLOB(1) GETGLOB(2) GETGLOB(3) GETGLOB(4) GETGLOB(5) GETGLOB(6) GETGLOB(7)
    CASE(SETGLOB) {
      int32_t k = static_cast<int32_t>(INT16_OPERAND());
      GLOBAL(k) = TOP;
      NEXT;
    }
    SETGLOB(0) SETGLOB(1) SETGLOB(2) SETGLOB(3) SETGLOB(4) SETGLOB(5) SETGLOB(6) SETGLOB(7)
    CASE(MKTAB) {
      int32_t n = AT(1);
      if (n == NIL) {
        POP();
        NEXT;
      }
      int32_t size = OTOI(n);
      if (size < 0) {
        SAVE();
        merrlog(21, "vm/array", MERR_SYNTAX);
        throw Exception(MERR_SYNTAX, "(!) Size of new array is illegal (%d)\n", size);
      }
      SAVE();
      int32_t b = MMmalloc(m, size, TYPETAB);
      if (b < 0) raise(MERR_MEMORY);
      RELOAD();
      int32_t x = TOP;
      for (int32_t i = 0; i < size; i++) MMstore(m, b, i, x);
      POP();
      TOP = PTOO(b);
      NEXT;
    }
    CASE(SIZETAB) UNARY(ITOO(MMsize(m, OTOP(a))))
    CASE(GETTAB) {
      int32_t i = TOP;
      POP();
      int32_t t = TOP;
      if (t == NIL || i == NIL) {
        TOP = NIL;
        NEXT;
      }
      int32_t b = OTOP(t);
      if (U(OTOI(i)) < U(MMsize(m, b))) {
        TOP = MMfetch(m, b, OTOI(i));
      } else {
        SAVE();
        outsideTable(OTOI(i), MMsize(m, b));
        TOP = NIL;
      }
      NEXT;
    }
    CASE(SETTAB) {
      int32_t v = TOP;
      int32_t i = AT(1);
      int32_t t = AT(2);
      sp += 2;
      if (t == NIL || i == NIL) {
        TOP = NIL;
        NEXT;
      }
      int32_t b = OTOP(t);
      if (U(OTOI(i)) < U(MMsize(m, b))) {
        MMstore(m, b, OTOI(i), v);
      } else {
        SAVE();
        outsideTable(OTOI(i), MMsize(m, b));
      }
      TOP = v;
      NEXT;
    }
    CASE(CHKTAB) {
      int32_t i = AT(0);
      int32_t t = AT(1);
      if (t != NIL && i != NIL && U(OTOI(i)) >= U(MMsize(m, OTOP(t)))) {
        SAVE();
        indexOutOfBounds(OTOI(i), MMsize(m, OTOP(t)));
      }
      NEXT;
    }
    CASE(MKTUPLE) MAKE_TUPLE(BYTE_OPERAND())
    CASE(MKTUPLE1) MAKE_TUPLE(1)
    CASE(MKTUPLE2) MAKE_TUPLE(2)
    CASE(GETFIELD) GET_FIELD(BYTE_OPERAND())
    GETFIELD(0) GETFIELD(1) GETFIELD(2) GETFIELD(3) GETFIELD(4) GETFIELD(5) GETFIELD(6) GETFIELD(7)
    CASE(SETFIELD) SET_FIELD(BYTE_OPERAND())
    SETFIELD(0) SETFIELD(1) SETFIELD(2) SETFIELD(3) SETFIELD(4) SETFIELD(5) SETFIELD(6) SETFIELD(7)
    CASE(PUSHINT) {
      int32_t v = S(INT32_OPERAND());
      PUSH(ITOO(v));
      NEXT;
    }
    CASE(PUSHINT0) { PUSH(ITOO(0)); NEXT; }
    CASE(PUSHINT1) { PUSH(ITOO(1)); NEXT; }
    CASE(PUSHINT2) { PUSH(ITOO(2)); NEXT; }
    CASE(PUSHBYTE) {
      int32_t v = BYTE_OPERAND();
      PUSH(ITOO(v));
      NEXT;
    }
    // Integer instructions work on the stored words, in unsigned arithmetic so that they wrap.
    CASE(ADD) BINARY(S(U(a) + U(b)))
    CASE(INC) UNARY(S(U(a) + 2u))
    CASE(SUB) BINARY(S(U(a) - U(b)))
    CASE(DEC) UNARY(S(U(a) - 2u))
    CASE(MUL) BINARY(S(U(a) * U(OTOI(b))))
    CASE(DIV) {
      if (TOP == 0 && AT(1) != NIL) FAIL(MERR_DIVISION);
      BINARY(ITOO(OTOI(a) / OTOI(b)))
    }
    CASE(MOD) {
      if (TOP == 0 && AT(1) != NIL) FAIL(MERR_DIVISION);
      BINARY(ITOO(OTOI(a) % OTOI(b)))
    }
    CASE(NEG) UNARY(S(0u - U(a)))
    CASE(AND) BINARY(a & b)
    CASE(OR) BINARY(a | b)
    CASE(EOR) BINARY(a ^ b)
    CASE(NOT) UNARY(~a & ~1)
    CASE(SHL) BINARY(S(U(a) << (OTOI(b) & 31)))
    CASE(SHR) BINARY((a >> (OTOI(b) & 31)) & ~1)
    CASE(EQ) COMPARE(truth(a == b), false)
    CASE(NE) COMPARE(truth(a != b), false)
    CASE(LT) COMPARE(truth(a < b), true)
    CASE(GT) COMPARE(truth(a > b), true)
    CASE(LE) COMPARE(truth(a <= b), true)
    CASE(GE) COMPARE(truth(a >= b), true)
    CASE(ANDB) BINARY(truth(a != 0 && b != 0))
    CASE(ORB) BINARY(truth(a != 0 || b != 0))
    CASE(NON) UNARY(truth(a == 0))
    CASE(PUSHFLOAT) {
      int32_t v = S(INT32_OPERAND());
      PUSH(v & ~1);
      NEXT;
    }
    CASE(PUSHFLOAT0) { PUSH(FTOO(0.0f)); NEXT; }
    CASE(PUSHFLOAT1) { PUSH(FTOO(1.0f)); NEXT; }
    CASE(ITOF) UNARY(FTOO(static_cast<float>(OTOI(a))))
    CASE(FTOI) UNARY(floatToInt(OTOF(a)))
    CASE(ADDF) FLOAT_BINARY(x + y)
    CASE(SUBF) FLOAT_BINARY(x - y)
    CASE(MULF) FLOAT_BINARY(x * y)
    CASE(DIVF) {
      if (TOP != NIL && AT(1) != NIL && OTOF(TOP) == 0.0f) FAIL(MERR_DIVISION);
      FLOAT_BINARY(x / y)
    }
    CASE(NEGF) UNARY(S(U(a) ^ 0x80000000u))
    CASE(EQF) FLOAT_COMPARE(x == y)
    CASE(NEF) FLOAT_COMPARE(x != y)
    CASE(LTF) FLOAT_COMPARE(x < y)
    CASE(GTF) FLOAT_COMPARE(x > y)
    CASE(LEF) FLOAT_COMPARE(x <= y)
    CASE(GEF) FLOAT_COMPARE(x >= y)
    CASE(COM) {
      SAVE();
      int r = MBcom(m);
      if (r) raise(r);
      RELOAD();
      NEXT;
    }
    CASE(COMV) {
      SAVE();
      int r = MBcomv(m);
      if (r) raise(r);
      RELOAD();
      NEXT;
    }
    CASE(ASSERT) {
      int32_t line = S(INT32_OPERAND());
      int32_t t = TOP;
      TOP = NIL;
      SAVE();
      if (t == NIL) assertionFailed(line, "Null assertion");
      if (t == 0) assertionFailed(line, "Assertion violated");
      NEXT;
    }
    CASE(ADDLOC) {
      SAVE();
      merrlog(100, "vm/debug", MERR_SYNTAX);
      throw Exception(MERR_SYNTAX, "Interpreter::exec(): internal error: 'addloc'\n");
    }
    CASE(REMLOC) {
      SAVE();
      merrlog(121, "vm/debug", MERR_SYNTAX);
      throw Exception(MERR_SYNTAX, "Interpreter::exec(): internal error: 'remloc'\n");
    }
    CASE(INCF) FLOAT_UNARY(x + 1.0f)
    CASE(DECF) FLOAT_UNARY(x - 1.0f)
    CASE(SQRF) FLOAT_UNARY(x * x)
    CASE(ISZERO) { TOP = truth(TOP == ITOO(0)); NEXT; }
    CASE(ISONE) { TOP = truth(TOP == ITOO(1)); NEXT; }
    CASE(ISTWO) { TOP = truth(TOP == ITOO(2)); NEXT; }
    CASE(NOTONE) { TOP = truth(TOP != ITOO(1)); NEXT; }
    CASE(NOTTWO) { TOP = truth(TOP != ITOO(2)); NEXT; }
    CASE(SQR) UNARY(S(U(a) * U(OTOI(a))))
    CASE(SWAP) {
      int32_t t = TOP;
      TOP = AT(1);
      AT(1) = t;
      NEXT;
    }
    CASE(SWAP2) {
      int32_t t = TOP;
      TOP = AT(2);
      AT(2) = t;
      NEXT;
    }
    CASE(KECHO) {
      MMechostr(0, "kEcho : %d %d %d !!!\n", OTOI(AT(0)), OTOI(AT(1)), OTOI(AT(2)));
      NEXT;
    }
  } catch (const Exception& caught) {
    Exception e(caught);
    if (e.length() > 0) MMechostr(2, "%s", e.what());
    Mprinterror(e.code());
    if (ZELM_DEVELOPER) printCallStack();
    m->error = e.code();
    return e.code();
  }
}

int Minterpreter2(Mmachine* m, int first) {
  Interpreter interpreter(m);
  return interpreter.exec(first);
}

int Minterpreter(Mmachine* m) { return Minterpreter2(m, OP_CALL); }
