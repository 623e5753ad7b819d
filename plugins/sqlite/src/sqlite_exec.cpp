// The natives that run SQL text: _sqliteExec hands every column of every row to the object's EXEC
// callback, _sqliteExecResult collects the rows into one list. The text is the script's own: it
// must quote the values it puts in, since the package binds no parameters.
#include <string>
#include <utility>
#include <vector>

#include "guards.h"
#include "sqlite_plugin.h"
#include "value_builders.h"

namespace {

constexpr int EXEC_SLOT = 0;

// What the row callback of _sqliteExec carries: the machine, and a code of the kernel that stopped
// the statement (it is then passed on).
struct ColumnCalls {
  Mmachine* m;
  int code = 0;
};

// One column through the EXEC callback. False when the statement must stop.
bool callColumn(ColumnCalls& calls, sqlite3* db, const char* name, const char* value) {
  Mmachine* m = calls.m;
  int32_t pp = ww->MMgetPP(m);
  int k = ww->OBJbeginreflex(m, sqliteObjectType, reinterpret_cast<intptr_t>(db), EXEC_SLOT);
  if (k == 0) {
    bool pushed = ww->Mpushstrbloc(m, name ? name : "") == 0 && ww->Mpushstrbloc(m, value ? value : "") == 0;
    k = pushed ? ww->OBJcallreflex(m, 2) : -1;
    if (ww->MMgetPP(m) < pp) ww->MMsetPP(m, pp);
    if (k < 0) calls.code = k;
    return k >= 0;
  }
  if (ww->MMgetPP(m) < pp) ww->MMsetPP(m, pp);
  ww->MMechostr(2, "objsqlitecallback : no callback 'EXEC' defined, error %d\n", k);
  return false;
}

// The object stays on top of the stack while its statement runs; a callback may close it, and then
// the statement stops. Every column re-reads it, since a callback may also collect and move it.
int callPerColumn(void* context, int columns, char** values, char** names) {
  return zelm::guardCallback("SQLite", 1, [&] {
    auto& calls = *static_cast<ColumnCalls*>(context);
    for (int j = 0; j < columns; j++) {
      sqlite3* db = connectionOf(calls.m, ww->MMget(calls.m, 0));
      if (!db) return 1;
      if (!callColumn(calls, db, names[j], values[j])) return calls.code ? 1 : 0;
    }
    return 0;
  });
}

using Row = std::vector<std::pair<std::string, std::string>>;

int collectRow(void* context, int columns, char** values, char** names) {
  return zelm::guardCallback("SQLite", 1, [&] {
    Row row;
    row.reserve(static_cast<size_t>(columns));
    for (int j = 0; j < columns; j++) row.emplace_back(names[j] ? names[j] : "", values[j] ? values[j] : "");
    static_cast<std::vector<Row>*>(context)->push_back(std::move(row));
    return 0;
  });
}

// With the statement popped and the object on top: the connection, or null with the native's line
// logged and NIL in the object's place.
sqlite3* connectionOnTop(Mmachine* m, const char* native, int32_t statement, std::string& sql) {
  int32_t object = ww->MMget(m, 0);
  sqlite3* db = connectionOf(m, object);
  if (object == NIL) {
    ww->MMechostr(2, "%s : object Sqlite doesn't exist\n", native);
  } else if (!db) {
    ww->MMechostr(2, "%s : error database not found\n", native);
  } else if (!zelm::stringArg(m, statement, sql)) {
    ww->MMechostr(2, "%s : statement is nil\n", native);
    db = nullptr;
  }
  if (!db) ww->MMset(m, 0, NIL);
  sql = sql.c_str();
  return db;
}

int pushRows(Mmachine* m, const std::vector<Row>& rows) {
  return zelm::pushList(m, rows.size(), [&](size_t i) {
    const Row& row = rows[i];
    return zelm::pushList(m, row.size(), [&](size_t j) {
      if (zelm::pushString(m, row[j].first) || zelm::pushString(m, row[j].second)) return -1;
      return zelm::pushTuple(m, 2);
    });
  });
}

}  // namespace

int sqliteExec(Mmachine* m) {
  return zelm::runGuarded(m, "_sqliteExec", 2, [&] {
    int32_t statement = ww->MMpull(m);
    std::string sql;
    sqlite3* db = connectionOnTop(m, "_sqliteExec", statement, sql);
    if (!db) return 0;
    ColumnCalls calls{m};
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), callPerColumn, &calls, &error);
    if (calls.code) {
      sqlite3_free(error);
      ww->MMset(m, 0, NIL);
      return calls.code;
    }
    if (rc != SQLITE_OK) {
      ww->MMechostr(2, "_sqliteExec : error sql execution \"%s\" : %d\n", sql.c_str(), rc);
      ww->MMechostr(2, "_sqliteExec : error sql execution \"%s\" : %s\n", sql.c_str(), error ? error : "");
      sqlite3_free(error);
    }
    ww->MMset(m, 0, ITOO(rc));
    return 0;
  });
}

int sqliteExecResult(Mmachine* m) {
  return zelm::runGuarded(m, "_sqliteExecResult", 2, [&] {
    int32_t statement = ww->MMpull(m);
    std::string sql;
    sqlite3* db = connectionOnTop(m, "_sqliteExecResult", statement, sql);
    if (!db) return 0;
    std::vector<Row> rows;
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), collectRow, &rows, &error);
    if (rc != SQLITE_OK) {
      ww->MMechostr(2, "_sqliteExecResult : error sql execution \"%s\" : %s (%d)\n", sql.c_str(), error ? error : "",
                    rc);
      sqlite3_free(error);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (rows.empty()) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (int k = pushRows(m, rows)) {
      ww->MMset(m, 0, NIL);
      return k;
    }
    int32_t list = ww->MMpull(m);
    ww->MMset(m, 0, list);
    return 0;
  });
}
