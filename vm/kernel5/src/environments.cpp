// Environment chains, name lookup through them, and the system table built once by machine set-up.
#include "environments.h"

#include "machine.h"
#include "records.h"
#include "string_values.h"
#include "variables.h"
#include "vm/opcodes.h"

namespace {

// The table is the only block of an environment chain with other than two fields.
bool isSystemTable(const Mmachine* m, int32_t env) {
  if (!ISREF(env)) return false;
  int32_t block = OTOP(env);
  return block >= 0 && block < m->heapTop && MMtype(m, block) == TYPETAB && MMsize(m, block) == SYS_BUCKETS;
}

int32_t searchTable(const Mmachine* m, int32_t table, const char* name, bool typesOnly) {
  if (!name) return -1;
  for (int32_t cell = Mfield(m, table, MsysBucket(name)); ISREF(cell); cell = Mfield(m, cell, BUCKET_NEXT)) {
    int32_t var = Mfield(m, cell, BUCKET_VAR);
    if (typesOnly && Mfield(m, var, VAR_KIND) != ITOO(KIND_TYPE)) continue;
    if (Mnameis(m, Mfield(m, var, VAR_NAME), name)) return OTOP(var);
  }
  return -1;
}

int32_t searchPackage(const Mmachine* m, int32_t cell, const char* name, bool typesOnly) {
  int32_t vars = Mfield(m, Mfield(m, cell, ENV_PACKAGE), PAK_VARS);
  return typesOnly ? Msearchvartyp(m, vars, name) : Msearchvar(m, vars, name);
}

int32_t searchChain(const Mmachine* m, int32_t env, const char* name, bool typesOnly) {
  for (; ISREF(env); env = Mfield(m, env, ENV_NEXT)) {
    if (isSystemTable(m, env)) {
      if (!typesOnly && Mismagstd(name) >= 0) return -1;
      return searchTable(m, env, name, typesOnly);
    }
    int32_t found = searchPackage(m, env, name, typesOnly);
    if (found >= 0) return found;
  }
  return -1;
}

}  // namespace

int32_t MsysBucket(const char* name) {
  uint32_t sum = 0;
  if (name && name[0])
    for (const char* c = name + 1; *c; c++) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
  return static_cast<int32_t>(sum % SYS_BUCKETS);
}

int32_t Msearchpak(const Mmachine* m, int32_t env, const char* name) {
  for (; ISREF(env) && !isSystemTable(m, env); env = Mfield(m, env, ENV_NEXT)) {
    int32_t package = Mfield(m, env, ENV_PACKAGE);
    if (Mnameis(m, Mfield(m, package, PAK_NAME), name)) return OTOP(package);
  }
  return -1;
}

int32_t Msearchinpak(const Mmachine* m, int32_t env, const char* name) { return searchChain(m, env, name, false); }

int32_t Msearchtypinpak(const Mmachine* m, int32_t env, const char* name) { return searchChain(m, env, name, true); }

int32_t Msearchinsyspak(const Mmachine* m, const char* name) {
  // The globals exist once machine set-up has pushed them above the globals base.
  if (m->globalsBase + GLOBAL_SYSTEM_ENV >= 0) return NIL;
  int32_t table = MMgetglobal(m, GLOBAL_SYSTEM_ENV);
  if (!isSystemTable(m, table)) return NIL;
  int32_t var = searchChain(m, table, name, false);
  return var < 0 ? NIL : MMfetch(m, var, VAR_VALUE);
}

int32_t Msearchtypinthispak(const Mmachine* m, int32_t env, const char* name) {
  if (!ISREF(env)) return -1;
  if (isSystemTable(m, env)) return searchTable(m, env, name, true);
  return searchPackage(m, env, name, true);
}

int createInitialEnvironment(Mmachine* m) {
  // Work slots below the chain, from the deepest: current record, current package cell, table.
  enum { RECORD = 2, CELL = 1, TABLE = 0 };
  int32_t chain = MMget(m, 0);
  int failed = MMpush(m, NIL);
  failed |= MMpush(m, chain);
  failed |= MMpush(m, NIL);
  if (failed) {
    MMsetPP(m, MMgetPP(m) + 3);
    return -1;
  }
  for (; ISREF(MMget(m, CELL)) && !isSystemTable(m, MMget(m, CELL));
       MMset(m, CELL, Mfield(m, MMget(m, CELL), ENV_NEXT))) {
    MMset(m, RECORD, Mfield(m, Mfield(m, MMget(m, CELL), ENV_PACKAGE), PAK_VARS));
    for (; ISREF(MMget(m, RECORD)); MMset(m, RECORD, Mfield(m, MMget(m, RECORD), VAR_NEXT))) {
      int32_t bucket = MsysBucket(Mbarestr(m, Mfield(m, MMget(m, RECORD), VAR_NAME)));
      if (MMget(m, TABLE) == NIL) {
        int32_t table = MMmalloc(m, SYS_BUCKETS, TYPETAB);
        if (table < 0) {
          MMsetPP(m, MMgetPP(m) + 3);
          return -1;
        }
        for (int32_t i = 0; i < SYS_BUCKETS; i++) MMstore(m, table, i, NIL);
        MMset(m, TABLE, PTOO(table));
      }
      int32_t cell = MMmalloc(m, ENV_CELL_SIZE, TYPETAB);
      if (cell < 0) continue;  // this variable stays out of the table
      int32_t table = OTOP(MMget(m, TABLE));
      MMstore(m, cell, BUCKET_VAR, MMget(m, RECORD));
      MMstore(m, cell, BUCKET_NEXT, MMfetch(m, table, bucket));
      MMstore(m, table, bucket, PTOO(cell));
    }
  }
  int32_t table = MMget(m, TABLE);
  MMsetPP(m, MMgetPP(m) + 3);
  MMset(m, 0, table);
  return 0;
}
