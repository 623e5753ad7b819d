// The compiler's second pass: bytecode for every "fun" and the constant of every "var" of a package
// that the first pass has checked. The package loader calls PKcompile; the readers below call each
// other by the grammar, each entered with its first token read (except PKreadp and PKreadtab).
#pragma once

#include <cstdint>

#include "vm/bytecode_stream.h"

struct Mmachine;
struct Manlyz;

// Generator state of the function being compiled; compilations never overlap.
extern int32_t MGnglob;    // global references given out; the next reference index
extern int32_t PKnloc;     // next free local slot
extern int32_t PKmaxnloc;  // local slots the body needs
extern int32_t PKletn;     // names bound by the pattern being read

// Each returns 0 or the first error code (-1 memory, -2 syntax, -6 unknown name) with its text in
// the analyser's message buffer.
int PKcompile(Mmachine* m, Manlyz* a, int32_t context);

// Declarations.
int PKgetfun(Mmachine* m, Manlyz* a, int32_t context);
int PKgetvar(Mmachine* m, Manlyz* a, int32_t context);
// Skips the tokens of a declaration that carries no code, through its ";;".
int PKgetskip(Mmachine* m, Manlyz* a, int32_t context);
// Reads the parameters after "(" through ")": their number, or an error.
int PKreadloc(Mmachine* m, Manlyz* a, int32_t context);
// Compiles a body and pushes its code block: the number of global references, or an error.
int PKempilemagm(Mmachine* m, Manlyz* a, int32_t context, const char* name);
// Pushes the global reference block of the references in `refSlot` (NIL when count <= 0), looking
// the names up in the list in `listSlot`, then through the environment in `envSlot`.
int PKlinkvar(Mmachine* m, Manlyz* a, int32_t envSlot, int32_t listSlot, int32_t refSlot, int32_t count);
// Replaces the code block (below) and the reference block (top) by a function record.
int PKmakeprog(Mmachine* m, int32_t parameters, int32_t locals);

// Constants of "var": each pushes the value it reads.
int PKreadvt(Mmachine* m, Manlyz* a, int32_t context);
int PKreadv2(Mmachine* m, Manlyz* a, int32_t context);
int PKreadvtab(Mmachine* m, Manlyz* a, int32_t context);

// Expressions.
int PKreadp(Mmachine* m, Manlyz* a, int32_t context);
int PKreada(Mmachine* m, Manlyz* a, int32_t context);
int PKreadap(Mmachine* m, Manlyz* a, int32_t context);
int PKreada0(Mmachine* m, Manlyz* a, int32_t context);
int PKreada1(Mmachine* m, Manlyz* a, int32_t context);
int PKreada2(Mmachine* m, Manlyz* a, int32_t context);
int PKreada3(Mmachine* m, Manlyz* a, int32_t context);
int PKreada4(Mmachine* m, Manlyz* a, int32_t context);
int PKreada5(Mmachine* m, Manlyz* a, int32_t context);
int PKreada6(Mmachine* m, Manlyz* a, int32_t context);
int PKreadt(Mmachine* m, Manlyz* a, int32_t context);
int PKreadtab(Mmachine* m, Manlyz* a, int32_t context);
int PKpushstring(Mmachine* m, Manlyz* a, int32_t context);
int PKpushfun(Mmachine* m, Manlyz* a, int32_t context);
int PKreadlab(Mmachine* m, Manlyz* a, int32_t context);
// Writes the code that reaches a variable's container and gives its final accessor.
int PKprepvar(Mmachine* m, Manlyz* a, int32_t context, Accessor* kind, int32_t* index);
int PKvar(Mmachine* m, Manlyz* a, int32_t context);

// Keyword forms; PKreadform compiles the form named by the identifier just read, or answers 1 when
// the identifier is no keyword.
int PKreadform(Mmachine* m, Manlyz* a, int32_t context);
int PKreadset(Mmachine* m, Manlyz* a, int32_t context);
int PKreadif(Mmachine* m, Manlyz* a, int32_t context);
int PKreadwhile(Mmachine* m, Manlyz* a, int32_t context);
int PKreaddowhile(Mmachine* m, Manlyz* a, int32_t context);
int PKreadfor(Mmachine* m, Manlyz* a, int32_t context);
int PKreadlet(Mmachine* m, Manlyz* a, int32_t context);
int PKreadlet2(Mmachine* m, Manlyz* a, int32_t context);
int PKreadmatch(Mmachine* m, Manlyz* a, int32_t context);
int PKreadmutate(Mmachine* m, Manlyz* a, int32_t context);
int PKreadexec(Mmachine* m, Manlyz* a, int32_t context);
int PKreadcases(Mmachine* m, Manlyz* a, int32_t context);
