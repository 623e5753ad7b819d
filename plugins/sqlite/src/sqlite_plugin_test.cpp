// The SQLite plugin in the machine: its package, connections opened for writing only where the
// machine may write, SQL text kept to writable partitions, and EXEC callbacks that close their
// connection, run statements of their own or meet a collection at every allocation, and endless
// statements that are interrupted.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "machine.h"
#include "partitions.h"
#include "plugin_fixture.h"
#include "plugin_limits.h"
#include "record_refusals.h"
#include "sqlite_plugin.h"
#include "testsupport/temp_folder.h"
#include "zelm_main.h"

namespace {

namespace fs = std::filesystem;

// Runs scripts against the plugin in a booted machine and checks SQLite's result codes, the
// callbacks' output and the log. The set-up makes a writable partition "data" and a read-only one
// "shelf", each with a small database, and a channel `chn` that owns the connections. It also
// compiles the callbacks that tests attach by name. Most tests then compile an `open` function
// that keeps its object in a script variable, and send SQL to that variable through execInt.
// Limits and the collector switch are globals, so the tear-down puts them back before it kills the
// channel.
class SqlitePluginTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("sqlite3");
    // A writable partition, then a read-only one (the cache comes first and is never searched).
    SPdesallocpackdir();
    SPregistPart((folder.at("cache") + "/").c_str(), "0", 0);
    SPregistPart((folder.at("data") + "/").c_str(), "0", 2);
    SPregistPart((folder.at("shelf") + "/").c_str(), "", 2);
    fs::create_directories(folder.at("data"));
    fs::create_directories(folder.at("shelf"));
    SPinitpack();
    makeDatabase(folder.at("data/w.db"));
    // Made with SQLite directly and not through the plugin, so r.db gets its rows although the
    // machine may not write its partition.
    makeDatabase(folder.at("shelf/r.db"));
    // The objects' channel: an unplugged one, since the machine here runs no channel of its own.
    ASSERT_EQ(compile("typeof chn = Chn;;\nfun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"), 0);
    // Success is 1 for evaluate but 0 for compile, which is why the two are checked against
    // different numbers.
    ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    // The EXEC callback runs once per column, with the column's name and value. With the tag ";",
    // `note` turns a row v=39, w=NULL into ";v=39;w=". `closing` records the value before it
    // closes the connection, and `nested` writes the value through the connection that is still
    // delivering rows. `rc` gives execInt a plain function to call.
    ASSERT_EQ(compile("var seen = \"\";;\n"
                      "fun note(db, tag, name, value) = set seen = strcat strcat strcat strcat seen tag name \"=\" value; 0;;\n"
                      "fun closing(db, tag, name, value) = set seen = strcat seen value; _sqliteClose db; 0;;\n"
                      "fun nested(db, tag, name, value) =\n"
                      "  _sqliteExec db strcat strcat \"INSERT INTO log VALUES('\" value \"')\"; 0;;\n"
                      "fun rc(db, sql) = _sqliteExec db sql;;\n"),
              0)
        << log->text();
  }
  void TearDown() override {
    MMgcEveryAlloc = 0;
    pluginLimits = PluginLimits();
    // Killing the channel deletes its objects, which frees what they hold.
    evaluate("_killchannel chn");
    // Comes after the kill above, which still needs the machine to evaluate a script.
    PluginTest::TearDown();
    SPdesallocpackdir();
  }
  // ASSERT macros need a function that returns void. A failure here leaves this helper alone, and
  // SetUp goes on with the failure recorded.
  static void makeDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a, b); INSERT INTO t VALUES(1, 'one'), (2, 'two')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Answers the native's result code, or -1000 when the script got NIL; SQLite's own codes are not
  // negative, so the two can't be confused. The SQL is pasted between double quotes in the script,
  // so its own strings must use single quotes.
  int execInt(const std::string& db, const std::string& sql) {
    EXPECT_EQ(evaluate("rc " + db + " \"" + sql + "\""), 1) << log->text();
    return result() == NIL ? -1000 : resultInt();
  }
  // The text grows over the whole test, since the callbacks append to it and nothing empties it
  // between statements.
  std::string seen() {
    EXPECT_EQ(evaluate("seen"), 1);
    return resultString();
  }
  TempFolder folder;
};

TEST_F(SqlitePluginTest, EveryConstantOfThePackageReadsAsItsCode) {
  EXPECT_STREQ(sqliteEntries[0].name, "ObjSqlite");
  int constants = 0;
  for (const SqliteEntry& entry : sqliteEntries) {
    // Skips the type row (-3) and the natives, whose kind is an arity of 0 or more.
    if (entry.kind != -1) continue;
    constants++;
    ASSERT_EQ(evaluate(entry.name), 1) << entry.name;
    // The table holds the tagged word, so it is untagged before it is compared with what the
    // script reads.
    EXPECT_EQ(resultInt(), OTOI(static_cast<int32_t>(entry.value))) << entry.name;
  }
  // Six open codes and eleven limit codes. The count also shows that the loop did not skip them.
  EXPECT_EQ(constants, 17);
  ASSERT_EQ(evaluate("_sqliteVersion"), 1);
  EXPECT_EQ(resultString(), sqlite3_libversion());
}

TEST_F(SqlitePluginTest, AReadReferenceIsWrittenOnlyInAWritablePartition) {
  // _checkpack searches the partitions for the name, so "w.db" is found in the writable folder and
  // "r.db" in the read-only one.
  ASSERT_EQ(compile("typeof w = ObjSqlite;; typeof r = ObjSqlite;;\n"
                    "fun open() = set w = _sqliteOpenFile chn _checkpack \"w.db\";\n"
                    "  set r = _sqliteOpenFile chn _checkpack \"r.db\"; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("open"), 1) << log->text();
  EXPECT_EQ(execInt("w", "INSERT INTO t VALUES(3, 'three')"), 0);
  // Opening r.db succeeded; the refusal comes from SQLite at the first write, because openFile
  // chose SQLITE_OPEN_READONLY. Reading still works, as the next statement shows.
  EXPECT_EQ(execInt("r", "INSERT INTO t VALUES(3, 'three')"), SQLITE_READONLY);
  EXPECT_EQ(execInt("r", "SELECT * FROM t"), 0);
  // The read-only line has one space after the colon and the plain line has two, so the spacing
  // must match openFile's text exactly.
  EXPECT_TRUE(log->contains("_sqliteOpenFile : database \" " + folder.at("shelf/r.db") + " \" opened read-only ...\n"))
      << log->text();
  EXPECT_TRUE(log->contains("_sqliteOpenFile :  database \" " + folder.at("data/w.db") + " \" opened ...\n"));
}

TEST_F(SqlitePluginTest, AttachReachesOnlyFilesThisMachineMayWrite) {
  // Gives a path that lies under the writable folder by its text but leads to the read-only one
  // once the link is followed.
  fs::create_symlink(folder.at("shelf"), folder.at("data/link"));
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\nfun open() = set db = _sqliteOpenMemory chn; 0;;\n"), 0);
  ASSERT_EQ(evaluate("open"), 1);
  // The last two names lead to no forbidden place by themselves: a "file:" URI and a relative name
  // are refused even though w.db is writable. SQLITE_AUTH is the code of a statement the
  // authorizer denied.
  const struct {
    std::string name;
    int rc;
  } cases[] = {
      {folder.at("data/w.db"), SQLITE_OK},
      {folder.at("shelf/r.db"), SQLITE_AUTH},  // inside, but read-only
      {folder.at("data/link/r.db"), SQLITE_AUTH},  // a link out of the writable root
      {folder.at("data/../shelf/r.db"), SQLITE_AUTH},
      {"file:" + folder.at("data/w.db"), SQLITE_AUTH},
      {"w.db", SQLITE_AUTH},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh schema name per case keeps a clash of names from being the reason for a failure. The
    // first case, a0, is the one that attaches.
    std::string alias = "a" + std::to_string(n++);
    EXPECT_EQ(execInt("db", "ATTACH '" + c.name + "' AS " + alias), c.rc) << c.name;
  }
  // Finding table t shows that the existing w.db was attached; a newly created empty database
  // would have no such table.
  EXPECT_EQ(execInt("db", "SELECT count(*) FROM a0.t"), 0);
}

TEST_F(SqlitePluginTest, WordsThatAreNoDatabaseAreRefused) {
  expectRecordsRefused(m, *log,
                       {{"_sqliteClose", sqliteClose, 1, 0, "_sqliteClose : error database not found\n"},
                        {"_sqliteExec", sqliteExec, 2, 0, "_sqliteExec : error database not found\n"},
                        {"_sqliteExecResult", sqliteExecResult, 2, 0, "_sqliteExecResult : error database not found\n"},
                        {"_sqliteGetSizeLimit", sqliteGetSizeLimit, 2, 0, "_sqliteGetSizeLimit : error database not found\n"},
                        {"_sqliteSetSizeLimit", sqliteSetSizeLimit, 3, 0, "_sqliteSetSizeLimit : error database not found\n"}});
}

// Closing twice deletes nothing the second time; the closed database is then no database.
TEST_F(SqlitePluginTest, ClosingTwiceAnswersZeroBothTimes) {
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\nfun open() = set db = _sqliteOpenMemory chn; 0;;\n"), 0);
  ASSERT_EQ(evaluate("open"), 1);
  ASSERT_EQ(evaluate("_sqliteClose db"), 1);
  EXPECT_EQ(resultInt(), 0);
  // The first close logs its own lines, so the searches below start behind them.
  const size_t before = log->text().size();
  ASSERT_EQ(evaluate("_sqliteClose db"), 1);
  EXPECT_EQ(resultInt(), 0);
  // The capital spelling would match ObjSqliteDestroy and the small one _sqliteClose. Neither may
  // appear, because sqliteClose answers 0 for a closed object before it reaches OBJdelTM.
  EXPECT_EQ(log->text().find("Sqlite", before), std::string::npos) << log->text().substr(before);
  EXPECT_EQ(log->text().find("sqlite", before), std::string::npos) << log->text().substr(before);
  // The variable still holds the object, not NIL, but no connection is behind it, so the native
  // answers NIL and execInt gives -1000.
  EXPECT_EQ(execInt("db", "SELECT 1"), -1000);
  EXPECT_TRUE(log->contains("_sqliteExec : error database not found\n"));
}

TEST_F(SqlitePluginTest, ACallbackThatClosesItsConnectionEndsTheStatement) {
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\n"
                    "fun open() = set db = _sqliteCallbackExec _sqliteOpenMemory chn @closing \"\"; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("open"), 1);
  // These statements yield no rows, so the callback does not run and the connection is still open
  // for the SELECT.
  EXPECT_EQ(execInt("db", "CREATE TABLE n(v); INSERT INTO n VALUES(1), (2), (3)"), 0) << log->text();
  // The first column of the first row calls `closing`, and the statement stops there. Had the
  // second column come through, the text would be "110" and not "1".
  EXPECT_EQ(execInt("db", "SELECT v, v * 10 FROM n ORDER BY v"), SQLITE_ABORT);
  EXPECT_EQ(seen(), "1");
  EXPECT_EQ(execInt("db", "SELECT 1"), -1000);
  EXPECT_TRUE(log->contains("_sqliteExec : error database not found\n"));
}

TEST_F(SqlitePluginTest, ACallbackMayRunStatementsOnItsOwnConnection) {
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\n"
                    "fun open() = set db = _sqliteCallbackExec _sqliteOpenMemory chn @nested \"\"; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("open"), 1);
  // The log table must exist before the SELECT, whose callback inserts into it for each value.
  EXPECT_EQ(execInt("db", "CREATE TABLE n(v); CREATE TABLE log(v); INSERT INTO n VALUES(1), (2), (3)"), 0);
  EXPECT_EQ(execInt("db", "SELECT v FROM n"), 0);
  // The result is a list of rows, and a row is a list of [name value] pairs: the first hd takes
  // the row, the second its single column. "1,2,3" shows that the three nested inserts took
  // effect.
  ASSERT_EQ(evaluate("let hd hd _sqliteExecResult db \"SELECT group_concat(v) AS g FROM log\" -> [_ v] in v"), 1);
  EXPECT_EQ(resultString(), "1,2,3");
}

TEST_F(SqlitePluginTest, RowsComeThroughWhenEveryAllocationCollects) {
  // `fill` inserts the rows 1 to 40 with NULL in the second column, and `size` counts a list by
  // recursion.
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\n"
                    "fun open() = set db = _sqliteCallbackExec _sqliteOpenMemory chn @note \";\"; 0;;\n"
                    "fun fill(i) = if i > 40 then 0 else (_sqliteExec db strcat strcat \"INSERT INTO n VALUES(\" itoa i \", NULL)\"; fill i + 1);;\n"
                    "fun size(l) = if l == nil then 0 else 1 + size tl l;;\n"),
            0);
  ASSERT_EQ(evaluate("open"), 1);
  EXPECT_EQ(execInt("db", "CREATE TABLE n(v, w)"), 0);
  ASSERT_EQ(evaluate("fill 1"), 1);
  // From here a value that is held where the collector can't see it would be lost while rows are
  // being built or handed to the callback.
  MMgcEveryAlloc = 1;
  // Of the 40 rows, 39 and 40 pass the filter, so the callback runs four times. A NULL adds
  // nothing after its "=".
  EXPECT_EQ(execInt("db", "SELECT v, w FROM n WHERE v > 38 ORDER BY v"), 0);
  EXPECT_EQ(seen(), ";v=39;w=;v=40;w=");
  ASSERT_EQ(evaluate("size _sqliteExecResult db \"SELECT v, w FROM n\""), 1);
  EXPECT_EQ(resultInt(), 40);
  // The inner tl and hd pick the second row, the outer ones its second column, the pair for w. Its
  // value is NULL, so joining name and value leaves just "w".
  ASSERT_EQ(evaluate("let hd tl hd tl _sqliteExecResult db \"SELECT v, w FROM n ORDER BY v\" -> [n v] in strcat n v"), 1);
  EXPECT_EQ(resultString(), "w");
}

// Counts without end: one step that never yields a row, and rows that never end.
constexpr const char* ENDLESS_COUNT = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
constexpr const char* ENDLESS_ROWS = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c";

TEST_F(SqlitePluginTest, AnEndlessStatementIsInterruptedPastItsTime) {
  pluginLimits.sqliteMaxMs = 200;
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\n"
                    "fun open() = set db = _sqliteCallbackExec _sqliteOpenMemory chn @note \"\"; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("open"), 1);
  // The count yields no row until it is done, so the time bound has to take effect inside a single
  // step and not between rows.
  EXPECT_EQ(execInt("db", ENDLESS_COUNT), SQLITE_INTERRUPT);
  EXPECT_TRUE(log->contains(std::string("_sqliteExec : error sql execution \"") + ENDLESS_COUNT +
                            "\" : interrupted: the statement ran past sqlitemaxms\n"))
      << log->text();
  // Rows handed to a callback count too: the native as a whole is bounded.
  EXPECT_EQ(execInt("db", ENDLESS_ROWS), SQLITE_INTERRUPT);
  // This native answers a list, so an interruption shows as NIL and SQLite's code, 9 for
  // SQLITE_INTERRUPT, goes into the log line. _sqliteExec answers the code itself and logs none.
  ASSERT_EQ(evaluate(std::string("_sqliteExecResult db \"") + ENDLESS_ROWS + "\""), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains(std::string("_sqliteExecResult : error sql execution \"") + ENDLESS_ROWS +
                            "\" : interrupted: the statement ran past sqlitemaxms (9)\n"))
      << log->text();
  EXPECT_EQ(execInt("db", "SELECT 1"), 0) << "the connection goes on";
}

// Rows of one result take at most sqlitemaxbytes: ten million of them stop at the bound with the
// native's line, a result within it comes whole, and the connection goes on.
TEST_F(SqlitePluginTest, AResultLargerThanItsBoundStopsTheStatement) {
  pluginLimits.sqliteMaxBytes = 1000000;
  // `length` loops where the earlier `size` recurses, so a list of 9,000 rows needs no 9,000
  // nested calls.
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\n"
                    "fun open() = set db = _sqliteOpenMemory chn; 0;;\n"
                    "fun length(l) = let 0 -> n in (while l != nil do (set n = n + 1; set l = tl l); n);;\n"),
            0);
  ASSERT_EQ(evaluate("open"), 1);
  // At about 104 bytes a row the bound of 1,000,000 is passed after some thousands of rows, long
  // before the LIMIT ends the statement.
  const std::string tenMillion =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 10000000) SELECT x FROM c";
  ASSERT_EQ(evaluate("_sqliteExecResult db \"" + tenMillion + "\""), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_sqliteExecResult : error sql execution \"" + tenMillion +
                            "\" : the result passed sqlitemaxbytes (1000000 bytes) (18)\n"))
      << log->text();
  // A row of one column "x" and a number of four digits takes 104 bytes of the heap: 9,000 of them fit.
  const std::string within = "WITH RECURSIVE c(x) AS (SELECT 1000 UNION ALL SELECT x + 1 FROM c LIMIT 9000) SELECT x FROM c";
  // Counting from 1000 with 9,000 rows ends at 9999, so the numbers all have four digits and the
  // rows the same size. They need 9,000 * 104 = 936,000 bytes, within the 1,000,000 set above.
  ASSERT_EQ(evaluate("length _sqliteExecResult db \"" + within + "\""), 1) << log->text();
  EXPECT_EQ(resultInt(), 9000);
  // Sets 935,999, one byte less than the same result needs, so a change in how rows are counted
  // shows up here.
  pluginLimits.sqliteMaxBytes = 9000 * 104 - 1;
  ASSERT_EQ(evaluate("_sqliteExecResult db \"" + within + "\""), 1);
  EXPECT_EQ(result(), NIL) << "one byte short";
  // One value of two million bytes passes it alone.
  ASSERT_EQ(evaluate("_sqliteExecResult db \"SELECT hex(zeroblob(1000000))\""), 1);
  // hex writes two digits for a byte, so the million zero bytes become 2,000,000 characters in a
  // single row. The 18 in the log line is SQLITE_TOOBIG.
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_sqliteExecResult : error sql execution \"SELECT hex(zeroblob(1000000))\" : the result passed "
                            "sqlitemaxbytes (935999 bytes) (18)\n"))
      << log->text();
  EXPECT_EQ(execInt("db", "SELECT 1"), 0) << "the connection goes on";
}

TEST_F(SqlitePluginTest, AStatementEndsWhenTheProgramIsAskedToEnd) {
  // Raises the quit flag from a second thread, since this one is held inside the endless statement
  // until it is interrupted.
  std::thread signal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ZelmQuit = 1;
  });
  ASSERT_EQ(compile("typeof db = ObjSqlite;;\nfun open() = set db = _sqliteOpenMemory chn; 0;;\n"), 0);
  ASSERT_EQ(evaluate("open"), 1);
  // The answer is not checked, as the machine is being told to close; the log line below tells
  // this ending from one by the time bound.
  evaluate(std::string("_sqliteExec db \"") + ENDLESS_COUNT + "\"");
  // Joined before the flag is reset, or the thread could set it again afterwards. A std::thread
  // destroyed while still joinable also ends the process.
  signal.join();
  // Put back to 0 because the tear-down still evaluates a script and later tests share the flag.
  ZelmQuit = 0;
  EXPECT_TRUE(log->contains(std::string("_sqliteExec : error sql execution \"") + ENDLESS_COUNT +
                            "\" : interrupted: the machine is closing\n"))
      << log->text();
}

}  // namespace
