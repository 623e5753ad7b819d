// The natives that run SQL text: _sqliteExec hands every column of every row to the object's EXEC
// callback, _sqliteExecResult collects the rows into one list of at most "sqlitemaxbytes". The text is
// the script's own: it must quote the values it puts in, since the package binds no parameters.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "guards.h"
#include "image_limits.h"
#include "long_natives.h"
#include "sqlite_plugin.h"
#include "value_builders.h"

namespace {

constexpr int EXEC_SLOT = 0;

// A column's name and text value as SQLite gives them (a NULL value as the empty text).
struct Column {
  const char* name;
  const char* value;
  int size;
};

Column columnOf(sqlite3_stmt* statement, int j) {
  const char* name = sqlite3_column_name(statement, j);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, j));
  return Column{name ? name : "", text ? text : "", text ? sqlite3_column_bytes(statement, j) : 0};
}

// The bound of the native that runs now: its statements are interrupted (SQLITE_INTERRUPT) once the
// program was asked to end or the native ran past "sqlitemaxms". Statements that an EXEC callback
// runs meanwhile share the bound of the native that called it.
struct Bound {
  std::chrono::steady_clock::time_point deadline;
  int depth = 0;
  const char* reason = nullptr;
};
Bound bound;
// SQLite's virtual machine instructions between two looks at the bound.
constexpr int PROGRESS_STEPS = 1000;

int progress(void*) {
  if (bound.depth == 0) return 0;
  if (zelm::machineClosing()) {
    bound.reason = "interrupted: the machine is closing";
  } else if (std::chrono::steady_clock::now() >= bound.deadline) {
    bound.reason = "interrupted: the statement ran past sqlitemaxms";
  }
  return bound.reason ? 1 : 0;
}

// Held while a native runs statements: the outermost one starts the time.
class Bounded {
 public:
  explicit Bounded(sqlite3* db) {
    if (bound.depth++ == 0) {
      int ms = zelm::kernelLimit("sqlitemaxms", 10000);
      bound.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      bound.reason = nullptr;
    }
    sqlite3_progress_handler(db, PROGRESS_STEPS, progress, nullptr);
  }
  ~Bounded() { bound.depth--; }
  Bounded(const Bounded&) = delete;
  Bounded& operator=(const Bounded&) = delete;
};

// Runs the statements of the text one after the other, handing every result row to `onRow`, which
// answers false to stop them (SQLITE_ABORT). A callback may close the connection meanwhile: SQLite
// keeps it until its last statement is finalized, and frees it then, so once a row stopped the
// statement the connection is not touched again. SQLite's code, with its message in `error`.
int runStatements(sqlite3* db, const char* sql, const std::function<bool(sqlite3_stmt*)>& onRow, std::string& error) {
  // Finalized on every path, an exception of a row included.
  using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
  Bounded bounded(db);
  const char* rest = sql;
  while (*rest) {
    sqlite3_stmt* prepared = nullptr;
    int rc = sqlite3_prepare_v2(db, rest, -1, &prepared, &rest);
    Statement statement(prepared, sqlite3_finalize);
    if (rc != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return rc;
    }
    if (!statement) continue;  // only blanks or a comment
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
      if (!onRow(statement.get())) {
        statement.reset();
        error = "query aborted";
        return SQLITE_ABORT;
      }
    }
    if (rc != SQLITE_DONE) {
      error = rc == SQLITE_INTERRUPT && bound.reason ? bound.reason : sqlite3_errmsg(db);
      return rc;
    }
  }
  return SQLITE_OK;
}

// What the rows of _sqliteExec need: the machine, and a code of the kernel that stopped the
// statement (it is then passed on).
struct ColumnCalls {
  Mmachine* m;
  int code = 0;
};

// One column through the EXEC callback. False when the statement must stop.
bool callColumn(ColumnCalls& calls, sqlite3* db, const Column& column) {
  Mmachine* m = calls.m;
  int32_t pp = ww->MMgetPP(m);
  int k = ww->OBJbeginreflex(m, sqliteObjectType, reinterpret_cast<intptr_t>(db), EXEC_SLOT);
  if (k == 0) {
    bool pushed = ww->Mpushstrbloc(m, column.name) == 0 && ww->Mpushstrblocn(m, column.value, column.size) == 0;
    k = pushed ? ww->OBJcallreflex(m, 2) : -1;
    if (ww->MMgetPP(m) < pp) ww->MMsetPP(m, pp);
    if (k < 0) calls.code = k;
    return k >= 0;
  }
  if (ww->MMgetPP(m) < pp) ww->MMsetPP(m, pp);
  ww->MMechostr(2, "objsqlitecallback : no callback 'EXEC' defined, error %d\n", k);
  return false;
}

// The object stays on top of the stack while its statement runs. Every column re-reads it, since
// a callback may collect and move it, or close it, which stops the statement.
bool callPerColumn(ColumnCalls& calls, sqlite3_stmt* statement) {
  int columns = sqlite3_column_count(statement);
  for (int j = 0; j < columns; j++) {
    sqlite3* db = connectionOf(calls.m, ww->MMget(calls.m, 0));
    if (!db) return false;
    // Without a callback the rest of the row is skipped, and the statement goes on.
    if (!callColumn(calls, db, columnOf(statement, j))) return calls.code == 0;
  }
  return connectionOf(calls.m, ww->MMget(calls.m, 0)) != nullptr;
}

using Row = std::vector<std::pair<std::string, std::string>>;

// The bytes that the rows of one result may take ("sqlitemaxbytes"); a kernel without the limit (a
// test's) leaves the heap to answer for itself.
int64_t resultBudget() {
  static const auto ask = reinterpret_cast<int64_t (*)()>(ww->SCgetExtra("sqliteMaxBytes"));
  return ask ? ask() : INT64_MAX;
}

// Heap bytes of the list that pushRows makes: per column two strings (three header words, the length
// word, the bytes and their NUL) and a pair in a list cell (five words each), per row its cell.
constexpr int64_t PAIR_AND_CELL_BYTES = 2 * 5 * 4;
constexpr int64_t ROW_CELL_BYTES = 5 * 4;
int64_t stringBytes(size_t length) { return int64_t(4 + length / 4 + 1) * 4; }

// The rows of _sqliteExecResult and the heap bytes they will take. Rows are held until the statement
// ends, so a query of many rows stops once they pass the budget, before the process's memory does.
struct Collected {
  std::vector<Row> rows;
  int64_t bytes = 0;
  int64_t budget = resultBudget();
  bool tooLarge = false;
};

// A row is counted before it is copied: a single large value stops the statement as well.
bool collectRow(Collected& collected, sqlite3_stmt* statement) {
  int columns = sqlite3_column_count(statement);
  int64_t bytes = ROW_CELL_BYTES;
  for (int j = 0; j < columns; j++) {
    Column c = columnOf(statement, j);
    bytes += stringBytes(strlen(c.name)) + stringBytes(static_cast<size_t>(c.size)) + PAIR_AND_CELL_BYTES;
  }
  collected.bytes += bytes;
  if (collected.bytes > collected.budget) {
    collected.tooLarge = true;
    return false;
  }
  Row row;
  for (int j = 0; j < columns; j++) {
    Column c = columnOf(statement, j);
    row.emplace_back(c.name, std::string(c.value, static_cast<size_t>(c.size)));
  }
  collected.rows.push_back(std::move(row));
  return true;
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
    std::string error;
    int rc = runStatements(db, sql.c_str(), [&](sqlite3_stmt* s) { return callPerColumn(calls, s); }, error);
    if (calls.code) {
      ww->MMset(m, 0, NIL);
      return calls.code;
    }
    if (rc != SQLITE_OK) {
      ww->MMechostr(2, "_sqliteExec : error sql execution \"%s\" : %d\n", sql.c_str(), rc);
      ww->MMechostr(2, "_sqliteExec : error sql execution \"%s\" : %s\n", sql.c_str(), error.c_str());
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
    Collected collected;
    std::string error;
    int rc = runStatements(db, sql.c_str(), [&](sqlite3_stmt* s) { return collectRow(collected, s); }, error);
    if (collected.tooLarge) {
      rc = SQLITE_TOOBIG;
      error = "the result passed sqlitemaxbytes (" + std::to_string(collected.budget) + " bytes)";
    }
    if (rc != SQLITE_OK) {
      ww->MMechostr(2, "_sqliteExecResult : error sql execution \"%s\" : %s (%d)\n", sql.c_str(), error.c_str(), rc);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    const std::vector<Row>& rows = collected.rows;
    if (rows.empty() || !zelm::heapCanHoldString(m, "_sqliteExecResult", collected.bytes)) {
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
