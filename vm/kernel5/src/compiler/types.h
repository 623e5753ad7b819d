// Types of the language: type texts read into graphs of machine tuples, weak types, the printer of
// normalised text and unification in place. The type checker and native registration call these.
#pragma once

#include <cstdint>

struct Mmachine;
struct Manlyz;

// A type node is a tuple {link, name, children...}; its name is a bare string.
constexpr int32_t TYPE_LINK = 0;
constexpr int32_t TYPE_NAME = 1;
constexpr int32_t TYPE_CHILD = 2;

// The printer's buffer holds at most TYPE_TEXT_SIZE - 1 characters of normalised text.
constexpr int TYPE_TEXT_SIZE = 1024;

extern int32_t TPfresh;  // renaming base of type variables, modulo 65536
extern int32_t TPmax;    // highest variable number of the text being read, -1 when none
extern char TPres[TYPE_TEXT_SIZE];
extern int TPind;
extern int TPnum;

// Each pops the type text on top (a bare string) and pushes its graph; on failure the stack is as
// it was on entry. 0, -1 (memory), -2 (bad text, position logged), -3 (text too long).
int TPtypgraph(Mmachine* m);
// The same from the package's token stream, whose first token they read themselves; they also
// enter the weak types of the graph into the package of the checking context.
int TPtypgraphanlz(Mmachine* m, Manlyz* a, int32_t context);
int TPtypgraphanlzmono(Mmachine* m, Manlyz* a, int32_t context);
int TPcheckfun(Mmachine* m);
// Enters the named types of the graph on top that nothing declares as weak types of the package;
// a type of a plugin this machine lacks fails the check instead.
int TPcreateweaktype(Mmachine* m, Manlyz* a, int32_t context);

// Replaces the graph on top by its normalised text; -1 when the text would not fit the buffer.
int TPsolvenode(Mmachine* m);
// Prints the graph of a node word into TPres; 0, or -1 when the text would not fit.
int TPprintGraph(Mmachine* m, int32_t node);

int TPunif2(Mmachine* m, Manlyz* a, int32_t found, int32_t expected);
int TPunif(Mmachine* m, Manlyz* a, int32_t found, int32_t expected);
int TPunionfun(Mmachine* m, Manlyz* a);
int TPnbarg(Mmachine* m, int32_t node);

int TPnil(Mmachine* m);
int32_t TPaddlabel(Mmachine* m, int32_t slot, const char* name);
int32_t TPsearchtype(Mmachine* m, int32_t list, const char* name);
int TPdelnlabel(Mmachine* m, int32_t slot, int32_t n);
