// What the parts of the SQLite plugin share: the object type of connections, the connection a
// script value holds, the confinement every connection gets, and the natives of the package
// (sqlite_plugin.cpp registers them; sqlite_open.cpp, sqlite_exec.cpp and sqlite_settings.cpp
// hold them).
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "plugin_kernel.h"

// The number OBJregister gave "ObjSqliteType".
extern int sqliteObjectType;

// The connection of an ObjSqlite value; null for NIL or a closed object.
inline sqlite3* connectionOf(Mmachine* m, int32_t value) { return zelm::objectOf<sqlite3>(m, value); }

// Closes the connection of a deleted object and marks its value closed.
int ObjSqliteDestroy(Mmachine* m, intptr_t handle, int32_t value);

// Gives a new connection the authorizer that keeps SQL text from reaching files this machine may
// not write, and keeps extension loading off.
void confineConnection(sqlite3* db);

// One row of the package: a type, a constant (its value word) or a native (its function).
struct SqliteEntry {
  const char* name;
  int32_t kind;  // arity, or -1 for a constant and -3 for a type
  const char* type;
  intptr_t value;
};
constexpr int SQLITE_ENTRY_COUNT = 32;
extern const SqliteEntry sqliteEntries[SQLITE_ENTRY_COUNT];

int sqliteOpenFileEx(Mmachine* m);
int sqliteOpenFile(Mmachine* m);
int sqliteOpenMemory(Mmachine* m);
int sqliteOpenTemp(Mmachine* m);
int sqliteClose(Mmachine* m);
int sqliteCallbackExec(Mmachine* m);
int sqliteExec(Mmachine* m);
int sqliteVersion(Mmachine* m);
int sqliteVersionZelm(Mmachine* m);
int sqliteThreadsafe(Mmachine* m);
int sqliteSharedCacheEnabled(Mmachine* m);
int sqliteGetSizeLimit(Mmachine* m);
int sqliteSetSizeLimit(Mmachine* m);
int sqliteExecResult(Mmachine* m);
