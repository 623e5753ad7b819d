// Calls, tail calls, returns, argument spreading and closures of the interpreter, with the call
// stack listing. Every frame lives on the machine stack: a compiled call pushes its extra locals and
// a frame record (pc, bp and fp of the caller, then the callee's globals, code and function value).
#include <cstring>

#include "log.h"
#include "machine.h"
#include "native_index.h"
#include "record_sizes.h"
#include "settings.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"

#define W(i) (m->tapeEnd[i])

// Pushes within room already reserved by the caller.
static inline void pushReserved(Mmachine* m, int32_t w) { m->tapeEnd[--m->pp] = w; }

static inline int32_t word(const Mmachine* m, int32_t function, int32_t i) { return MMfetch(m, OTOP(function), i); }

// A call or a binding of a word that is neither NIL nor a function value fails as a call of NIL
// does, and only that run ends.
static void checkFunction(const Mmachine* m, int32_t f) {
  if (!MMisFunction(m, f)) throw Exception(MERR_EMPTYPROTO, "(!) Call of a value that is not a function (0x%x)\n", f);
}

// Moves the bound arguments of the function on top below it, the value bound last deepest, and
// returns how many there were.
int32_t Interpreter::insertBoundArguments() {
  Mmachine* m = machine;
  int32_t count = 0;
  for (int32_t cell = word(m, W(m->pp), FUN_BOUND); cell != NIL; cell = word(m, cell, 1)) count++;
  if (count == 0) return 0;
  if (!MMhasRoom(m, count)) room(count);
  for (int32_t cell = word(m, W(m->pp), FUN_BOUND); cell != NIL; cell = word(m, cell, 1)) {
    W(m->pp - 1) = W(m->pp);
    W(m->pp) = word(m, cell, 0);
    m->pp--;
  }
  return count;
}

bool Interpreter::call(int op) {
  Mmachine* m = machine;
  int32_t f = W(m->pp);
  if (f == NIL) raise(MERR_EMPTYPROTO);
  checkFunction(m, f);
  int32_t args = OTOI(word(m, f, FUN_ARGS));
  int32_t locals = word(m, f, FUN_LOCALS);
  args += insertBoundArguments();
  if (locals == NIL) return callNative(W(m->pp), args);
  if (op == OP_TAILCALL && !ZELM_DEVELOPER) {
    replaceFrame(args, OTOI(locals));
  } else {
    enterCompiled(args, OTOI(locals));
  }
  return false;
}

bool Interpreter::callNative(int32_t f, int32_t args) {
  Mmachine* m = machine;
  int32_t entryBlock = OTOP(word(m, f, FUN_CODE));
  auto entry = reinterpret_cast<NativeFunction>(MMreadPointer(m, entryBlock));
  m->pp++;
  int32_t expected = m->pp + args - 1;
  if (!entry) {
    if (ZELM_DEVELOPER) {
      FunctionNames names = MMfunctionNames(m, f);
      MMechostr(2, "(!) Warning: Package '%s', function '%s': Native function is null\n", names.package, names.name);
    }
    m->pp = expected;
    W(m->pp) = NIL;
    if (!MMhasRoom(m, 0)) room(0);
    return fp == 0;
  }
  // Only entry points handed out by native registration are ever called.
  if (PKnativeAt(OTOI(word(m, f, FUN_GLOBALS))) != entry) {
    throw Exception(MERR_RETURN, "(!) Interpreter::exec(): native function record of unknown entry\n");
  }
  if (!ZELM_DEVELOPER) {
    int r = entry(m);
    if (r) raise(r);
    return fp == 0;
  }
  // The native may collect: its names are taken before it runs.
  FunctionNames names = MMfunctionNames(m, f);
  int r = entry(m);
  if (r) raise(r);
  if (m->pp != expected) {
    MMechostr(2, "(!) Package '%s', function '%s': Native function unbehaved!\n", names.package, names.name);
    MMechostr(2, "  sp = %x (expected at %x)\n", m->pp, expected);
    MMechostr(2, "  fp = %x\n", fp);
    MMechostr(2, "  bp = %x\n", bp);
    MMechostr(2, "  pc = %x\n", pc);
    raise(MERR_RETURN);
  }
  return fp == 0;
}

void Interpreter::enterCompiled(int32_t args, int32_t locals) {
  Mmachine* m = machine;
  int32_t need = locals + FRAMESIZE;
  if (!MMhasRoom(m, need)) room(need);
  int32_t f = W(m->pp);
  int32_t newFp = m->pp + args;
  if (locals > 0) {
    W(m->pp) = NIL;
    for (int32_t i = 1; i < locals; i++) pushReserved(m, NIL);
  } else {
    m->pp++;
  }
  if (ZELM_DEVELOPER) {
    pushReserved(m, NIL);
    pushReserved(m, NIL);
  }
  pushReserved(m, f);
  pushReserved(m, word(m, f, FUN_CODE));
  pushReserved(m, word(m, f, FUN_GLOBALS));
  pushReserved(m, ITOO(fp));
  pushReserved(m, ITOO(bp));
  pushReserved(m, ITOO(static_cast<int32_t>(pc)));
  bp = m->pp;
  fp = newFp;
  pc = 0;
}

// A tail call: the callee's arguments and locals take the place of the current call's, and it
// returns directly to the current call's caller, so the stack does not grow.
void Interpreter::replaceFrame(int32_t args, int32_t locals) {
  Mmachine* m = machine;
  int32_t current = fp - bp - 5;
  int32_t wanted = args + locals;
  int32_t savedPc = W(bp + FRAME_PC);
  int32_t savedBp = W(bp + FRAME_BP);
  int32_t savedFp = W(bp + FRAME_FP);
  if (current < wanted && !MMhasRoom(m, wanted - current)) room(wanted - current);
  int32_t f = W(m->pp);
  int32_t from = m->pp + args;
  // Argument k moves from `from - k` to the deeper `fp - k`; arguments move deepest first, so none
  // is overwritten before it has moved.
  for (int32_t k = 0; k < args; k++) W(fp - k) = W(from - k);
  for (int32_t k = args; k < wanted; k++) W(fp - k) = NIL;
  m->pp = fp - wanted + 1;
  if (current >= wanted) {
    W(bp + FRAME_GLOBALS) = word(m, f, FUN_GLOBALS);
    W(bp + FRAME_CODE) = word(m, f, FUN_CODE);
    W(bp + FRAME_FUNCTION) = f;
    m->pp = bp;
  } else {
    pushReserved(m, f);
    pushReserved(m, word(m, f, FUN_CODE));
    pushReserved(m, word(m, f, FUN_GLOBALS));
    pushReserved(m, savedFp);
    pushReserved(m, savedBp);
    pushReserved(m, savedPc);
    bp = m->pp;
  }
  pc = 0;
}

bool Interpreter::ret() {
  Mmachine* m = machine;
  if (ZELM_DEVELOPER && m->pp != bp - 1) {
    MMechostr(2, "(!) Interpreter::exec(): Misbehaved function call\n");
    MMechostr(2, "  sp = %x (expected at %x)\n", m->pp, bp - 1);
    raise(MERR_RETURN);
  }
  int32_t result = W(m->pp);
  m->pp++;
  W(fp) = result;
  // The frame record is read at bp, so a call that left extra words still returns to its caller.
  int32_t frame = bp;
  int32_t calleeFp = fp;
  pc = static_cast<uint32_t>(OTOI(W(frame + FRAME_PC)));
  bp = OTOI(W(frame + FRAME_BP));
  fp = OTOI(W(frame + FRAME_FP));
  m->pp = calleeFp;
  return fp == 0;
}

bool Interpreter::spread() {
  Mmachine* m = machine;
  int32_t t = W(m->pp);
  int32_t f = W(m->pp + 1);
  if (f == NIL || t == NIL) {
    m->pp++;
    W(m->pp) = NIL;
    return false;
  }
  checkFunction(m, f);
  // A word put in the tuple's place by a native is not spread: its words could be anything.
  if (!MMisTuple(m, t)) {
    MMechostr(2, "(!) Arguments of a call that are not a tuple (0x%x)\n", t);
    m->pp++;
    W(m->pp) = NIL;
    return false;
  }
  int32_t k = MMsize(m, OTOP(t));
  if (k > 0) {
    if (!MMhasRoom(m, k - 1)) room(k - 1);
    f = W(m->pp + 1);
    int32_t tb = OTOP(W(m->pp));
    // Field 0 takes the place of f, the fields follow it towards the top, f goes on top.
    int32_t at = m->pp + 1;
    m->pp -= k - 1;
    for (int32_t i = 0; i < k; i++) W(at - i) = MMfetch(m, tb, i);
    W(m->pp) = f;
  } else {
    m->pp++;
  }
  return call(OP_CALL);
}

void Interpreter::closure() {
  Mmachine* m = machine;
  if (W(m->pp + 1) == NIL) {
    m->pp++;
    W(m->pp) = NIL;
    return;
  }
  checkFunction(m, W(m->pp + 1));
  if (!MMhasRoom(m, 2)) room(2);
  pushReserved(m, word(m, W(m->pp + 1), FUN_BOUND));
  pushReserved(m, ITOO(2));
  if (MBdeftab(m)) raise(MERR_MEMORY);
  int32_t b = MMmallocFunction(m);
  if (b < 0) raise(MERR_MEMORY);
  int32_t f = W(m->pp + 1);
  MMstore(m, b, FUN_ARGS, static_cast<int32_t>(static_cast<uint32_t>(word(m, f, FUN_ARGS)) - 2u));
  for (int32_t i = FUN_LOCALS; i <= FUN_GLOBALS; i++) MMstore(m, b, i, word(m, f, i));
  MMstore(m, b, FUN_BOUND, W(m->pp));
  for (int32_t i = FUN_VARIABLE; i < SIZEPROG; i++) MMstore(m, b, i, word(m, f, i));
  m->pp++;
  W(m->pp) = PTOO(b);
}

void Interpreter::assertionFailed(int32_t line, const char* text) {
  Mmachine* m = machine;
  int32_t f = W(bp + FRAME_FUNCTION);
  if (ZELM_DEVELOPER) {
    FunctionNames names = MMfunctionNames(m, f);
    MMechostr(2, "(!) Package '%s', line #%d, function '%s' (0x%x): %s\n", names.package, line, names.name, OTOP(f),
              text);
  } else {
    MMechostr(2, "(!) Function 0x%x, line #%d: %s\n", OTOP(f), line, text);
  }
  merrlog(54, "vm/debug", MERR_SYNTAX);
  raise(MERR_SYNTAX);
}

void Interpreter::printCallStack() const {
  const Mmachine* m = machine;
  for (int32_t frame = bp, n = 0; frame != 0; n++) {
    FunctionNames names = MMfunctionNames(m, W(frame + FRAME_FUNCTION));
    MMechostr(8, "[%d] %s#%s\n", n, names.package, names.name);
    frame = OTOI(W(frame + FRAME_BP));
  }
}

// With n = 0, or no compiled call active, the current bp and fp (true when a call is active).
// Otherwise the registers n callers up: true when all n callers exist, false when the outermost
// frame came first (the outputs are then the registers read from it).
bool Interpreter::getCallStackRegisters(const Interpreter* interpreter, int n, int32_t* bp, int32_t* fp) {
  if (!interpreter) return false;
  const Mmachine* m = interpreter->machine;
  int32_t b = interpreter->bp;
  int32_t f = interpreter->fp;
  if (n == 0 || b == 0) {
    *bp = b;
    *fp = f;
    return b != 0;
  }
  for (int i = 0; i < n; i++) {
    int32_t callerBp = OTOI(W(b + FRAME_BP));
    int32_t callerFp = OTOI(W(b + FRAME_FP));
    b = callerBp;
    f = callerFp;
    if (b == 0) break;
  }
  *bp = b;
  *fp = f;
  return b != 0;
}

void printCallStack() {
  if (Interpreter::current) {
    Interpreter::current->printCallStack();
  } else {
    MMechostr(8, "[]\n");
  }
}
