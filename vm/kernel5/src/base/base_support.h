// Helpers shared by the natives of the "Zelm" package: outcome reports, argument checks, new
// strings and list building. Only the natives' own files include this.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "log.h"
#include "machine.h"
#include "string_values.h"

// Outcome codes handed to _scErrSet.
constexpr int MB_OK = 0;
constexpr int MB_ERR_MEMORY = 4;
constexpr int MB_ERR_TUPLE = 7;
constexpr int MB_ERR_NIL = 8;
constexpr int MB_ERR_KEY = 9;
constexpr int MB_ERR_NIL_STRING = 18;
constexpr int MB_ERR_INVALID = 22;
constexpr int MB_ERR_RANGE = 34;
constexpr int MB_WARN_ONE_NIL = 99;

// The longest string a native makes: its length still fits an integer word.
constexpr int64_t MB_STRING_MAX = 0x3FFFFFFF;

// Success: the result is already in place. A success records nothing (the error record only takes
// failures), so it costs no call on the natives' hottest path.
#define MB_DONE(m, fn) ((void)(m), (void)(fn), MB_OK)
// Failure after the arguments were popped: pushes NIL as the one result.
#define MB_NIL(m, code, fn) _scErrSet((m), (code), __LINE__, __FILE__, (fn), 16, 1, 0)
// Failure with the last argument still on top: it becomes the NIL result.
#define MB_NIL_TOP(m, code, fn) _scErrSet((m), (code), __LINE__, __FILE__, (fn), 16, 2, 0)
// Exhausted memory: the running call ends.
#define MB_NOMEM(m, fn) _scErrSet((m), MB_ERR_MEMORY, __LINE__, __FILE__, (fn), 2, 0, -1)

// Drops the n topmost words.
inline void MBdrop(Mmachine* m, int32_t n) { m->pp += n; }

// Moves the top word in place of the n arguments below it, which it replaces.
inline void MBreplaceArgs(Mmachine* m, int32_t n) {
  MMset(m, n, MMget(m, 0));
  m->pp += n;
}

// Pops the arguments and leaves `word` as the result.
inline void MBresult(Mmachine* m, int32_t nargs, int32_t word) {
  m->pp += nargs - 1;
  MMset(m, 0, word);
}

// The heap block of a reference, or -1 for NIL, integers and references outside the heap.
inline int32_t MBblock(const Mmachine* m, int32_t w) {
  if (!(w & 1)) return -1;
  int32_t b = OTOP(w);
  // Read unsigned, NIL and every negative index lie past the heap top.
  if (static_cast<uint32_t>(b) >= static_cast<uint32_t>(m->heapTop)) return -1;
  return b;
}

// The string block of a value word, or -1 for NIL and for anything that cannot be a string block.
// Inline: every string native starts with it.
inline int32_t MBstring(const Mmachine* m, int32_t w) {
  int32_t b = MBblock(m, w);
  if (b < 0) return -1;
  int32_t header = m->tape[b];
  // A raw block (kind bit clear) of at least one word.
  if ((header & 1) != TYPEBUF || header < 2) return -1;
  int32_t n = MMsizestr(m, b);
  // The length word must describe bytes that lie inside the block, NUL included; the room in
  // bytes fits 32 unsigned bits.
  if (n < 0 || static_cast<uint32_t>(n) >= static_cast<uint32_t>((header >> 1) - 1) * 4u) return -1;
  return b;
}

// The bytes of a string value into `out`; false for NIL and for anything that is not a string.
bool MBreadString(const Mmachine* m, int32_t w, std::string* out);

// The same up to the first NUL, as names and paths are read.
bool MBreadStringToNul(const Mmachine* m, int32_t w, std::string* out);
// The whole text of a file or package name; false for NIL, and, with a log line, for a name that
// holds a NUL byte: cut there it would name another file than the one a script checked.
bool MBreadName(const Mmachine* m, int32_t w, std::string* out);

// A block of values (tuple, array, list cell; no function record) of a value word, or -1.
int32_t MBtuple(const Mmachine* m, int32_t w);

// The cell of a list word: a scanned block of at least two fields (head, tail), or -1.
int32_t MBcell(const Mmachine* m, int32_t w);

// Number of cells of a list, or -1 when one of them is not a cell.
int64_t MBlistLength(const Mmachine* m, int32_t list);

// A new string of n bytes (content unset, NUL written behind them), not pushed: its block, or -1
// when memory runs out. It may collect, so callers read their arguments after it, and it stays
// where it is only until the next allocation or push: for natives that fill it and put it in
// place of their arguments at once (MBresult).
inline int32_t MBallocString(Mmachine* m, int64_t n) {
  // Lengths and positions must fit a 31-bit integer word.
  if (n < 0 || n > MB_STRING_MAX) return -1;
  int32_t words = static_cast<int32_t>((n + 4) / 4 + 1);
  int32_t b = MMmalloc(m, words, TYPEBUF);
  if (b < 0) return -1;
  MMstore(m, b, words - 1, 0);
  MMsetsizestr(m, b, static_cast<int32_t>(n));
  MMstartstr(m, b)[n] = 0;
  return b;
}

// Copies the first and the last sizeof(Word) of n bytes, sizeof(Word) <= n <= 2 * sizeof(Word),
// which overlap to cover them all.
template <class Word>
inline void MBcopyHeadAndTail(char* to, const char* from, size_t n) {
  Word head, tail;
  memcpy(&head, from, sizeof head);
  memcpy(&tail, from + n - sizeof tail, sizeof tail);
  memcpy(to, &head, sizeof head);
  memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes between buffers that don't overlap. The texts that natives join are mostly a few
// bytes, for which two loads and two stores cost less than the library call.
inline void MBcopyBytes(char* to, const char* from, size_t n) {
  if (n > 16) {
    memcpy(to, from, n);
  } else if (n >= 8) {
    MBcopyHeadAndTail<uint64_t>(to, from, n);
  } else if (n >= 4) {
    MBcopyHeadAndTail<uint32_t>(to, from, n);
  } else if (n >= 2) {
    MBcopyHeadAndTail<uint16_t>(to, from, n);
  } else if (n == 1) {
    *to = *from;
  }
}

// Pushes a new string of n bytes (content unset, NUL written behind them); returns its block or
// -1 when memory runs out (nothing pushed). Callers re-read their arguments after it.
int32_t MBnewString(Mmachine* m, int64_t n);

// Pushes a new string of `text` and puts it in place of the top word, the one argument.
int MBreplaceByText(Mmachine* m, const char* text, const char* fn);

// The native that destroys an object of `type`: the object on top is deleted with its reflexes and
// 0 takes its place; a NIL object logs "<name> : object is NIL\n" and stays as the NIL result.
int MBdestroyObject(Mmachine* m, int type, const char* name, const char* fn);

// Builds a list of the n words on top of the stack (the deepest first) followed by NIL, which the
// caller has pushed; leaves the list in their place. Returns 0 or -1.
int MBmakeList(Mmachine* m, int32_t n);

// Byte count up to the first NUL of a string block, never past its stored length.
int32_t MBstrlenNul(const Mmachine* m, int32_t block);
