// The natives around the statements: closing, the EXEC callback, versions, the library's thread and
// shared-cache settings, and the connection's limits.
#include "sqlite_plugin.h"

namespace {

constexpr int EXEC_SLOT = 0;
constexpr int32_t LIMIT_COUNT = 11;  // the plugin's limit codes 1 to 11 are SQLite's limits 0 to 10

int answer(Mmachine* m, int32_t word) {
  ww->MMset(m, 0, word);
  return 0;
}

// With the limit argument popped and the object on top: the connection and SQLite's limit number,
// or null with the native's line logged and NIL in the object's place. A bad limit number must not
// end the running call, so it answers NIL like every other bad argument.
sqlite3* limitTarget(Mmachine* m, const char* native, int32_t limit, int& id) {
  int32_t object = ww->MMget(m, 0);
  sqlite3* db = connectionOf(m, object);
  if (object == NIL) {
    ww->MMechostr(2, "%s error : zelm object is nil\n", native);
  } else if (!db) {
    ww->MMechostr(2, "%s : error database not found\n", native);
  } else if ((limit & 1) || OTOI(limit) < 1 || OTOI(limit) > LIMIT_COUNT) {
    ww->MMechostr(2, "%s : the given flag seems incorrect\n", native);
    db = nullptr;
  }
  if (!db) ww->MMset(m, 0, NIL);
  id = OTOI(limit) - 1;
  return db;
}

}  // namespace

int sqliteClose(Mmachine* m) {
  int32_t object = ww->MMget(m, 0);
  if (object == NIL) return answer(m, NIL);
  // A closed database's block holds no pointer any more: closing it again deletes nothing.
  if (zelm::closedObject(m, object)) return answer(m, ITOO(0));
  if (!connectionOf(m, object)) {
    ww->MMechostr(2, "_sqliteClose : error database not found\n");
    return answer(m, NIL);
  }
  ww->OBJdelTM(m, sqliteObjectType, object);
  return answer(m, ITOO(0));
}

int sqliteCallbackExec(Mmachine* m) { return ww->OBJaddreflex(m, sqliteObjectType, EXEC_SLOT); }

int sqliteVersion(Mmachine* m) { return ww->Mpushstrbloc(m, sqlite3_libversion()); }

int sqliteVersionZelm(Mmachine* m) { return ww->Mpushstrbloc(m, "0.1.8"); }

int sqliteThreadsafe(Mmachine* m) { return ww->MMpush(m, ITOO(sqlite3_threadsafe())); }

int sqliteSharedCacheEnabled(Mmachine* m) {
  // Any value but 0, NIL included, turns the shared cache on.
  return answer(m, ITOO(sqlite3_enable_shared_cache(ww->MMget(m, 0) != ITOO(0))));
}

int sqliteGetSizeLimit(Mmachine* m) {
  int32_t limit = ww->MMpull(m);
  int id = 0;
  sqlite3* db = limitTarget(m, "_sqliteGetSizeLimit", limit, id);
  return db ? answer(m, ITOO(sqlite3_limit(db, id, -1))) : 0;
}

int sqliteSetSizeLimit(Mmachine* m) {
  int32_t value = ww->MMpull(m);
  int32_t limit = ww->MMpull(m);
  int id = 0;
  sqlite3* db = limitTarget(m, "_sqliteSetSizeLimit", limit, id);
  if (!db) return 0;
  if (value & 1) {
    ww->MMechostr(2, "_sqliteSetSizeLimit : the given value is nil\n");
    return answer(m, NIL);
  }
  // SQLite may lower the value to its own bound; the script is answered what it asked for.
  sqlite3_limit(db, id, OTOI(value));
  return answer(m, value);
}
