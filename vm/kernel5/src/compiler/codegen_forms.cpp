// Code of the keyword forms: set, if, while, do/while, for, let with its patterns, match, mutate,
// exec and cases. Called from the identifier-led term of the expression reader.
#include <string>
#include <vector>

#include "compiler/codegen.h"
#include "compiler/codegen_support.h"
#include "machine.h"
#include "variables.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"

namespace {

// The forms depend on a few stack rules. Each leaves one word, its value, whichever path runs. A
// write through an accessor consumes the container below the value and leaves the value, hence the
// POP where it is not wanted. Forward jumps are written with an open target and closed by
// PKlandhere, while backward jumps use a recorded code length. Locals a form creates are given
// back at its end, so later forms can reuse the slots.
constexpr char UNIT[] = "compiler/readmagm";

using Reader = int (*)(Mmachine*, Manlyz*, int32_t);

struct Form {
  const char* keyword;
  Reader reader;
};

const Form kForms[] = {
    {"set", PKreadset},     {"if", PKreadif},         {"while", PKreadwhile}, {"let", PKreadlet},
    {"match", PKreadmatch}, {"mutate", PKreadmutate}, {"exec", PKreadexec},   {"cases", PKreadcases},
    {"for", PKreadfor},     {"do", PKreaddowhile},
};

struct CompoundOperator {
  const char* text;
  Opcode opcode;
};

// OP_NOP marks plain assignment; PKreadset tests for it and does not emit it.
const CompoundOperator kAssignments[] = {
    {"=", OP_NOP},    {"+=", OP_ADD},   {"-=", OP_SUB},   {"*=", OP_MUL},   {"/=", OP_DIV},
    {"+=.", OP_ADDF}, {"-=.", OP_SUBF}, {"*=.", OP_MULF}, {"/=.", OP_DIVF},
};

// Reads the next token and compiles the expression it starts.
int nextExpression(Mmachine* m, Manlyz* a, int32_t context, int line, const char* message) {
  if (PKnext(a, line, UNIT, message)) return MERR_SYNTAX;
  return PKreada(m, a, context);
}

// For backward jumps, whose target is already known.
int jumpTo(Opcode op, uint32_t target) { return theCode.writeOp(op, static_cast<int32_t>(target)); }

// Words of a target's container on the stack: none for a variable, the tuple for a field, the
// table and the index for an element.
int32_t containerWords(Accessor kind) { return kind == ACC_FIELD ? 1 : kind == ACC_ELEMENT ? 2 : 0; }

// Pushes a second copy of the container words on top, for a read before the write.
int copyContainer(Accessor kind) {
  if (kind == ACC_FIELD) return theCode.writeOp(OP_DUP);
  if (kind != ACC_ELEMENT) return 0;
  // [t i] -> [t i t i]
  const Opcode steps[] = {OP_SWAP, OP_DUP, OP_SWAP2, OP_DUP, OP_SWAP2, OP_SWAP};
  // With the top at the right, [t i] goes through [i t], [i t t], [t t i], [t t i i] and [t i i t]
  // to [t i t i]; OP_SWAP2 exchanges the top word with the third.
  for (Opcode op : steps) theCode.writeOp(op);
  return theCode.error;
}

// A target whose container was saved in the locals from `base`: pushes the container again.
int pushSavedContainer(Accessor kind, int32_t base) {
  // Slots are pushed in ascending order, so a table comes below its index, as the accessor
  // expects.
  for (int32_t i = 0; i < containerWords(kind); i++) theCode.writeAccessor(ACC_LOCAL, true, base + i);
  return theCode.error;
}

}  // namespace

// Returns 1 when the current token is no keyword and leaves it in place for the identifier lookup.
int PKreadform(Mmachine* m, Manlyz* a, int32_t context) {
  for (const Form& form : kForms) {
    if (PKis(a, form.keyword)) return form.reader(m, a, context);
  }
  return 1;
}

// For "set t.i += 3" the stack goes from [t i] to [t i t i], [t i old], [t i old 3], [t i new]
// and, after the write, [new]. The form's value is therefore the value stored.
int PKreadset(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a) || PKkind(a) != TK_IDENT) return PKfail(a, __LINE__, UNIT, "CC > variable expected after 'set'");
  Accessor kind;
  int32_t index;
  int k = PKprepvar(m, a, context, &kind, &index);
  if (k) return k;
  if (PKnext(a, __LINE__, UNIT,
             "CC > an operator is expected after the variable : =, +=, -=, *=, /=, +=., -=., *=., /=.")) {
    return MERR_SYNTAX;
  }
  const CompoundOperator* op = nullptr;
  // Matched before the next token is read, since that replaces the operator's text; a bad operator
  // is reported after it.
  for (const CompoundOperator& row : kAssignments) {
    if (PKis(a, row.text)) op = &row;
  }
  if (PKnext(a, __LINE__, UNIT, "CC > missing expression after the operator")) return MERR_SYNTAX;
  if (!op) {
    return PKfail(a, __LINE__, UNIT, "CC > bad operator. Only =, +=, -=, *=, /=, +=., -=., *=., /=. are supported");
  }
  if (op->opcode != OP_NOP) {
    // The copy is used up by the read and leaves the first container for the final write. Plain
    // "=" needs neither.
    if ((k = copyContainer(kind)) || (k = theCode.writeAccessor(kind, true, index))) return k;
  }
  if ((k = PKreada(m, a, context))) return k;
  if (op->opcode != OP_NOP && (k = theCode.writeOp(op->opcode))) return k;
  return theCode.writeAccessor(kind, false, index);
}

// Both branches leave one word, so the code after the form sees the same stack whichever ran.
int PKreadif(Mmachine* m, Manlyz* a, int32_t context) {
  int k = nextExpression(m, a, context, __LINE__, "CC > missing condition");
  if (k) return k;
  uint32_t otherwise = theCode.writeJump(OP_JUMPIFNOT);
  if (PKexpect(a, "then", __LINE__, UNIT, "CC > then expected")) return MERR_SYNTAX;
  if ((k = nextExpression(m, a, context, __LINE__, "CC > missing True expression"))) return k;
  // Carries the true branch past the false one; the false path has to land after this jump.
  uint32_t done = theCode.writeJump(OP_JUMP);
  PKlandhere(otherwise);
  if (Mreadtok(a)) return PKfail(a, __LINE__, UNIT, "CC > else expected");
  // The else part may be left out just before ";", and the value is then nil. The semicolon goes
  // back for PKreadp.
  if (PKis(a, ";")) {
    PKpushback(a);
    k = theCode.writeOp(OP_PUSHNIL);
  } else if (PKis(a, "else")) {
    k = nextExpression(m, a, context, __LINE__, "CC > missing False expression");
  } else {
    return PKfail(a, __LINE__, UNIT, "CC > else expected");
  }
  PKlandhere(done);
  return k;
}

int PKreadwhile(Mmachine* m, Manlyz* a, int32_t context) {
  // The result word lies under the condition from the start, so a loop that runs no round yields
  // nil.
  theCode.writeOp(OP_PUSHNIL);
  const uint32_t again = theCode.length;
  int k = nextExpression(m, a, context, __LINE__, "missing expression");
  if (k) return k;
  uint32_t done = theCode.writeJump(OP_JUMPIFNOT);
  if (PKexpect(a, "do", __LINE__, UNIT, "do expected")) return MERR_SYNTAX;
  // Drops the previous result before the body pushes its own, so the stack does not grow with the
  // rounds.
  theCode.writeOp(OP_POP);
  if ((k = nextExpression(m, a, context, __LINE__, "missing expression"))) return k;
  k = jumpTo(OP_JUMP, again);
  PKlandhere(done);
  return k;
}

// The body runs before the first test. Its value is dropped each round and the nil pushed at the
// start stays, so unlike while this loop yields nil.
int PKreaddowhile(Mmachine* m, Manlyz* a, int32_t context) {
  theCode.writeOp(OP_PUSHNIL);
  const uint32_t again = theCode.length;
  int k = nextExpression(m, a, context, __LINE__, "CC > do ... while : missing body");
  if (k) return k;
  if (PKexpect(a, "while", __LINE__, UNIT, "CC > do ... while : while expected")) return MERR_SYNTAX;
  theCode.writeOp(OP_POP);
  if ((k = nextExpression(m, a, context, __LINE__, "CC > do ... while : missing condition"))) return k;
  uint32_t done = theCode.writeJump(OP_JUMPIFNOT);
  k = jumpTo(OP_JUMP, again);
  PKlandhere(done);
  return k;
}

// The loop keeps its result (nil, then the last value of the body) as its one word; the control
// target's container is evaluated once and kept in locals of the form, so that the update step can
// read and write the target after every round.
int PKreadfor(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a) || PKkind(a) != TK_IDENT) return PKfail(a, __LINE__, UNIT, "CC > variable name expected to initialize");
  Accessor kind;
  int32_t index;
  int k = PKprepvar(m, a, context, &kind, &index);
  if (k) return k;
  const int32_t saved = containerWords(kind);
  // The next free slot, taken before the unnamed locals are made, so the container occupies base
  // and the slots after it.
  const int32_t base = PKnloc;
  for (int32_t i = 0; i < saved; i++) {
    if (PKnewlocal(m, context, nullptr) < 0) return MERR_MEMORY;
  }
  // Goes downwards because the top of the stack is the last container word: for an element the
  // index goes to base + 1, then the table to base. A plain variable has no words and skips both
  // loops.
  for (int32_t i = saved - 1; i >= 0; i--) {
    theCode.writeAccessor(ACC_LOCAL, false, base + i);
    theCode.writeOp(OP_POP);
  }
  theCode.writeOp(OP_PUSHNIL);
  if (PKexpect(a, "=", __LINE__, UNIT, "CC > = expected after the variable name")) return MERR_SYNTAX;
  // The write needs the container below the value, and the original words have gone to the locals.
  if ((k = pushSavedContainer(kind, base))) return k;
  if ((k = nextExpression(m, a, context, __LINE__, "CC > missing a variable value to initialize"))) return k;
  theCode.writeAccessor(kind, false, index);
  theCode.writeOp(OP_POP);

  if (PKexpect(a, ",", __LINE__, UNIT, "CC > , expected before condition")) return MERR_SYNTAX;
  const uint32_t test = theCode.length;
  if ((k = nextExpression(m, a, context, __LINE__, "CC > missing the condition"))) return k;
  uint32_t done = theCode.writeJump(OP_JUMPIFNOT);
  // The update stands before the body in the source, so its code does too. The test jumps over it
  // to the body, the body jumps back to the update, and the update jumps to the test.
  uint32_t body = theCode.writeJump(OP_JUMP);

  const uint32_t update = theCode.length;
  if (PKexpect(a, ",", __LINE__, UNIT, "CC > , expected before condition")) return MERR_SYNTAX;
  pushSavedContainer(kind, base);
  // One copy is used up by the read, the other by the write.
  pushSavedContainer(kind, base);
  if ((k = theCode.writeAccessor(kind, true, index))) return k;
  if ((k = nextExpression(m, a, context, __LINE__, "CC > missing the update value"))) return k;
  // The third part is an amount to add, not an assignment: "for i = 0, i < 3, 1 : b" runs b with i
  // at 0, 1 and 2, and leaves i at 3.
  theCode.writeOp(OP_ADD);
  if ((k = theCode.writeAccessor(kind, false, index))) return k;
  theCode.writeOp(OP_POP);
  jumpTo(OP_JUMP, test);

  PKlandhere(body);
  if (PKexpect(a, ":", __LINE__, UNIT, "CC > : expected after the 'for' definition")) return MERR_SYNTAX;
  // Removes the result of the previous round, or the initial nil, before the body supplies a new
  // one.
  theCode.writeOp(OP_POP);
  if ((k = nextExpression(m, a, context, __LINE__, "CC > missing the statment"))) return k;
  k = jumpTo(OP_JUMP, update);
  PKlandhere(done);
  PKfreelocals(m, context, saved, false);
  return k;
}

// The expression is compiled before the pattern creates its names, so it cannot refer to them.
int PKreadlet(Mmachine* m, Manlyz* a, int32_t context) {
  int k = nextExpression(m, a, context, __LINE__, "missing expression");
  if (k) return k;
  if (PKexpect(a, "->", __LINE__, UNIT, "-> expected")) return MERR_SYNTAX;
  if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
  PKletn = 0;
  if ((k = PKreadlet2(m, a, context))) return k;
  // Saved now because a let or match inside the body resets PKletn.
  const int32_t bound = PKletn;
  if (PKexpect(a, "in", __LINE__, UNIT, "in expected")) return MERR_SYNTAX;
  if ((k = nextExpression(m, a, context, __LINE__, "missing expression"))) return k;
  PKfreelocals(m, context, bound, true);
  return 0;
}

// Emits code that consumes the one word on top, whatever the shape of the pattern. "[a _ [b c]]"
// binds a to field 0, skips field 1 and opens field 2 recursively, which makes PKletn 3.
int PKreadlet2(Mmachine* m, Manlyz* a, int32_t context) {
  if (PKkind(a) == TK_IDENT) {
    int32_t slot = PKnewlocal(m, context, a->tokenText);
    if (slot < 0) return MERR_MEMORY;
    PKletn++;
    int k = theCode.writeAccessor(ACC_LOCAL, false, slot);
    return k ? k : theCode.writeOp(OP_POP);
  }
  if (!PKis(a, "[")) return PKfail(a, __LINE__, UNIT, "element expected %s", a->tokenText);
  for (int32_t field = 0;; field++) {
    if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
    // Drops the tuple itself, which was kept under the fields by the DUP before each read.
    if (PKis(a, "]")) return theCode.writeOp(OP_POP);
    // The loop still advances the field number, so the names after "_" keep their positions.
    if (PKis(a, "_")) continue;
    theCode.writeOp(OP_DUP);
    int k = theCode.writeAccessor(ACC_FIELD, true, field);
    if (k || (k = PKreadlet2(m, a, context))) return k;
  }
}

// The matched value stays on the stack from one failed test to the next. The clause that is taken
// removes it, then pushes its own result.
int PKreadmatch(Mmachine* m, Manlyz* a, int32_t context) {
  int k = nextExpression(m, a, context, __LINE__, nullptr);
  if (k) return k;
  if (PKexpect(a, "with", __LINE__, UNIT, "'with' expected")) return MERR_SYNTAX;
  std::vector<uint32_t> ends;
  bool catchAll = false;
  for (;;) {
    if (PKexpect(a, "(", __LINE__, UNIT, "'(' expected")) return MERR_SYNTAX;
    if (PKnext(a, __LINE__, UNIT, "missing constructor")) return MERR_SYNTAX;
    catchAll = PKis(a, "_");
    uint32_t next = 0;
    int32_t bound = 0;
    if (catchAll) {
      theCode.writeOp(OP_POP);
    } else {
      // A local of the same name hides the constructor, and the clause is then refused.
      int32_t record = PKlocal(m, context, a->tokenText) < 0 ? PKfindglobal(m, context, a->tokenText) : -1;
      if (record < 0) return PKfail(a, __LINE__, UNIT, "constructor expected");
      const int32_t kind = MMfetch(m, record, VAR_KIND);
      if (kind != ITOO(KIND_CONSTRUCTOR) && kind != ITOO(KIND_CONSTANT_CONSTRUCTOR)) {
        return merrlog(__LINE__, UNIT, MERR_SYNTAX);
      }
      // Compares field 0 of a copy with the constructor's ordinal, so a mismatch leaves the value
      // for the next clause.
      theCode.writeOp(OP_DUP);
      theCode.writeAccessor(ACC_FIELD, true, 0);
      theCode.writePushint(OTOI(MMfetch(m, record, VAR_VALUE)));
      theCode.writeOp(OP_EQ);
      next = theCode.writeJump(OP_JUMPIFNOT);
      if (kind == ITOO(KIND_CONSTANT_CONSTRUCTOR)) {
        theCode.writeOp(OP_POP);
      } else {
        // Replaces the value by its argument in field 1, which the pattern then consumes.
        theCode.writeAccessor(ACC_FIELD, true, 1);
        if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
        PKletn = 0;
        if ((k = PKreadlet2(m, a, context))) return k;
        bound = PKletn;
      }
    }
    if (PKexpect(a, "->", __LINE__, UNIT, nullptr)) return MERR_SYNTAX;
    if ((k = nextExpression(m, a, context, __LINE__, nullptr))) return k;
    if (!catchAll) {
      ends.push_back(theCode.writeJump(OP_JUMP));
      // Placed after the jump to the end, so a failed test goes on to the next clause and a
      // finished one does not fall into it.
      PKlandhere(next);
      // Freed for each clause, so its names end here and the next clause can use the same slots.
      PKfreelocals(m, context, bound, true);
    }
    if (PKexpect(a, ")", __LINE__, UNIT, nullptr)) return MERR_SYNTAX;
    if (Mreadtok(a)) break;
    if (!PKis(a, "|")) {
      PKpushback(a);
      break;
    }
  }
  // Reached when no constructor matched: the value is replaced by nil. After a final "_" clause
  // this is not emitted, as its result is already on top.
  if (!catchAll) {
    theCode.writeOp(OP_POP);
    theCode.writeOp(OP_PUSHNIL);
  }
  for (uint32_t end : ends) PKlandhere(end);
  return theCode.error;
}

// The tuple is evaluated once and remains as the value of the form. "t <- [5 _ 7]" writes fields 0
// and 2 and leaves field 1 as it was.
int PKreadmutate(Mmachine* m, Manlyz* a, int32_t context) {
  int k = nextExpression(m, a, context, __LINE__, "missing expression");
  if (k) return k;
  if (PKexpect(a, "<-", __LINE__, UNIT, "<- expected")) return MERR_SYNTAX;
  if (PKexpect(a, "[", __LINE__, UNIT, "[ expected")) return MERR_SYNTAX;
  for (int32_t field = 0;; field++) {
    if (PKnext(a, __LINE__, UNIT, "] or element expected")) return MERR_SYNTAX;
    if (PKis(a, "]")) return theCode.error;
    if (PKis(a, "_")) continue;
    // The write uses up this copy, and the POP below removes the value it leaves.
    theCode.writeOp(OP_DUP);
    if ((k = PKreada(m, a, context))) return k;
    if ((k = theCode.writeAccessor(ACC_FIELD, false, field))) return k;
    theCode.writeOp(OP_POP);
  }
}

// Pushes the function first and the argument tuple above it, the reverse of the order that direct
// calls use.
int PKreadexec(Mmachine* m, Manlyz* a, int32_t context) {
  int k = nextExpression(m, a, context, __LINE__, "missing function");
  if (k) return k;
  if (PKexpect(a, "with", __LINE__, UNIT, "with expected")) return MERR_SYNTAX;
  if ((k = nextExpression(m, a, context, __LINE__, "missing arguments"))) return k;
  return theCode.writeOp(OP_CALLTUPLE);
}

// The selector and the state (0: no clause has run, 1: a clause ran and no "break" followed it,
// 2: a "break" was met) live in two locals of the form; the one word on the stack is the result:
// nil, then the value of the latest clause that ran, or of the default.
int PKreadcases(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a) || PKkind(a) != TK_IDENT) return PKfail(a, __LINE__, UNIT, "CC > missing cases expression");
  int k = PKreada(m, a, context);
  if (k) return k;
  // Created after the selector expression is compiled; without names, they cannot clash with those
  // in the source.
  const int32_t selector = PKnewlocal(m, context, nullptr);
  const int32_t state = PKnewlocal(m, context, nullptr);
  if (selector < 0 || state < 0) return MERR_MEMORY;
  theCode.writeAccessor(ACC_LOCAL, false, selector);
  theCode.writeOp(OP_POP);
  theCode.writePushint(0);
  theCode.writeAccessor(ACC_LOCAL, false, state);
  theCode.writeOp(OP_POP);
  theCode.writeOp(OP_PUSHNIL);
  if (PKexpect(a, ":", __LINE__, UNIT, "CC > : expected after cases")) return MERR_SYNTAX;
  if (PKnext(a, __LINE__, UNIT, "CC > cases is not built correctly : case is missing")) return MERR_SYNTAX;
  if (!PKis(a, "case")) return PKfail(a, __LINE__, UNIT, "CC > cases : bad construction");
  while (PKis(a, "case")) {
    theCode.writeAccessor(ACC_LOCAL, true, selector);
    if ((k = nextExpression(m, a, context, __LINE__, "CC > missing case expression"))) return k;
    theCode.writeOp(OP_EQ);
    // A match goes straight to the body. Otherwise the body still runs if the state is 1, which is
    // how a clause without "break" continues into the next.
    uint32_t matched = theCode.writeJump(OP_JUMPIF);
    if (PKexpect(a, ":", __LINE__, UNIT, "CC > : expected after case expression")) return MERR_SYNTAX;
    theCode.writeAccessor(ACC_LOCAL, true, state);
    theCode.writeOp(OP_ISONE);
    uint32_t skip = theCode.writeJump(OP_JUMPIFNOT);
    PKlandhere(matched);
    // Drops the nil or the value of an earlier clause, so the body's value takes its place.
    theCode.writeOp(OP_POP);
    if ((k = nextExpression(m, a, context, __LINE__, "CC > missing case body"))) return k;
    if (PKexpect(a, ";", __LINE__, UNIT, "CC > ; expected after case expression")) return MERR_SYNTAX;
    if (PKnext(a, __LINE__, UNIT, "CC > cases : bad construction")) return MERR_SYNTAX;
    // Decided while compiling. With selector 1 and "case 1: a; case 2: b; break case 3: c;", a
    // runs and sets 1, b runs because of that and sets 2, and c is skipped, leaving b's value.
    const bool stop = PKis(a, "break");
    theCode.writePushint(stop ? 2 : 1);
    theCode.writeAccessor(ACC_LOCAL, false, state);
    theCode.writeOp(OP_POP);
    // Lands after the state is stored, so a skipped clause leaves both state and result unchanged.
    PKlandhere(skip);
    if (stop && PKnext(a, __LINE__, UNIT, "CC > cases : bad construction")) return MERR_SYNTAX;
  }
  if (PKis(a, "default")) {
    if (PKexpect(a, ":", __LINE__, UNIT, "CC > : expected after default")) return MERR_SYNTAX;
    theCode.writeAccessor(ACC_LOCAL, true, state);
    // The default is skipped just for state 2. It also runs after a clause that ended without
    // "break", and its value then replaces that clause's.
    theCode.writeOp(OP_ISTWO);
    uint32_t done = theCode.writeJump(OP_JUMPIF);
    theCode.writeOp(OP_POP);
    if ((k = nextExpression(m, a, context, __LINE__, "CC > missing default body"))) return k;
    PKlandhere(done);
    if (PKexpect(a, ";", __LINE__, UNIT, "CC > ; expected after case expression")) return MERR_SYNTAX;
    if (PKexpect(a, "endcases", __LINE__, UNIT, "CC > endcases expected to the end of cases")) return MERR_SYNTAX;
  }
  PKfreelocals(m, context, 2, false);
  return theCode.error;
}
