// The "sqlite3" plugin's entry points, its package "SQLITEengine" and the destroy callback of its
// connections; the kernel's plugin loader calls the load and unload functions.
#include "sqlite_plugin.h"

#include "natives.h"

// Turns one table of rows into a kernel package and gives connections their object type. The load
// function splits the rows into parallel arrays for PKhardpak, then registers the type and keeps
// its number in the variable below, which stays -1 until then. The open natives pass that number
// to OBJcreate, and _sqliteClose passes it to OBJdelTM. The destroy callback goes in with the same
// registration, and it is what closes the SQLite handle behind a deleted object.
int sqliteObjectType = -1;

namespace {

// Kinds share a field with arities, so both marks are negative: 0 is already a real arity, that of
// _sqliteVersion.
constexpr int32_t CONSTANT = -1;
constexpr int32_t TYPE = -3;

// Gives the tagged word a script sees, widened because the same column also holds the natives'
// functions.
intptr_t integer(int32_t n) { return ITOO(n); }

}  // namespace

// The open and limit constants are the plugin's own codes: the natives translate them.
const SqliteEntry sqliteEntries[SQLITE_ENTRY_COUNT] = {
    {"ObjSqlite", TYPE, nullptr, 0},
    {"SQLITE_ONLYREAD", CONSTANT, "I", integer(1)},
    {"SQLITE_READWRITE", CONSTANT, "I", integer(2)},
    {"SQLITE_OPEN_NOMUTEX", CONSTANT, "I", integer(4)},
    {"SQLITE_OPEN_FULLMUTEX", CONSTANT, "I", integer(8)},
    {"SQLITE_OPEN_SHAREDCACHE", CONSTANT, "I", integer(16)},
    {"SQLITE_OPEN_PRIVATE_CACHE", CONSTANT, "I", integer(32)},
    {"SQLITE_LENGTH_LIMIT", CONSTANT, "I", integer(1)},
    {"SQLITE_SQL_LENGTH_LIMIT", CONSTANT, "I", integer(2)},
    {"SQLITE_COLUMN_LIMIT", CONSTANT, "I", integer(3)},
    {"SQLITE_EXPR_DEPTH_LIMIT", CONSTANT, "I", integer(4)},
    {"SQLITE_COMPOUND_SELECT_LIMIT", CONSTANT, "I", integer(5)},
    {"SQLITE_VDBE_OP_LIMIT", CONSTANT, "I", integer(6)},
    {"SQLITE_FUNCTION_ARG_LIMIT", CONSTANT, "I", integer(7)},
    {"SQLITE_ATTACHED_LIMIT", CONSTANT, "I", integer(8)},
    {"SQLITE_LIKE_PATTERN_LENGTH_LIMIT", CONSTANT, "I", integer(9)},
    {"SQLITE_VARIABLE_NUMBER_LIMIT", CONSTANT, "I", integer(10)},
    {"SQLITE_TRIGGER_DEPTH_LIMIT", CONSTANT, "I", integer(11)},
    {"_sqliteOpenFileEx", 5, "fun [Chn P I I I] ObjSqlite", NATIVE_FUNCTION(sqliteOpenFileEx)},
    {"_sqliteOpenFile", 2, "fun [Chn P] ObjSqlite", NATIVE_FUNCTION(sqliteOpenFile)},
    {"_sqliteOpenMemory", 1, "fun [Chn] ObjSqlite", NATIVE_FUNCTION(sqliteOpenMemory)},
    {"_sqliteOpenTemp", 1, "fun [Chn] ObjSqlite", NATIVE_FUNCTION(sqliteOpenTemp)},
    {"_sqliteClose", 1, "fun [ObjSqlite] I", NATIVE_FUNCTION(sqliteClose)},
    {"_sqliteCallbackExec", 3, "fun [ObjSqlite fun [ObjSqlite u0 S S] u1 u0] ObjSqlite",
     NATIVE_FUNCTION(sqliteCallbackExec)},
    {"_sqliteExec", 2, "fun [ObjSqlite S] I", NATIVE_FUNCTION(sqliteExec)},
    {"_sqliteVersion", 0, "fun [] S", NATIVE_FUNCTION(sqliteVersion)},
    {"_sqliteVersionZelm", 0, "fun [] S", NATIVE_FUNCTION(sqliteVersionZelm)},
    {"_sqliteThreadsafe", 0, "fun [] I", NATIVE_FUNCTION(sqliteThreadsafe)},
    {"_sqliteSharedCacheEnabled", 1, "fun [I] I", NATIVE_FUNCTION(sqliteSharedCacheEnabled)},
    {"_sqliteGetSizeLimit", 2, "fun [ObjSqlite I] I", NATIVE_FUNCTION(sqliteGetSizeLimit)},
    {"_sqliteSetSizeLimit", 3, "fun [ObjSqlite I I] I", NATIVE_FUNCTION(sqliteSetSizeLimit)},
    {"_sqliteExecResult", 2, "fun [ObjSqlite S] [[[S S] r1] r1]", NATIVE_FUNCTION(sqliteExecResult)},
};

// The connection is taken from the object's value; the handle argument is ignored. A value already
// cleared is logged and answered 0 like a normal deletion.
int ObjSqliteDestroy(Mmachine* m, intptr_t, int32_t value) {
  sqlite3* db = connectionOf(m, value);
  if (!db) {
    ww->MMechostr(16, "ObjSqliteDestroy: object already destroyed\n");
    return 0;
  }
  // Cleared before the close, so that connectionOf answers null from here on and no later native
  // gets the handle being closed.
  zelm::clearPointer(m, value);
  // Called from inside a statement's callback, the connection stays usable until that statement ends.
  sqlite3_close_v2(db);
  ww->MMechostr(16, "ObjSqliteDestroy: object has been destroyed\n");
  return 0;
}

int ZelmSqlLiteLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  ww->MMechostr(0, "SQLITE3 support loading ...\n");
  const char* names[SQLITE_ENTRY_COUNT];
  intptr_t values[SQLITE_ENTRY_COUNT];
  int32_t kinds[SQLITE_ENTRY_COUNT];
  const char* types[SQLITE_ENTRY_COUNT];
  // Index i must mean the same row in all four arrays: row 1 gives "SQLITE_ONLYREAD", the tagged
  // 1, kind -1 and type "I".
  for (int i = 0; i < SQLITE_ENTRY_COUNT; i++) {
    names[i] = sqliteEntries[i].name;
    values[i] = sqliteEntries[i].value;
    kinds[i] = sqliteEntries[i].kind;
    types[i] = sqliteEntries[i].type;
  }
  int k = ww->PKhardpak(m, "SQLITEengine", SQLITE_ENTRY_COUNT, names, values, kinds, types);
  // openConnection hands this number to OBJcreate, so it has to be set before a script opens a
  // connection. The registration runs whatever PKhardpak answered; k is what the loader gets back.
  sqliteObjectType = ww->OBJregister(2, 1, ObjSqliteDestroy, "ObjSqliteType");
  return k;
}

int ZelmSqlLiteUnloadPlugin() { return 0; }
