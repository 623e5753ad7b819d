// Environment natives of the system package: the first package of an environment, the chain
// without it, and what the environment of a channel defines. The walks keep their cursors in stack
// slots, since every tuple they build may move the records they walk.
#include <string>

#include "base/base_support.h"
#include "channels.h"
#include "environments.h"
#include "records.h"
#include "string_values.h"
#include "sys_channel_natives.h"
#include "variables.h"
#include "vm/interpreter_records.h"

namespace {

constexpr const char* INITIAL_ENVIRONMENT = "Initial environment";

int32_t systemEnv(const Mmachine* m) { return MMgetglobal(m, GLOBAL_SYSTEM_ENV); }

// The text of a bare string field, empty when it has none.
std::string bareText(const Mmachine* m, int32_t ref) {
  const char* text = Mbarestr(m, ref);
  return text ? text : "";
}

std::string packageName(const Mmachine* m, int32_t cell) {
  return bareText(m, Mfield(m, Mfield(m, cell, ENV_PACKAGE), PAK_NAME));
}

// A walk never takes more steps than the heap has words: a damaged chain can't hold it for ever.
int32_t stepLimit(const Mmachine* m) { return m->heapTop + 1; }

// Pushes the tuple [name, type text, arity] of a variable record, and the package name when one
// is given. 0, or -1 when memory runs out.
int pushDefinition(Mmachine* m, int32_t var, const std::string* package) {
  std::string name = bareText(m, Mfield(m, var, VAR_NAME));
  const char* typeText = Mbarestr(m, Mfield(m, var, VAR_TYPE));
  std::string type = typeText ? typeText : "";
  int32_t arity = Mfield(m, var, VAR_KIND);
  if (Mpushstrbloc(m, name.c_str())) return -1;
  if (typeText ? Mpushstrbloc(m, type.c_str()) : MMpush(m, NIL)) return -1;
  if (MMpush(m, arity)) return -1;
  if (package && Mpushstrbloc(m, package->c_str())) return -1;
  return MMpush(m, ITOO(package ? 4 : 3)) || MBdeftab(m) ? -1 : 0;
}

// Stack slots of a listing walk, as absolute indexes.
struct Walk {
  int32_t outer;  // the environment cell, or the system table
  int32_t inner;  // the variable record, or the bucket cell
  int32_t count = 0;
};
int32_t at(const Mmachine* m, int32_t s) { return m->tapeEnd[s]; }
void put(Mmachine* m, int32_t s, int32_t w) { m->tapeEnd[s] = w; }

// Lists the definitions of the package of the environment cell in walk.outer, from its first
// variable record, pushing one tuple each.
int listPackage(Mmachine* m, Walk& w, const std::string* package) {
  put(m, w.inner, Mfield(m, Mfield(m, at(m, w.outer), ENV_PACKAGE), PAK_VARS));
  for (int32_t steps = stepLimit(m); ISREF(at(m, w.inner)) && steps > 0; steps--) {
    if (pushDefinition(m, at(m, w.inner), package)) return -1;
    w.count++;
    put(m, w.inner, Mfield(m, at(m, w.inner), VAR_NEXT));
  }
  return 0;
}

// Lists every bucket of the system table in walk.outer, in bucket order.
int listSystemTable(Mmachine* m, Walk& w) {
  const std::string initial = INITIAL_ENVIRONMENT;
  for (int32_t bucket = 0; bucket < SYS_BUCKETS; bucket++) {
    put(m, w.inner, Mfield(m, at(m, w.outer), bucket));
    for (int32_t steps = stepLimit(m); ISREF(at(m, w.inner)) && steps > 0; steps--) {
      if (pushDefinition(m, Mfield(m, at(m, w.inner), BUCKET_VAR), &initial)) return -1;
      w.count++;
      put(m, w.inner, Mfield(m, at(m, w.inner), BUCKET_NEXT));
    }
  }
  return 0;
}

// Turns the walk's tuples into a list and leaves it in place of the two walk slots and the n
// arguments below them.
int finishList(Mmachine* m, Walk& w, int32_t nargs) {
  if (w.count == 0) {
    MBresult(m, nargs + 2, NIL);
    return 0;
  }
  if (MMpush(m, NIL) || MBmakeList(m, w.count)) return -1;
  MBreplaceArgs(m, nargs + 2);
  return 0;
}

// Pushes the two walk slots, the outer one holding `start`.
Walk beginWalk(Mmachine* m, int32_t start, int* failed) {
  Walk w;
  *failed = MMpush(m, start) || MMpush(m, NIL);
  w.outer = m->pp + 1;
  w.inner = m->pp;
  return w;
}

// The package cell named `name` in the environment of a channel, above the system table; NIL when
// the chain reaches the table or ends first.
int32_t findPackage(const Mmachine* m, int32_t channel, const char* name) {
  int32_t cell = Mfield(m, channel, CHN_ENV);
  for (int32_t steps = stepLimit(m); ISREF(cell) && cell != systemEnv(m) && steps > 0; steps--) {
    if (packageName(m, cell) == name) return cell;
    cell = Mfield(m, cell, ENV_NEXT);
  }
  return NIL;
}

// The variable record named `name` among a chain of records, or NIL.
int32_t findVariable(const Mmachine* m, int32_t var, const std::string& name) {
  for (int32_t steps = stepLimit(m); ISREF(var) && steps > 0; steps--) {
    if (bareText(m, Mfield(m, var, VAR_NAME)) == name) return var;
    var = Mfield(m, var, VAR_NEXT);
  }
  return NIL;
}

int32_t findInSystemTable(const Mmachine* m, const std::string& name) {
  int32_t table = systemEnv(m);
  for (int32_t bucket = 0; bucket < SYS_BUCKETS; bucket++) {
    int32_t cell = Mfield(m, table, bucket);
    for (int32_t steps = stepLimit(m); ISREF(cell) && steps > 0; steps--) {
      int32_t var = Mfield(m, cell, BUCKET_VAR);
      if (bareText(m, Mfield(m, var, VAR_NAME)) == name) return var;
      cell = Mfield(m, cell, BUCKET_NEXT);
    }
  }
  return NIL;
}

bool textArg(const Mmachine* m, int32_t w, std::string& out) {
  int32_t b = MBstring(m, w);
  if (b < 0) return false;
  out.assign(MMstartstr(m, b), static_cast<size_t>(MBstrlenNul(m, b)));
  return true;
}

int answerNil(Mmachine* m, int32_t nargs, const char* function) {
  MBresult(m, nargs, NIL);
  return MB_DONE(m, function);
}

}  // namespace

int SCenvfirstname(Mmachine* m) {
  int32_t env = MMget(m, 0);
  if (!ISREF(env) || env == systemEnv(m)) return answerNil(m, 1, "SCenvfirstname");
  int32_t name = Mfield(m, Mfield(m, env, ENV_PACKAGE), PAK_NAME);
  if (!Mbarestr(m, name)) return answerNil(m, 1, "SCenvfirstname");
  std::string text = bareText(m, name);
  if (Mpushstrbloc(m, text.c_str())) return MB_NOMEM(m, "SCenvfirstname");
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "SCenvfirstname");
}

int SCremovepkg(Mmachine* m) {
  int32_t env = MMget(m, 0);
  int32_t next = ISREF(env) && env != systemEnv(m) ? Mfield(m, env, ENV_NEXT) : NIL;
  MMset(m, 0, next == systemEnv(m) ? NIL : next);
  return MB_DONE(m, "SCremovepkg");
}

int SCenvList(Mmachine* m) {
  MMechostr(16, "ZELMenvList entering\n");
  int32_t channel = MMget(m, 0);
  int32_t start = systemEnv(m);
  if (channel == NIL) {
    MMechostr(4, "ZELMenvList given channel is nil : set it the initial environment\n");
  } else {
    start = Mfield(m, channel, CHN_ENV);
    if (start == NIL) return answerNil(m, 1, "SCenvList");
  }
  int failed = 0;
  Walk w = beginWalk(m, start, &failed);
  if (failed) return MB_NOMEM(m, "SCenvList");
  for (int32_t steps = stepLimit(m); ISREF(at(m, w.outer)) && steps > 0; steps--) {
    if (at(m, w.outer) == systemEnv(m)) {
      if (listSystemTable(m, w)) return MB_NOMEM(m, "SCenvList");
      break;
    }
    std::string package = packageName(m, at(m, w.outer));
    if (listPackage(m, w, &package)) return MB_NOMEM(m, "SCenvList");
    put(m, w.outer, Mfield(m, at(m, w.outer), ENV_NEXT));
  }
  if (finishList(m, w, 1)) return MB_NOMEM(m, "SCenvList");
  return MB_DONE(m, "SCenvList");
}

int SCenvHasFun(Mmachine* m) {
  MMechostr(16, "ZELMenvHasFun entering\n");
  std::string name;
  if (!textArg(m, MMget(m, 0), name)) {
    MMechostr(16, "ZELMenvHasFun no function provided !\n");
    return answerNil(m, 2, "SCenvHasFun");
  }
  int32_t channel = MMget(m, 1);
  int32_t found = NIL;
  std::string package = INITIAL_ENVIRONMENT;
  if (channel == NIL) {
    MMechostr(4, "ZELMenvHasFun given channel is nil : set it the initial environment\n");
    found = findInSystemTable(m, name);
  } else {
    int32_t cell = Mfield(m, channel, CHN_ENV);
    int32_t steps = stepLimit(m);
    for (; ISREF(cell) && cell != systemEnv(m) && steps > 0 && found == NIL; steps--) {
      found = findVariable(m, Mfield(m, Mfield(m, cell, ENV_PACKAGE), PAK_VARS), name);
      if (found != NIL) package = packageName(m, cell);
      cell = Mfield(m, cell, ENV_NEXT);
    }
    if (found == NIL && cell == systemEnv(m) && ISREF(cell)) found = findInSystemTable(m, name);
  }
  if (found == NIL) return answerNil(m, 2, "SCenvHasFun");
  if (pushDefinition(m, found, &package)) return MB_NOMEM(m, "SCenvHasFun");
  MBreplaceArgs(m, 2);
  return MB_DONE(m, "SCenvHasFun");
}

int SCenvPkgIsLoaded(Mmachine* m) {
  MMechostr(16, "ZELMenvPkgIsLoaded entering\n");
  std::string name;
  bool named = textArg(m, MMget(m, 0), name);
  if (!named) MMechostr(16, "ZELMenvPkgIsLoaded no package provided !\n");
  if (MMget(m, 1) == NIL) MMechostr(16, "ZELMenvPkgIsLoaded no channel provided !\n");
  if (!named || MMget(m, 1) == NIL) return answerNil(m, 2, "SCenvPkgIsLoaded");
  MBresult(m, 2, ITOO(findPackage(m, MMget(m, 1), name.c_str()) == NIL ? 0 : 1));
  return MB_DONE(m, "SCenvPkgIsLoaded");
}

int SCenvListInPkg(Mmachine* m) {
  MMechostr(16, "ZELMenvListInPkg entering\n");
  std::string name;
  if (!textArg(m, MMget(m, 0), name) || MMget(m, 1) == NIL) {
    MMechostr(16, "ZELMenvListInPkg one argument at least is nil\n");
    return answerNil(m, 2, "SCenvListInPkg");
  }
  int32_t cell = findPackage(m, MMget(m, 1), name.c_str());
  if (cell == NIL) return answerNil(m, 2, "SCenvListInPkg");
  int failed = 0;
  Walk w = beginWalk(m, cell, &failed);
  if (failed || listPackage(m, w, nullptr) || finishList(m, w, 2)) return MB_NOMEM(m, "SCenvListInPkg");
  return MB_DONE(m, "SCenvListInPkg");
}
