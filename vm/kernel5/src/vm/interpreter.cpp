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
#include "zelm_main.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"

Interpreter* Interpreter::current = nullptr;

// Jumps and calls between two life tests: every loop and every recursion passes through them, so
// counting them alone bounds the time between tests without a count on every instruction.
static constexpr int32_t SLICE = 1 << 17;
// Words of a frame record outside developer mode, which adds two, and the header of a function
// record there.
static constexpr int32_t FAST_FRAME_WORDS = 6;
static constexpr int32_t FAST_FUNCTION_HEADER = static_cast<int32_t>(MM_FUNCTION_MARK | (5 << 1) | TYPETAB);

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

// The entry point of a native's function record, when native registration handed it out.
static inline NativeFunction nativeEntry(const Mmachine* m, const int32_t* words) {
  auto entry = reinterpret_cast<NativeFunction>(MMreadPointer(m, OTOP(words[FUN_CODE])));
  return entry && PKnativeAt(OTOI(words[FUN_GLOBALS])) == entry ? entry : nullptr;
}

static inline int32_t fieldOfTuple(const Mmachine* m, int32_t t, uint32_t field) {
  return field < MMtupleFields(m, t) ? m->tape[OTOP(t) + HEADER_WORDS + field] : NIL;
}

// A local kept in a named callee-saved register on x86-64; an ordinary local elsewhere.
#if defined(__x86_64__)
#define PINNED(type, name, reg) register type name asm(reg)
#else
#define PINNED(type, name, reg) type name
#endif

// Instructions that check the room for what they push or allocate, so that a held operand can be
// pushed before them without a test (see PUSH_INTO_RESERVE_THEN).
#define ZELM_RESERVE_PUSHERS(X) X(CALL) X(TAILCALL) X(MKTUPLE) X(MKTUPLE1)
// Pairs, made of the held words when the block fits (see HELD_TUPLE).
#define ZELM_HELD_TUPLES(X) X(MKTUPLE2)

// The instructions that take held words (see PRODUCE below). With one word held: those of one or
// two operands, field reads, local stores, pops, conditional jumps, returns and the producers; with
// two held: those of two operands, field reads, local stores, pops, returns and the producers.
#define ZELM_BINARIES(X)                                                                                   \
  X(ADD) X(SUB) X(MUL) X(DIV) X(MOD) X(AND) X(OR) X(EOR) X(SHL) X(SHR) X(EQ) X(NE) X(LT) X(GT) X(LE) X(GE) \
  X(ANDB) X(ORB) X(ADDF) X(SUBF) X(MULF) X(DIVF) X(EQF) X(NEF) X(LTF) X(GTF) X(LEF) X(GEF)
#define ZELM_PRODUCERS(X)                                                                                    \
  X(GETLOC) X(GETLOC0) X(GETLOC1) X(GETLOC2) X(GETLOC3) X(GETLOC4) X(GETLOC5) X(GETLOC6) X(GETLOC7)          \
  X(PUSHINT) X(PUSHINT0) X(PUSHINT1) X(PUSHINT2) X(PUSHBYTE) X(PUSHFLOAT) X(PUSHFLOAT0) X(PUSHFLOAT1)        \
  X(GETGLOB) X(GETGLOB0) X(GETGLOB1) X(GETGLOB2) X(GETGLOB3) X(GETGLOB4) X(GETGLOB5) X(GETGLOB6) X(GETGLOB7) \
  X(PUSHNIL) X(DUP)
#define ZELM_FIELDS_AND_LOCALS(X)                                                                         \
  X(GETFIELD0) X(GETFIELD1) X(GETFIELD2) X(GETFIELD3) X(GETFIELD4) X(GETFIELD5) X(GETFIELD6) X(GETFIELD7) \
  X(SETLOC0) X(SETLOC1) X(SETLOC2) X(SETLOC3) X(SETLOC4) X(SETLOC5) X(SETLOC6) X(SETLOC7) X(POP)
#define ZELM_OPERAND_CONSUMERS(X)                                                               \
  ZELM_BINARIES(X) ZELM_PRODUCERS(X) ZELM_FIELDS_AND_LOCALS(X) ZELM_RESERVE_PUSHERS(X)          \
  ZELM_HELD_TUPLES(X) X(JUMPIF) X(JUMPIFNOT) X(SIZETAB) X(INC) X(DEC) X(NEG) X(NOT) X(NON) X(ITOF) \
  X(FTOI) X(NEGF) X(SQR) X(INCF) X(DECF) X(SQRF) X(RET)
#define ZELM_PAIR_CONSUMERS(X)                                                                        \
  ZELM_BINARIES(X) ZELM_PRODUCERS(X) ZELM_FIELDS_AND_LOCALS(X) ZELM_RESERVE_PUSHERS(X) ZELM_HELD_TUPLES(X) \
  X(RET)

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
  // Locals, the held word (see PRODUCE) and the dispatch tables are used by most instructions: they
  // are pinned to callee-saved registers, which the allocator would otherwise give up to values used
  // only around calls. The push limit is only compared with, and the second held word is used less:
  // they stay where the allocator puts them. (i386 has no such registers to spare.)
  PINNED(int32_t*, locals, "r14") = nullptr;
  PINNED(int32_t, operand, "r13") = 0;
  int32_t second = 0;
  int32_t globals = 0;
  int32_t* limit = m->tapeEnd + stackLimit(m);
  // Calls and tuples are made inline unless every allocation must collect first; calls also unless
  // frames are developer-sized. Those take the general paths. The tuples read the machine's flag
  // itself (a local read there would be kept in a register through every dispatch); the calls
  // compare a function's header with `fastHeader`, the header of a function record when they may
  // be made inline, and otherwise a header no block has, so that one comparison tells both.
  int32_t fastHeader = -1;

// The stack is addressed from the tape end, which moves only when the tape grows.
#define STACK (m->tapeEnd)
#define SAVE() (m->pp = static_cast<int32_t>(sp - STACK))
#define RELOAD_FRAME()                                                       \
  (sp = STACK + m->pp, code = codeOf(m, bp), locals = STACK + fp,            \
   globals = OTOP(STACK[bp + FRAME_GLOBALS]), limit = STACK + stackLimit(m), \
   fastHeader = !MMgcEveryAlloc && !ZELM_DEVELOPER ? FAST_FUNCTION_HEADER : -1)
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
#define PUSH(w)                            \
  do {                                     \
    int32_t pushed = (w);                  \
    *--sp = pushed;                        \
    if (__builtin_expect(sp < limit, 0)) { \
      SAVE();                              \
      room(0);                             \
      RELOAD();                            \
    }                                      \
  } while (0)
#define BYTE_OPERAND() (*ip++)
#define INT16_OPERAND() (ip += 2, OPread16(ip - 2))
#define INT32_OPERAND() (ip += 4, OPread32(ip - 4))
#define CASE(id) L_##id:
// Each instruction dispatches the next one itself; jumps and calls count the slice, and the life
// test interrupts once per slice.
#define NEXT             \
  do {                   \
    unsigned op = *ip;   \
    ip++;                \
    goto* jumpTable[op]; \
  } while (0)
#define BRANCH_NEXT                                       \
  do {                                                    \
    if (__builtin_expect(--slice == 0, 0)) goto lifeTest; \
    NEXT;                                                 \
  } while (0)
// After a native: one that ran long (a query, a parse, a request it ended when the machine was asked
// to close) is not followed by the rest of a slice of calls like it.
#define NATIVE_NEXT                                                                            \
  do {                                                                                         \
    if (__builtin_expect(ZelmQuit.load(std::memory_order_relaxed) != 0, 0)) goto lifeTest; \
    BRANCH_NEXT;                                                                               \
  } while (0)
  // The words an instruction would leave on top (constants, locals, fields, results) are held
  // instead, one in `operand`, or two, the upper in `second`, and the next instruction is
  // dispatched through the table of that state: those that consume them (arithmetic, tests, field
  // reads, stores, pops: their O_ forms with one held, T_ forms with two) take them from there,
  // saving pushes, pops and dispatches; every other instruction has them pushed first (its P_ or Q_
  // form), so the stack is exact whenever anything else may look at it or allocate.
#define PRODUCE(w)           \
  do {                       \
    operand = (w);           \
    goto* operandTable[*ip]; \
  } while (0)
#define PRODUCE_SECOND(w) \
  do {                    \
    second = (w);         \
    goto* pairTable[*ip]; \
  } while (0)
  // Pushes the lower of two held words; the upper becomes the one held.
#define PUSH_OPERAND_KEEP_SECOND() \
  do {                             \
    int32_t upper = second;        \
    PUSH(operand);                 \
    operand = upper;               \
  } while (0)
  // A producer in its three forms: nothing held, one held, two held (the lower is pushed).
#define PRODUCER(id, value)   \
  T_##id : ip++;              \
  PUSH_OPERAND_KEEP_SECOND(); \
  PRODUCE_SECOND(value);      \
  O_##id : ip++;              \
  PRODUCE_SECOND(value);      \
  CASE(id) PRODUCE(value);
  // An instruction of two operands in its three forms: both on the stack, the right one held, both
  // held.
#define BOTH(id, kind, ...)                 \
  CASE(id) {                                \
    int32_t rhs = TOP;                      \
    POP();                                  \
    kind(FROM_STACK, rhs, __VA_ARGS__)      \
  }                                         \
  O_##id : {                                \
    ip++;                                   \
    kind(FROM_STACK, operand, __VA_ARGS__)  \
  }                                         \
  T_##id : {                                \
    ip++;                                   \
    kind(FROM_OPERAND, second, __VA_ARGS__) \
  }
#define FROM_STACK(a) \
  int32_t a = TOP;    \
  POP();
#define FROM_OPERAND(a) int32_t a = operand;
  // a (taken by `take`) with b -> [expr], NIL when either is NIL.
#define BINARY_ON(take, right, expr)                        \
  {                                                         \
    int32_t b = (right);                                    \
    take(a) PRODUCE((a == NIL || b == NIL) ? NIL : (expr)); \
  }
  // NIL first: NIL divided by zero is NIL, not a division error.
#define DIVISION_ON(take, right, expr)                                 \
  {                                                                    \
    int32_t b = (right);                                               \
    take(a) if (__builtin_expect(a == NIL || b == NIL || b == 0, 0)) { \
      if (a == NIL || b == NIL) PRODUCE(NIL);                          \
      FAIL(MERR_DIVISION);                                             \
    }                                                                  \
    PRODUCE(expr);                                                     \
  }
  // a with b -> [expr], or NIL when `nils` and either is NIL. A test is mostly followed by the
  // `jumpifnot` that consumes it: the branch is then taken here, as that instruction would take it.
#define COMPARE_ON(take, right, expr, nils)                          \
  {                                                                  \
    int32_t b = (right);                                             \
    take(a) if (*ip == OP_JUMPIFNOT) {                               \
      if (((nils) && (a == NIL || b == NIL)) || (expr)) {            \
        ip += 5;                                                     \
        NEXT;                                                        \
      }                                                              \
      ip = code + OPread32(ip + 1);                                  \
      BRANCH_NEXT;                                                   \
    }                                                                \
    PRODUCE(((nils) && (a == NIL || b == NIL)) ? NIL : truth(expr)); \
  }
#define FLOAT_OF(expr) FTOO(([](float x, float y) { return (expr); })(OTOF(a), OTOF(b)))
#define FLOAT_ON(take, right, expr) BINARY_ON(take, right, FLOAT_OF(expr))
#define FLOAT_DIVISION_ON(take, right, expr)                                  \
  {                                                                           \
    int32_t b = (right);                                                      \
    take(a) if (b != NIL && a != NIL && OTOF(b) == 0.0f) FAIL(MERR_DIVISION); \
    PRODUCE((a == NIL || b == NIL) ? NIL : FLOAT_OF(expr));                   \
  }
#define FLOAT_COMPARE_ON(take, right, expr) \
  BINARY_ON(take, right, truth(([](float x, float y) { return (expr); })(OTOF(a), OTOF(b))))
  // [a] -> [expr], NIL for NIL, in place or on the held operand.
#define UNARY(id, expr)               \
  CASE(id) {                          \
    int32_t a = TOP;                  \
    if (a != NIL) TOP = (expr);       \
    NEXT;                             \
  }                                   \
  O_##id : {                          \
    ip++;                             \
    int32_t a = operand;              \
    PRODUCE(a == NIL ? NIL : (expr)); \
  }
#define FLOAT_UNARY(id, expr) UNARY(id, FTOO(([](float x) { return (expr); })(OTOF(a))))
#define GETLOC(k) PRODUCER(GETLOC##k, locals[-k])
// A store is mostly followed by the pop of the stored value, which is done here without a dispatch.
#define SETLOC(k)                                  \
  CASE(SETLOC##k) {                                \
    locals[-k] = TOP;                              \
    if (*ip == OP_POP) {                           \
      ip++;                                        \
      POP();                                       \
    }                                              \
    NEXT;                                          \
  }                                                \
  O_SETLOC##k : {                                  \
    locals[-k] = operand;                          \
    if (ip[1] != OP_POP) goto pushOperandThenNext; \
    ip += 2;                                       \
    NEXT;                                          \
  }                                                \
  T_SETLOC##k : ip++;                              \
  locals[-k] = second;                             \
  goto* pairTable[*ip];
// Word 1 of the variable record that global reference k names. The reference block comes from the
// frame, which took it from a function record: it is a block of the heap, read without a check.
// The block indexes are widened before the header is added, so that each index is one operand of
// the address.
#define GLOBAL(k)                                 \
  (m->tape + HEADER_WORDS + 1)[static_cast<intptr_t>( \
      OTOP((m->tape + HEADER_WORDS)[static_cast<intptr_t>(globals) + (k)]))]
#define GETGLOB(k) PRODUCER(GETGLOB##k, GLOBAL(k))
#define SETGLOB(k) \
  CASE(SETGLOB##k) { GLOBAL(k) = TOP; NEXT; }
#define GETFIELD(k)             \
  CASE(GETFIELD##k) {           \
    int32_t t = TOP;            \
    POP();                      \
    PRODUCE(fieldOf(t, k));     \
  }                             \
  O_GETFIELD##k : ip++;         \
  PRODUCE(fieldOf(operand, k)); \
  T_GETFIELD##k : ip++;         \
  PRODUCE_SECOND(fieldOf(second, k));
#define SETFIELD(k) CASE(SETFIELD##k) SET_FIELD(k)

  // Field k of the tuple t; NIL for NIL, a field beyond the tuple, or a word that is no tuple.
#define fieldOf(t, k) fieldOfTuple(m, (t), (k))
  // [t v] -> [v], field k of t := v when t is a tuple that has it.
#define SET_FIELD(k)                                                                           \
  {                                                                                            \
    uint32_t field = (k);                                                                      \
    int32_t v = TOP;                                                                           \
    POP();                                                                                     \
    int32_t t = TOP;                                                                           \
    if (t != NIL) {                                                                            \
      if (field < MMtupleFields(m, t)) MMstore(m, OTOP(t), static_cast<int32_t>(field), v); \
      TOP = v;                                                                                 \
    }                                                                                          \
    NEXT;                                                                                      \
  }
  // A tuple made only for the `calltuple` that follows to spread it is not made when that
  // instruction would go on as `call` at once: the fields take the places spread() gives them, field
  // 0 the function's, the function goes on top, and the call goes on. Every allocation still
  // collecting first keeps the tuple, as the general paths do.
#define CALL_WITHOUT_TUPLE(fields)                                           \
  if (*ip == OP_CALLTUPLE && fastHeader != -1 && AT(fields) != NIL) {        \
    int32_t f = AT(fields);                                                  \
    for (int32_t i = (fields); i > 0; i--) sp[i] = sp[i - 1];                \
    *sp = f;                                                                 \
    ip++;                                                                    \
    goto L_CALL;                                                             \
  }
  // Pops k words into a new tuple, the deepest as field 0, and pushes it. When the block fits, it is
  // made here as MMmalloc makes it, and the push limit rises by its size.
#define MAKE_TUPLE(k)                                                          \
  {                                                                            \
    int32_t fields = (k);                                                      \
    CALL_WITHOUT_TUPLE(fields)                                                 \
    int32_t need = fields + HEADER_WORDS;                                      \
    int32_t b;                                                                 \
    if (__builtin_expect(!MMgcEveryAlloc && sp - limit >= need, 1)) {          \
      b = m->heapTop;                                                          \
      m->tape[b] = (fields << 1) | TYPETAB;                                    \
      m->tape[b + 1] = 0;                                                      \
      m->heapTop = b + need;                                                   \
      limit += need;                                                           \
    } else {                                                                   \
      SAVE();                                                                  \
      b = MMmalloc(m, fields, TYPETAB);                                        \
      if (b < 0) raise(MERR_MEMORY);                                           \
      RELOAD();                                                                \
    }                                                                          \
    for (int32_t i = 0; i < fields; i++) MMstore(m, b, i, AT(fields - 1 - i)); \
    sp += fields;                                                              \
    PUSH(PTOO(b));                                                             \
    NEXT;                                                                      \
  }
  // A tuple of `fields` fields made as MAKE_TUPLE makes it, `store` writing them in `block` without a
  // pass through the stack, then held by `hold`; when it does not fit, the code after it runs, which
  // pushes the held words and goes to the plain instruction, which also spreads a tuple made for a
  // `calltuple` without making it.
#define HELD_TUPLE(fields, store, hold)                                                  \
  if (__builtin_expect(!MMgcEveryAlloc && sp - limit >= (fields) + HEADER_WORDS, 1) &&  \
      __builtin_expect(*ip != OP_CALLTUPLE, 1)) {                                        \
    int32_t b = m->heapTop;                                                            \
    int32_t* block = m->tape + b;                                                      \
    block[0] = ((fields) << 1) | TYPETAB;                                              \
    block[1] = 0;                                                                      \
    m->heapTop = b + (fields) + HEADER_WORDS;                                          \
    limit += (fields) + HEADER_WORDS;                                                  \
    store;                                                                             \
    hold(PTOO(b));                                                                     \
  }

  // Enters the compiled function of record `words` called with `bound` bound arguments below it,
  // its frame record at `frame`, room for which was made sure of: the extra locals take the
  // function's place and the words above it, and the frame record goes below them.
#define ENTER_COMPILED(bound)                                                                   \
  {                                                                                             \
    int32_t* callee = sp;                                                                       \
    for (int32_t i = 0; i < count; i++) sp[-i] = NIL;                                           \
    frame[FRAME_FUNCTION] = f;                                                                  \
    frame[FRAME_CODE] = words[FUN_CODE];                                                        \
    frame[FRAME_GLOBALS] = words[FUN_GLOBALS];                                                  \
    frame[FRAME_FP] = ITOO(fp);                                                                 \
    frame[FRAME_BP] = ITOO(bp);                                                                 \
    frame[FRAME_PC] = ITOO(static_cast<int32_t>(OFFSET()));                                     \
    sp = frame;                                                                                 \
    locals = callee + OTOI(words[FUN_ARGS]) + (bound);                                          \
    bp = static_cast<int32_t>(frame - STACK);                                                   \
    fp = static_cast<int32_t>(locals - STACK);                                                  \
    code = reinterpret_cast<const uint8_t*>(m->tape + OTOP(words[FUN_CODE]) + HEADER_WORDS);    \
    ip = code;                                                                                  \
    globals = OTOP(words[FUN_GLOBALS]);                                                         \
    BRANCH_NEXT;                                                                                \
  }

  // Returns `result` from the current call outside developer mode, as ret() does: the result takes
  // local 0's place and the caller's registers come back. Returns need no life test: every one
  // follows a call, which had it.
#define RETURN(result)                                                                                 \
  if (__builtin_expect(!ZELM_DEVELOPER, 1)) {                                                          \
    const int32_t* frame = STACK + bp;                                                                 \
    *locals = (result);                                                                                \
    uint32_t callerPc = U(OTOI(frame[FRAME_PC]));                                                      \
    int32_t callerBp = OTOI(frame[FRAME_BP]);                                                          \
    int32_t callerFp = OTOI(frame[FRAME_FP]);                                                          \
    sp = locals;                                                                                       \
    bp = callerBp;                                                                                     \
    fp = callerFp;                                                                                     \
    if (callerFp == 0) {                                                                               \
      pc = callerPc;                                                                                   \
      SAVE();                                                                                          \
      return 1;                                                                                        \
    }                                                                                                  \
    const int32_t* callerFrame = STACK + callerBp;                                                     \
    code = reinterpret_cast<const uint8_t*>(m->tape + OTOP(callerFrame[FRAME_CODE]) + HEADER_WORDS); \
    ip = code + callerPc;                                                                              \
    locals = STACK + callerFp;                                                                         \
    globals = OTOP(callerFrame[FRAME_GLOBALS]);                                                        \
    NEXT;                                                                                              \
  }

  // Byte values above the last opcode run as `nop`.
#define JUMP_LABEL(id, name, kind) &&L_##id,
  static void* const opcodeLabels[OP_COUNT] = {ZELM_OPCODES(JUMP_LABEL)};
#undef JUMP_LABEL
  // One array for both tables, so that one register addresses them.
  static void* dispatchTables[768];
  PINNED(void**, jumpTable, "r15") = dispatchTables;
#define operandTable (jumpTable + 256)
#define pairTable (jumpTable + 512)
  if (!jumpTable[0]) {
    auto fill = [](void** table, void* const* labels) {
      for (int i = 0; i < 256; i++) table[i] = labels[i < OP_COUNT ? i : OP_NOP];
    };
#define PUSH_THEN_LABEL(id, name, kind) &&P_##id,
#define PUSH_TWO_THEN_LABEL(id, name, kind) &&Q_##id,
    static void* const pushThenLabels[OP_COUNT] = {ZELM_OPCODES(PUSH_THEN_LABEL)};
    static void* const pushTwoThenLabels[OP_COUNT] = {ZELM_OPCODES(PUSH_TWO_THEN_LABEL)};
#undef PUSH_THEN_LABEL
#undef PUSH_TWO_THEN_LABEL
    fill(operandTable, pushThenLabels);
    fill(pairTable, pushTwoThenLabels);
#define OPERAND_LABEL(id) operandTable[OP_##id] = &&O_##id;
#define PAIR_LABEL(id) pairTable[OP_##id] = &&T_##id;
    ZELM_OPERAND_CONSUMERS(OPERAND_LABEL)
    ZELM_PAIR_CONSUMERS(PAIR_LABEL)
#undef OPERAND_LABEL
#undef PAIR_LABEL
    // The plain table last: a run that finds it filled finds the others filled too.
    fill(jumpTable, opcodeLabels);
  }

  try {
    if (CALLING(first == OP_CALL ? call(first) : spread())) return 1;

    NEXT;

  lifeTest:
    // A machine asked to close (a signal, the end of the machine) stops its running script here,
    // so that a script that loops for ever cannot hold the close up.
    if (ZelmQuit.load(std::memory_order_relaxed)) {
      SAVE();
      MMechostr(2, "Script stopped: the machine is closing\n");
      return MERR_CLOSEDMACHINE;
    }
    if (SCKtestLife() != 0) {
      SAVE();
      return merrlog(160, "vm/interp", MERR_SYNTAX);
    }
    slice = SLICE;
    NEXT;

    CASE(NOP) CASE(NOP10) CASE(NOP126) CASE(NOP138) CASE(NOP139) CASE(NOP140) CASE(NOP141) CASE(NOP142)
    CASE(NOP143) NEXT;
#define PUSH_THEN(id, name, kind) \
  P_##id : ip++;                  \
  PUSH(operand);                  \
  goto L_##id;
    ZELM_OPCODES(PUSH_THEN)
#undef PUSH_THEN
#define PUSH_TWO_THEN(id, name, kind) \
  Q_##id : ip++;                      \
  PUSH_OPERAND_KEEP_SECOND();         \
  PUSH(operand);                      \
  goto L_##id;
    ZELM_OPCODES(PUSH_TWO_THEN)
#undef PUSH_TWO_THEN
    // Calls, returns and tuples make sure of their room themselves, after the push: the held words
    // go into the reserve above the heap without a test of their own.
#define PUSH_INTO_RESERVE_THEN(id) \
  O_##id : ip++;                   \
  *--sp = operand;                 \
  goto L_##id;                     \
  T_##id : ip++;                   \
  sp[-1] = operand;                \
  sp[-2] = second;                 \
  sp -= 2;                         \
  goto L_##id;
    ZELM_RESERVE_PUSHERS(PUSH_INTO_RESERVE_THEN)
#undef PUSH_INTO_RESERVE_THEN
    // The held words are the fields, the lower one first.
    O_MKTUPLE2 : ip++;
    HELD_TUPLE(2, (block[HEADER_WORDS] = TOP, block[HEADER_WORDS + 1] = operand, POP()), PRODUCE)
    *--sp = operand;
    goto L_MKTUPLE2;
    T_MKTUPLE2 : ip++;
    HELD_TUPLE(2, (block[HEADER_WORDS] = operand, block[HEADER_WORDS + 1] = second), PRODUCE)
    sp[-1] = operand;
    sp[-2] = second;
    sp -= 2;
    goto L_MKTUPLE2;

    // The held word stays on the stack after the store that did not pop it (see SETLOC).
  pushOperandThenNext:
    PUSH(operand);
    ip++;
    NEXT;
    CASE(POP) { POP(); NEXT; }
    O_POP : {
      ip++;
      NEXT;
    }
    T_POP : {
      ip++;
      goto* operandTable[*ip];
    }
    CASE(DUP) PRODUCE(TOP);
    O_DUP : ip++;
    PRODUCE_SECOND(operand);
    T_DUP : {
      ip++;
      int32_t upper = second;
      PUSH_OPERAND_KEEP_SECOND();
      PRODUCE_SECOND(upper);
    }
    PRODUCER(PUSHNIL, NIL)
    CASE(BREAK) { PUSH(NIL); NEXT; }
    CASE(JUMP) {
      ip = code + OPread32(ip);
      BRANCH_NEXT;
    }
#define CONDITIONAL_JUMP(id, test)          \
  CASE(id) {                                \
    uint32_t target = INT32_OPERAND();      \
    int32_t x = TOP;                        \
    POP();                                  \
    if (x test 0) ip = code + target;       \
    BRANCH_NEXT;                            \
  }                                         \
  O_##id : {                                \
    ip++;                                   \
    uint32_t target = INT32_OPERAND();      \
    if (operand test 0) ip = code + target; \
    BRANCH_NEXT;                            \
  }
    CONDITIONAL_JUMP(JUMPIF, !=)
    CONDITIONAL_JUMP(JUMPIFNOT, ==)
    CASE(CALLTUPLE) {
      // The tuple's fields take the function's place, as spread() puts them, when they fit; the
      // call then goes on as `call`.
      int32_t t = TOP;
      int32_t f = AT(1);
      if (__builtin_expect(MMisTuple(m, t) && f != NIL && fastHeader != -1, 1)) {
        int32_t k = MMsize(m, OTOP(t));
        if (__builtin_expect(sp - k >= limit, 1)) {
          const int32_t* fields = MMstart(m, OTOP(t));
          int32_t* at = sp + 1;
          for (int32_t i = 0; i < k; i++) at[-i] = fields[i];
          sp = at - k;
          *sp = f;
          goto L_CALL;
        }
      }
      if (CALLING(spread())) return 1;
      BRANCH_NEXT;
    }
    CASE(CALL) {
      // A compiled function whose frame fits gets its frame record here, as enterCompiled pushes
      // it, and a registered native runs here, as callNative runs it outside developer mode; bound
      // arguments go below the function first, as insertBoundArguments puts them. Anything else
      // takes the general path, which fails the call of anything but a function value. The plain
      // compiled call comes first, with nothing else to test.
      int32_t f = TOP;
      NativeFunction entry;
      uint32_t record = MMblockIndex(f);
      if (__builtin_expect(record < U(m->heapTop) && m->tape[record] == fastHeader, 1)) {
        const int32_t* words = m->tape + record + HEADER_WORDS;
        int32_t extra = words[FUN_LOCALS];
        if (__builtin_expect(words[FUN_BOUND] == NIL && extra != NIL, 1)) {
          int32_t count = OTOI(extra);
          int32_t* frame = sp + 1 - count - FAST_FRAME_WORDS;
          if (__builtin_expect(frame - 1 >= limit, 1)) ENTER_COMPILED(0);
          goto generalCall;
        }
        if (words[FUN_BOUND] == NIL) {
          // A native that only computes a word from its argument word is that computation, run
          // here without the native's stack protocol. What runs comes from the index's own table,
          // not from the record: its entry point need not be checked. It neither loops nor
          // recurses: it does not count towards the life test.
          if (WordFunction word = PKwordAt(OTOI(words[FUN_GLOBALS]))) {
            POP();
            TOP = word(TOP);
            NEXT;
          }
          entry = nativeEntry(m, words);
          if (entry) goto callNative;
          goto generalCall;
        }
        goto boundCall;
      }
      goto generalCall;
      // Bound arguments read the function record again after a compiler barrier: the compiler would
      // otherwise keep the words read above in memory through the plain call, for their sake alone.
    boundCall:
      asm volatile("" ::: "memory");
      f = TOP;
      {
        const int32_t* words = m->tape + MMblockIndex(f) + HEADER_WORDS;
        int32_t extra = words[FUN_LOCALS];
        int32_t bound = words[FUN_BOUND];
        int32_t boundCount = 0;
        // Room for the bound arguments and the callee's frame is made sure of before they move, so
        // that nothing below can send the call to the general path, which would move them again.
        for (int32_t cell = bound; cell != NIL; cell = MMfetch(m, OTOP(cell), 1)) boundCount++;
        int32_t need = boundCount + (extra == NIL ? 0 : OTOI(extra) + FAST_FRAME_WORDS);
        if (sp - need - 1 < limit) goto generalCall;
        entry = extra == NIL ? nativeEntry(m, words) : nullptr;
        if (extra == NIL && !entry) goto generalCall;
        for (int32_t cell = bound; cell != NIL; cell = MMfetch(m, OTOP(cell), 1)) {
          sp[-1] = f;
          *sp = MMfetch(m, OTOP(cell), 0);
          sp--;
        }
        if (extra != NIL) {
          int32_t count = OTOI(extra);
          int32_t* frame = sp + 1 - count - FAST_FRAME_WORDS;
          ENTER_COMPILED(boundCount);
        }
      }
    callNative : {
      POP();
      pc = OFFSET();
      SAVE();
      // Unless the native collected or the tape moved, the code, the locals and the globals stay
      // where they were: only the stack pointer and the push limit are read again.
      const int32_t* tape = m->tape;
      const int32_t* end = m->tapeEnd;
      uint64_t generation = MMheapGeneration;
      int r = entry(m);
      if (r) raise(r);
      if (__builtin_expect(m->tape == tape && m->tapeEnd == end && MMheapGeneration == generation, 1)) {
        sp = STACK + m->pp;
        limit = STACK + stackLimit(m);
      } else {
        RELOAD();
      }
      NATIVE_NEXT;
    }
    generalCall:
      if (CALLING(call(OP_CALL))) return 1;
      NATIVE_NEXT;
    }
    CASE(TAILCALL) {
      if (CALLING(call(OP_TAILCALL))) return 1;
      BRANCH_NEXT;
    }
    CASE(RET) {
      RETURN(TOP)
      if (CALLING(ret())) return 1;
      BRANCH_NEXT;
    }
    // A held result is stored without a push; the lower of two held words would go with the frame.
    // Developer mode pushes them for the general path's check of the stack.
    O_RET : RETURN(operand)
    ip++;
    *--sp = operand;
    goto L_RET;
    T_RET : RETURN(second)
    ip++;
    sp[-1] = operand;
    sp[-2] = second;
    sp -= 2;
    goto L_RET;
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
    PRODUCER(GETLOC, locals[-static_cast<int32_t>(BYTE_OPERAND())])
    GETLOC(0) GETLOC(1) GETLOC(2) GETLOC(3) GETLOC(4) GETLOC(5) GETLOC(6) GETLOC(7)
    CASE(SETLOC) {
      uint32_t k = BYTE_OPERAND();
      locals[-static_cast<int32_t>(k)] = TOP;
      NEXT;
    }
    SETLOC(0) SETLOC(1) SETLOC(2) SETLOC(3) SETLOC(4) SETLOC(5) SETLOC(6) SETLOC(7)
    PRODUCER(GETGLOB, GLOBAL(static_cast<int32_t>(INT16_OPERAND())))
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
    // Any block has a size, a raw one included; a word that is no block has none.
    UNARY(SIZETAB, MMisHeapBlock(m, a) ? ITOO(MMsize(m, OTOP(a))) : NIL)
    CASE(GETTAB) {
      int32_t i = TOP;
      POP();
      int32_t t = TOP;
      if (t == NIL || i == NIL) {
        TOP = NIL;
        NEXT;
      }
      uint32_t n = MMtupleFields(m, t);
      if (U(OTOI(i)) < n) {
        TOP = MMfetch(m, OTOP(t), OTOI(i));
      } else {
        SAVE();
        outsideTable(OTOI(i), S(n));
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
      uint32_t n = MMtupleFields(m, t);
      if (U(OTOI(i)) < n) {
        MMstore(m, OTOP(t), OTOI(i), v);
      } else {
        SAVE();
        outsideTable(OTOI(i), S(n));
      }
      TOP = v;
      NEXT;
    }
    CASE(CHKTAB) {
      int32_t i = AT(0);
      int32_t t = AT(1);
      if (t != NIL && i != NIL && U(OTOI(i)) >= MMtupleFields(m, t)) {
        SAVE();
        indexOutOfBounds(OTOI(i), S(MMtupleFields(m, t)));
      }
      NEXT;
    }
    CASE(MKTUPLE) MAKE_TUPLE(BYTE_OPERAND())
    CASE(MKTUPLE1) MAKE_TUPLE(1)
    CASE(MKTUPLE2) MAKE_TUPLE(2)
    CASE(GETFIELD) {
      int32_t t = TOP;
      POP();
      PRODUCE(fieldOf(t, BYTE_OPERAND()));
    }
    GETFIELD(0) GETFIELD(1) GETFIELD(2) GETFIELD(3) GETFIELD(4) GETFIELD(5) GETFIELD(6) GETFIELD(7)
    CASE(SETFIELD) SET_FIELD(BYTE_OPERAND())
    SETFIELD(0) SETFIELD(1) SETFIELD(2) SETFIELD(3) SETFIELD(4) SETFIELD(5) SETFIELD(6) SETFIELD(7)
    PRODUCER(PUSHINT, ITOO(S(INT32_OPERAND())))
    PRODUCER(PUSHINT0, ITOO(0))
    PRODUCER(PUSHINT1, ITOO(1))
    PRODUCER(PUSHINT2, ITOO(2))
    PRODUCER(PUSHBYTE, ITOO(BYTE_OPERAND()))
    // Integer instructions work on the stored words, in unsigned arithmetic so that they wrap.
    BOTH(ADD, BINARY_ON, S(U(a) + U(b)))
    UNARY(INC, S(U(a) + 2u))
    BOTH(SUB, BINARY_ON, S(U(a) - U(b)))
    UNARY(DEC, S(U(a) - 2u))
    BOTH(MUL, BINARY_ON, S(U(a) * U(OTOI(b))))
    BOTH(DIV, DIVISION_ON, ITOO(OTOI(a) / OTOI(b)))
    BOTH(MOD, DIVISION_ON, ITOO(OTOI(a) % OTOI(b)))
    UNARY(NEG, S(0u - U(a)))
    BOTH(AND, BINARY_ON, a & b)
    BOTH(OR, BINARY_ON, a | b)
    BOTH(EOR, BINARY_ON, a ^ b)
    UNARY(NOT, ~a & ~1)
    BOTH(SHL, BINARY_ON, S(U(a) << (OTOI(b) & 31)))
    BOTH(SHR, BINARY_ON, (a >> (OTOI(b) & 31)) & ~1)
    BOTH(EQ, COMPARE_ON, a == b, false)
    BOTH(NE, COMPARE_ON, a != b, false)
    BOTH(LT, COMPARE_ON, a < b, true)
    BOTH(GT, COMPARE_ON, a > b, true)
    BOTH(LE, COMPARE_ON, a <= b, true)
    BOTH(GE, COMPARE_ON, a >= b, true)
    BOTH(ANDB, BINARY_ON, truth(a != 0 && b != 0))
    BOTH(ORB, BINARY_ON, truth(a != 0 || b != 0))
    UNARY(NON, truth(a == 0))
    PRODUCER(PUSHFLOAT, S(INT32_OPERAND()) & ~1)
    PRODUCER(PUSHFLOAT0, FTOO(0.0f))
    PRODUCER(PUSHFLOAT1, FTOO(1.0f))
    UNARY(ITOF, FTOO(static_cast<float>(OTOI(a))))
    UNARY(FTOI, floatToInt(OTOF(a)))
    BOTH(ADDF, FLOAT_ON, x + y)
    BOTH(SUBF, FLOAT_ON, x - y)
    BOTH(MULF, FLOAT_ON, x * y)
    BOTH(DIVF, FLOAT_DIVISION_ON, x / y)
    UNARY(NEGF, S(U(a) ^ 0x80000000u))
    BOTH(EQF, FLOAT_COMPARE_ON, x == y)
    BOTH(NEF, FLOAT_COMPARE_ON, x != y)
    BOTH(LTF, FLOAT_COMPARE_ON, x < y)
    BOTH(GTF, FLOAT_COMPARE_ON, x > y)
    BOTH(LEF, FLOAT_COMPARE_ON, x <= y)
    BOTH(GEF, FLOAT_COMPARE_ON, x >= y)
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
    FLOAT_UNARY(INCF, x + 1.0f)
    FLOAT_UNARY(DECF, x - 1.0f)
    FLOAT_UNARY(SQRF, x * x)
    CASE(ISZERO) { TOP = truth(TOP == ITOO(0)); NEXT; }
    CASE(ISONE) { TOP = truth(TOP == ITOO(1)); NEXT; }
    CASE(ISTWO) { TOP = truth(TOP == ITOO(2)); NEXT; }
    CASE(NOTONE) { TOP = truth(TOP != ITOO(1)); NEXT; }
    CASE(NOTTWO) { TOP = truth(TOP != ITOO(2)); NEXT; }
    UNARY(SQR, S(U(a) * U(OTOI(a))))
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
