// Readers of the first pass shared by its files: one per construct of the grammar, each leaving
// exactly one type node on the stack, and the helpers that build and apply type signatures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "machine.h"

extern int32_t TCletn;  // names bound by the pattern being read

// Compiler units named in position reports.
extern const char TC_UNIT_DECLARATIONS[];  // "compiler/typcheck"
extern const char TC_UNIT_EXPRESSIONS[];   // "compiler/typmag2"
extern const char TC_UNIT_FORMS[];         // "compiler/typmagm"
extern const char TC_UNIT_CONSTANTS[];     // "compiler/typmagv"

inline bool TCis(const Manlyz* a, const char* text) { return std::strcmp(a->tokenText, text) == 0; }
inline int32_t& TCslot(Mmachine* m, int32_t context, int32_t offset) { return m->tapeEnd[context + offset]; }

// Writes the message (printf-style, cut to the buffer; null writes nothing), logs the position
// and returns -2.
int TCfail(Manlyz* a, int position, const char* unit, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The same without a position, with the given code.
int TCfailCode(Manlyz* a, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
// For a name of a plugin's package that this machine lacks: writes the report that names the plugin
// line starting it and answers true; false for any other name.
bool TCmissingPlugin(Manlyz* a, const std::string& name);
// The failure of a name that nothing declares: the report of TCmissingPlugin, else "'name' unknown";
// the link error code.
int TCunknownName(Manlyz* a, const std::string& name);

// Refuses a nesting that would exhaust the thread's stack; 0 while there is room.
int TCcheckDepth(Manlyz* a, int position, const char* unit);
// Lives while a package is checked: the outermost check marks where the readers' stack starts.
struct TCstackMark {
  TCstackMark();
  ~TCstackMark();
  TCstackMark(const TCstackMark&) = delete;
  TCstackMark& operator=(const TCstackMark&) = delete;
};

// Pushes a node {NIL, name, the n words on top} in place of them; 0 or -1.
int TCpushNode(Mmachine* m, const char* name, int32_t n);
inline int TCmakeTuple(Mmachine* m, int32_t n) { return TCpushNode(m, "#tup", n); }
// Pushes a fresh instance of a type text.
int TCpushType(Mmachine* m, const char* text);
// The type text of a literal token: "I" for integers and characters, "F", "S"; null for others.
const char* TCliteralType(int kind);
// Pushes a fresh instance of a stored type word (a bare string, or NIL which pushes NIL).
int TCpushStoredType(Mmachine* m, int32_t type);
// The function type lies under n part types: replaces all by the function's result.
int TCapply(Mmachine* m, Manlyz* a, int32_t n);
// Applies the signature text to the n part types on top, replacing them by its result.
int TCapplyText(Mmachine* m, Manlyz* a, const char* signature, int32_t n);
// Swaps the two top words.
void TCswap(Mmachine* m);

// The name of the declaration being checked (at context + PKGNAM).
std::string TCdeclarationName(Mmachine* m, int32_t context);
// Reads the next token and an expression from it; `missing` is the message when the text ends there.
int TCreadExpression(Mmachine* m, Manlyz* a, int32_t context, int position, const char* unit, const char* missing);
// Reads the next token, which must be `text`, else fails with the message.
int TCexpect(Manlyz* a, const char* text, int position, const char* unit, const char* message);

// Package-level record of a name: the current package first, then the earlier packages; the block
// index or -1.
int32_t TCsearchGlobal(Mmachine* m, int32_t context, const char* name);

// Readers. Except TCreadp, each starts with its first token in the analyser; special forms start
// after their keyword.
int TCreadp(Mmachine* m, Manlyz* a, int32_t context);
int TCreada(Mmachine* m, Manlyz* a, int32_t context);
int TCreadt(Mmachine* m, Manlyz* a, int32_t context);
int TCreadlab(Mmachine* m, Manlyz* a, int32_t context);
// Pushes the type of a local or package-level name and gives its kind (-1 for a local);
// -6 without a message when the name is neither.
int TCfindvar(Mmachine* m, Manlyz* a, int32_t context, const char* name, int32_t* kind);
int TCvar(Mmachine* m, Manlyz* a, int32_t context);
int TCreadlet2(Mmachine* m, Manlyz* a, int32_t context);

int TCreadset(Mmachine* m, Manlyz* a, int32_t context);
int TCreadif(Mmachine* m, Manlyz* a, int32_t context);
int TCreadwhile(Mmachine* m, Manlyz* a, int32_t context);
int TCreaddowhile(Mmachine* m, Manlyz* a, int32_t context);
int TCreadfor(Mmachine* m, Manlyz* a, int32_t context);
int TCreadlet(Mmachine* m, Manlyz* a, int32_t context);
int TCreadmatch(Mmachine* m, Manlyz* a, int32_t context);
int TCreadmutate(Mmachine* m, Manlyz* a, int32_t context);
int TCreadexec(Mmachine* m, Manlyz* a, int32_t context);
int TCreadcases(Mmachine* m, Manlyz* a, int32_t context);

int TCreadvt(Mmachine* m, Manlyz* a, int32_t context);

// Declarations; each starts with the declaration's name at context + PKGNAM (none for include).
int TCgettypeof(Mmachine* m, Manlyz* a, int32_t context);
int TCgetproto(Mmachine* m, Manlyz* a, int32_t context);
int TCgettypedef(Mmachine* m, Manlyz* a, int32_t context);
int TCgetstruct(Mmachine* m, Manlyz* a, int32_t context);
int TCgetdefcom(Mmachine* m, Manlyz* a, int32_t context);
int TCgetdefcomvar(Mmachine* m, Manlyz* a, int32_t context);
int TCgetvar(Mmachine* m, Manlyz* a, int32_t context);
int TCgetfun(Mmachine* m, Manlyz* a, int32_t context);
int TCgetinclude(Mmachine* m, Manlyz* a, int32_t context);

// Prepends a record {name, value, kind, type text (null: NIL)} to the current package's list; the
// value is a bare string of valueText when one is given. 0, -1 or -2.
int TCaddRecord(Mmachine* m, int32_t context, const char* name, int32_t kind, const char* type, int32_t value,
                const char* valueText = nullptr);
