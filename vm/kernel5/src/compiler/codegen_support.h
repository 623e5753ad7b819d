// Helpers that every reader of the second pass shares: failures with their message, token tests,
// the compile context's slots, name lookup and the function's global references and locals.
#pragma once

#include <cstdint>
#include <cstring>

#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "vm/bytecode_stream.h"

struct Mmachine;

// Writes the message (printf-style) into the analyser's buffer and returns -2 through merrlog.
int PKfail(Manlyz* a, int line, const char* unit, const char* format, ...) __attribute__((format(printf, 4, 5)));

inline bool PKis(const Manlyz* a, const char* text) { return std::strcmp(a->tokenText, text) == 0; }
inline int PKkind(const Manlyz* a) { return a->lexer.current.kind; }
inline void PKpushback(Manlyz* a) { a->pushedBack = 1; }

// Reads the next token; at the end of the text fails with `message`, or with no message when null.
int PKnext(Manlyz* a, int line, const char* unit, const char* message);
// Reads the next token, which must be exactly `text`.
int PKexpect(Manlyz* a, const char* text, int line, const char* unit, const char* message);

// Absolute stack index of a context slot.
inline int32_t PKslot(int32_t context, CompileContextSlot slot) { return context + slot; }

// Block index of the package-level record of `name`: the (restricted) package list, then the
// environment; -1 when neither has it.
int32_t PKfindglobal(const Mmachine* m, int32_t context, const char* name);
// Local slot of `name`, or -1.
int32_t PKlocal(const Mmachine* m, int32_t context, const char* name);
// Reference index of a package-level name, given out at its first use; -1 when memory runs out.
int32_t PKglobalref(Mmachine* m, int32_t context, const char* name);
// Takes the next local slot for a name (null: a slot without name). Its slot, or -1.
int32_t PKnewlocal(Mmachine* m, int32_t context, const char* name);
// Gives back the `n` newest slots, and their names when `named`.
void PKfreelocals(Mmachine* m, int32_t context, int32_t n, bool named);

// Patches the jump operand at `at` to the current end of the code.
inline void PKlandhere(uint32_t at) { theCode.backPatch(at, static_cast<int32_t>(theCode.length)); }
