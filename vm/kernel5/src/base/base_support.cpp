// Helpers shared by the natives of the "Zelm" package (see base_support.h).
#include "base/base_support.h"

#include <cstring>

#include "log.h"
#include "objects.h"
#include "vm/interpreter_records.h"

// Turns value words from the VM stack into checked blocks or C++ strings, and builds results on
// that stack. The readers validate a word through MBstring or MBblock before touching the tape,
// and report a wrong kind as false or -1. The builders may allocate, so block indexes taken
// earlier must be read again after them.
bool MBreadString(const Mmachine* m, int32_t w, std::string* out) {
  int32_t b = MBstring(m, w);
  if (b < 0) return false;
  out->assign(MMstartstr(m, b), static_cast<size_t>(MMsizestr(m, b)));
  return true;
}

bool MBreadStringToNul(const Mmachine* m, int32_t w, std::string* out) {
  int32_t b = MBstring(m, w);
  if (b < 0) return false;
  out->assign(MMstartstr(m, b), static_cast<size_t>(MBstrlenNul(m, b)));
  return true;
}

bool MBreadName(const Mmachine* m, int32_t w, std::string* out) {
  if (!MBreadString(m, w, out)) return false;
  if (out->find('\0') == std::string::npos) return true;
  // The log shows the name only up to its NUL, and the text is then cleared so that a refused name
  // leaves nothing behind.
  MMechostr(2, "A name holding a NUL byte is refused: %s\n", out->c_str());
  out->clear();
  return false;
}

int32_t MBtuple(const Mmachine* m, int32_t w) {
  int32_t b = MBblock(m, w);
  if (b < 0 || !MMvaluesHeader(m->tape[b])) return -1;
  return b;
}

int32_t MBcell(const Mmachine* m, int32_t w) {
  int32_t b = MBtuple(m, w);
  return (b < 0 || MMsize(m, b) < 2) ? -1 : b;
}

// NIL counts as 0, and a tail that is neither a cell nor NIL makes the whole result -1.
int64_t MBlistLength(const Mmachine* m, int32_t list) {
  int64_t n = 0;
  for (int32_t w = list; w != NIL; n++) {
    int32_t cell = MBcell(m, w);
    if (cell < 0) return -1;
    w = MMfetch(m, cell, 1);
  }
  return n;
}

int32_t MBnewString(Mmachine* m, int64_t n) {
  int32_t b = MBallocString(m, n);
  if (b < 0) return -1;
  if (MMpush(m, PTOO(b)) != 0) return -1;
  return OTOP(MMget(m, 0));  // the push may have collected and moved the block
}

// Cells are built from the tail: with a, b, NIL pushed, the first turn joins b to NIL and the
// second joins a to that cell. For n = 0 the NIL stays as the empty list.
int MBmakeList(Mmachine* m, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    if (MMpush(m, ITOO(2)) != 0 || MBdeftab(m) != 0) return -1;
  }
  return 0;
}

int32_t MBstrlenNul(const Mmachine* m, int32_t block) {
  const char* s = MMstartstr(m, block);
  const void* nul = memchr(s, 0, static_cast<size_t>(MMsizestr(m, block)));
  return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - s) : MMsizestr(m, block);
}

int MBreplaceByText(Mmachine* m, const char* text, const char* fn) {
  if (Mpushstrbloc(m, text) != 0) return MB_NOMEM(m, fn);
  MBreplaceArgs(m, 1);
  return MB_DONE(m, fn);
}

int MBdestroyObject(Mmachine* m, int type, const char* name, const char* fn) {
  int32_t value = MMget(m, 0);
  if (value == NIL) {
    MMechostr(16, "%s : object is NIL\n", name);
    return MB_NIL_TOP(m, MB_ERR_NIL, fn);
  }
  // The object keeps its stack slot until the deletion has run; only then does 0 overwrite it.
  OBJdelTM(m, type, value);
  MMset(m, 0, ITOO(0));
  return MB_DONE(m, fn);
}
