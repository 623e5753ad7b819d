// List, array and tuple natives of the "Zelm" package, and the entry list of an environment.
// Registered through the package table; the kernel also calls MBtl directly.
#include <initializer_list>

#include "base/base_support.h"
#include "base/zelm_natives.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"

namespace {

constexpr int32_t TUPLE_NEW_MAX = 256;

// Number of cells of a list; a malformed cell ends it.
int32_t lengthOf(const Mmachine* m, int32_t w) {
  int32_t n = 0;
  for (int32_t c = MBcell(m, w); c >= 0; c = MBcell(m, MMfetch(m, c, 1))) n++;
  return n;
}

// The list word without its first n cells, or NIL when it is not that long.
int32_t dropCells(const Mmachine* m, int32_t w, int32_t n) {
  for (; n > 0 && w != NIL; n--) {
    int32_t c = MBcell(m, w);
    w = c < 0 ? NIL : MMfetch(m, c, 1);
  }
  return w;
}

// Pushes the heads of `count` cells of the list at stack depth `depth`, starting at cell `from`,
// then NIL, and builds the new list in their place. The list is found again after every push.
int copyHeads(Mmachine* m, int32_t depth, int32_t from, int32_t count) {
  if (MMneedMemory(m, count + 1, count + 1) != 0) return -1;
  int32_t w = dropCells(m, MMget(m, depth), from);
  for (int32_t i = 0; i < count; i++) {
    int32_t c = MBcell(m, w);
    MMpushNoGC(m, MMfetch(m, c, 0));
    w = MMfetch(m, c, 1);
  }
  MMpushNoGC(m, NIL);
  return MBmakeList(m, count);
}

int tabToList(Mmachine* m, bool reversed, const char* fn) {
  int32_t b = MBtuple(m, MMget(m, 0));
  if (b < 0) {
    MMset(m, 0, NIL);
    return MB_DONE(m, fn);
  }
  int32_t n = MMsize(m, b);
  if (MMneedMemory(m, n + 1, n + 1) != 0) return MB_NOMEM(m, fn);
  b = OTOP(MMget(m, 0));
  for (int32_t i = 0; i < n; i++) MMpushNoGC(m, MMfetch(m, b, reversed ? n - 1 - i : i));
  MMpushNoGC(m, NIL);
  if (MBmakeList(m, n) != 0) return MB_NOMEM(m, fn);
  MBreplaceArgs(m, 1);
  return MB_DONE(m, fn);
}

int listToTab(Mmachine* m, bool reversed, const char* fn) {
  int32_t n = lengthOf(m, MMget(m, 0));
  int32_t b = MMmalloc(m, n, TYPETAB);
  if (b < 0) return MB_NOMEM(m, fn);
  int32_t w = MMget(m, 0);
  for (int32_t i = 0; i < n; i++) {
    int32_t c = MBcell(m, w);
    MMstore(m, b, reversed ? n - 1 - i : i, MMfetch(m, c, 0));
    w = MMfetch(m, c, 1);
  }
  MMset(m, 0, PTOO(b));
  return MB_DONE(m, fn);
}

// The tuple and index arguments of tupleGet and tupleSet, checked; logs and returns false when
// they do not name a field.
bool tupleField(const Mmachine* m, int32_t wt, int32_t wi, const char* fn, int32_t* block, int* code) {
  if (wt == NIL || wi == NIL) {
    MMechostr(16, "%s error : bad(s) argument(s)\n", fn);
    *code = MB_ERR_NIL;
    return false;
  }
  int32_t b = MBtuple(m, wt);
  if (b < 0 || MMsize(m, b) == 0) {
    MMechostr(16, "%s error : incorrect tuple\n", fn);
    *code = MB_ERR_TUPLE;
    return false;
  }
  int32_t i = OTOI(wi);
  if (i < 0 || i >= MMsize(m, b)) {
    MMechostr(16, "%s error : index out of range\n", fn);
    *code = MB_ERR_RANGE;
    return false;
  }
  *block = b;
  return true;
}

}  // namespace

int MBhd(Mmachine* m) {
  int32_t c = MBcell(m, MMget(m, 0));
  MMset(m, 0, c < 0 ? NIL : MMfetch(m, c, 0));
  return MB_DONE(m, "MBhd");
}

int MBtl(Mmachine* m) {
  int32_t c = MBcell(m, MMget(m, 0));
  MMset(m, 0, c < 0 ? NIL : MMfetch(m, c, 1));
  return MB_DONE(m, "MBtl");
}

int MBsizelist(Mmachine* m) {
  MMset(m, 0, ITOO(lengthOf(m, MMget(m, 0))));
  return MB_DONE(m, "MBsizelist");
}

int MBnth_list(Mmachine* m) {
  int32_t w = MMget(m, 1), wn = MMget(m, 0);
  if (wn == NIL || OTOI(wn) < 0) {
    MBdrop(m, 2);
    return MB_NIL(m, wn == NIL ? MB_ERR_NIL : MB_ERR_RANGE, "MBnth_list");
  }
  int32_t c = MBcell(m, dropCells(m, w, OTOI(wn)));
  MBresult(m, 2, c < 0 ? NIL : MMfetch(m, c, 0));
  return MB_DONE(m, "MBnth_list");
}

int MBendlist(Mmachine* m) {
  int32_t w = MMget(m, 1), wn = MMget(m, 0);
  if (wn == NIL || OTOI(wn) < 0) {
    MBdrop(m, 2);
    return MB_NIL(m, wn == NIL ? MB_ERR_NIL : MB_ERR_RANGE, "MBendlist");
  }
  MBresult(m, 2, dropCells(m, w, OTOI(wn)));
  return MB_DONE(m, "MBendlist");
}

int MBlcat(Mmachine* m) {
  int32_t na = lengthOf(m, MMget(m, 1)), nb = lengthOf(m, MMget(m, 0));
  if (MMget(m, 1) == NIL && MMget(m, 0) == NIL) {
    MBresult(m, 2, NIL);
    return MB_DONE(m, "MBlcat");
  }
  if (MMneedMemory(m, na + nb + 1, na + nb + 1) != 0) return MB_NOMEM(m, "MBlcat");
  // The first list lies at depth 1; once its na heads are pushed the second lies at depth na.
  for (int32_t depth : {1, na}) {
    for (int32_t c = MBcell(m, MMget(m, depth)); c >= 0; c = MBcell(m, MMfetch(m, c, 1))) MMpushNoGC(m, MMfetch(m, c, 0));
  }
  MMpushNoGC(m, NIL);
  if (MBmakeList(m, na + nb) != 0) return MB_NOMEM(m, "MBlcat");
  MBreplaceArgs(m, 2);
  return MB_DONE(m, "MBlcat");
}

int ZELMlistextr(Mmachine* m) {
  int32_t w = MMget(m, 2), wf = MMget(m, 1), wl = MMget(m, 0);
  if (w == NIL) {
    MMechostr(16, "ZELMlistextr error : list is nil\n");
    MBdrop(m, 3);
    return MB_NIL(m, MB_ERR_NIL, "ZELMlistextr");
  }
  int64_t f = wf == NIL ? -1 : OTOI(wf), l = wl == NIL ? -1 : OTOI(wl);
  if (f < 0 || l < 0) {
    int64_t n = lengthOf(m, w);
    if (f < 0) f += n - 1;
    if (l < 0) l += n - 1;
  }
  if (f > l) {
    MMechostr(16, "ZELMlistextr error : bad indices, first index > second index\n");
    MBdrop(m, 3);
    return MB_NIL(m, MB_ERR_INVALID, "ZELMlistextr");
  }
  int64_t n = lengthOf(m, w);
  if (f < 0) f = 0;
  int64_t last = l < n - 1 ? l : n - 1;
  int32_t count = last >= f ? static_cast<int32_t>(last - f + 1) : 0;
  if (copyHeads(m, 2, static_cast<int32_t>(count ? f : 0), count) != 0) return MB_NOMEM(m, "ZELMlistextr");
  MBreplaceArgs(m, 3);
  return MB_DONE(m, "ZELMlistextr");
}

int MBlistmap(Mmachine* m) {
  if (MMget(m, 1) == NIL || MMget(m, 0) == NIL) {
    MBresult(m, 2, NIL);
    return MB_DONE(m, "MBlistmap");
  }
  // Working slots: the result's first cell (depth 1) and its last cell (depth 0), below which lie
  // the list (depth 2) and the function (depth 3).
  if (MMpush(m, NIL) != 0 || MMpush(m, NIL) != 0) return MB_NOMEM(m, "MBlistmap");
  while (MMget(m, 2) != NIL) {
    int32_t c = MBcell(m, MMget(m, 2));
    if (c < 0) break;
    if (MMpush(m, MMfetch(m, c, 0)) != 0 || MMpush(m, MMget(m, 4)) != 0) return MB_NOMEM(m, "MBlistmap");
    int rc;
    {
      Interpreter run(m);
      rc = run.exec(8);
    }
    if (rc != 0 && rc != 1) return rc;
    if (MMpush(m, NIL) != 0 || MMpush(m, ITOO(2)) != 0 || MBdeftab(m) != 0) return MB_NOMEM(m, "MBlistmap");
    int32_t cell = MMget(m, 0);
    if (MMget(m, 2) == NIL) {
      MMset(m, 2, cell);
    } else {
      MMstore(m, OTOP(MMget(m, 1)), 1, cell);
    }
    MMset(m, 1, cell);
    MBdrop(m, 1);
    MMset(m, 2, MMfetch(m, OTOP(MMget(m, 2)), 1));
  }
  MMset(m, 3, MMget(m, 1));
  MBdrop(m, 3);
  return MB_DONE(m, "MBlistmap");
}

int MBtabtolist(Mmachine* m) { return tabToList(m, false, "MBtabtolist"); }
int MBtabtolistR(Mmachine* m) { return tabToList(m, true, "MBtabtolistR"); }
int MBlisttotab(Mmachine* m) { return listToTab(m, false, "MBlisttotab"); }
int MBlisttotabR(Mmachine* m) { return listToTab(m, true, "MBlisttotabR"); }

int ZELMtupleGet(Mmachine* m) {
  int32_t b;
  int code;
  if (!tupleField(m, MMget(m, 2), MMget(m, 1), "ZELMtupleGet", &b, &code)) {
    MBdrop(m, 3);
    return MB_NIL(m, code, "ZELMtupleGet");
  }
  MBresult(m, 3, MMfetch(m, b, OTOI(MMget(m, 1))));
  return MB_DONE(m, "ZELMtupleGet");
}

int ZELMtupleSet(Mmachine* m) {
  int32_t b;
  int code;
  if (!tupleField(m, MMget(m, 2), MMget(m, 1), "ZELMtupleSet", &b, &code)) {
    MBdrop(m, 3);
    return MB_NIL(m, code, "ZELMtupleSet");
  }
  MMstore(m, b, OTOI(MMget(m, 1)), MMget(m, 0));
  MBresult(m, 3, MMget(m, 2));
  return MB_DONE(m, "ZELMtupleSet");
}

int ZELMtupleSize(Mmachine* m) {
  int32_t w = MMget(m, 0);
  if (w == NIL) {
    MMechostr(16, "ZELMtupleSize error : tuple is nil\n");
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "ZELMtupleSize");
  }
  int32_t b = MBtuple(m, w);
  if (b < 0) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_TUPLE, "ZELMtupleSize");
  }
  MMset(m, 0, ITOO(MMsize(m, b)));
  return MB_DONE(m, "ZELMtupleSize");
}

int ZELMtupleNew(Mmachine* m) {
  int32_t ws = MMget(m, 2);
  const char* message = nullptr;
  int code = MB_OK;
  if (ws == NIL) {
    message = "ZELMtupleNew error : size is nil\n";
    code = MB_ERR_NIL;
  } else if (OTOI(ws) < 0 || OTOI(ws) > TUPLE_NEW_MAX) {
    message = "ZELMtupleNew error : size is bad\n";
    code = MB_ERR_RANGE;
  }
  if (message) {
    MMechostr(16, "%s", message);
    MBdrop(m, 3);
    return MB_NIL(m, code, "ZELMtupleNew");
  }
  int32_t n = OTOI(ws);
  int32_t b = MMmalloc(m, n, TYPETAB);
  if (b < 0) {
    MMechostr(16, "ZELMtupleNew error : memory error\n");
    MBdrop(m, 3);
    return _scErrSet(m, MB_ERR_MEMORY, __LINE__, __FILE__, "ZELMtupleNew", 2, 1, -1);
  }
  for (int32_t i = 0; i < n; i++) MMstore(m, b, i, MMget(m, 1));
  MBresult(m, 3, PTOO(b));
  return MB_DONE(m, "ZELMtupleNew");
}

int FUNlist(Mmachine* m) {
  int32_t env = MBtuple(m, MMget(m, 0));
  int32_t record = env < 0 || MMsize(m, env) < 1 ? -1 : MBtuple(m, MMfetch(m, env, 0));
  MMset(m, 0, record < 0 || MMsize(m, record) < 2 ? NIL : MMfetch(m, record, 1));
  return MB_DONE(m, "FUNlist");
}
