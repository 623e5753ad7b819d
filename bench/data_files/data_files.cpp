// Measures the SQLite and XML natives, run by scripts in the machine, against the same work done
// in the same run by the sqlite3 C API (100,000 inserts in one transaction, 100,000 selects by an
// indexed key) and by `xmllint --noout` (a 20 MB document parsed, here also walked element by
// element). Prints one table of times and ratios. Run: build/bench/data_files/data_files
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../common/script_machine.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "package_loader.h"
#include "partitions.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "variables.h"
#include "vm/interpreter.h"

namespace {

constexpr int ROWS = 100000;
constexpr size_t XML_BYTES = 20u << 20;

// open must run first, as it sets the channel and database the other functions use. select visits
// key i * 7919 mod n, spelled out with a division: for i = 13 and n = 100000 that is 102947 -
// 100000 = 2947. As 7919 shares no factor with 100000, each key comes up once and found ends equal
// to n. walk counts a node and its children before passing the total on to its siblings.
const char SCRIPT[] = R"zelm(
typeof chn = Chn;;
typeof db = ObjSqlite;;
fun open() = set chn = _openchannel nil nil nil; set db = _sqliteOpenMemory chn;
  _sqliteExec db "CREATE TABLE t(id INTEGER PRIMARY KEY, value TEXT)";;
fun insert(i, n) = if i >= n then 0 else (
  _sqliteExec db strcat strcat strcat strcat "INSERT INTO t VALUES(" itoa i ", 'value " itoa i "')";
  insert i + 1 n);;
fun inserts(n) = _sqliteExec db "BEGIN"; insert 0 n; _sqliteExec db "COMMIT";;
fun select(i, n, found) = if i >= n then found else
  let _sqliteExecResult db strcat "SELECT value FROM t WHERE id = " itoa (i * 7919 - (i * 7919 / n) * n) -> rows in
  select i + 1 n if rows == nil then found else found + 1;;
fun walk(nodes, count) = if nodes == nil then count else
  walk tl nodes walk _GetXmlNodeChilds hd nodes count + 1;;
fun parse() = let _OpenXml chn _checkpack "big.xml" -> doc in walk _GetXmlRootNodes doc 0;;
)zelm";


double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}


// Called by sqlite3_exec once per result row; a result other than 0 would abort the query.
int countRow(void* found, int, char**, char**) {
  ++*static_cast<int*>(found);
  return 0;
}

// Formats and executes a fresh SQL text for every row instead of reusing a prepared statement,
// because the script does the same, so both sides pay for parsing the SQL.
void libraryInsertsAndSelects(double& inserts, double& selects) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, value TEXT)", nullptr, nullptr, nullptr);
  char sql[128];
  inserts = seconds([&] {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < ROWS; i++) {
      snprintf(sql, sizeof sql, "INSERT INTO t VALUES(%d, 'value %d')", i, i);
      sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  int found = 0;
  selects = seconds([&] {
    for (int i = 0; i < ROWS; i++) {
      // The same key order as the script's select; the long long product keeps the multiplication
      // from overflowing if ROWS grows.
      snprintf(sql, sizeof sql, "SELECT value FROM t WHERE id = %d", static_cast<int>((i * 7919LL) % ROWS));
      sqlite3_exec(db, sql, countRow, &found, nullptr);
    }
  });
  sqlite3_close(db);
}

// A document of about XML_BYTES: records of a few fields, with attributes and texts.
void writeDocument(const std::string& path) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<catalog>\n";
  // The size is tested before each whole record, so the file ends slightly above 20 MiB. A record
  // holds six elements, and its &amp; gives the parsers an entity to decode.
  for (size_t i = 0; out.tellp() < static_cast<std::streamoff>(XML_BYTES); i++) {
    out << "  <item id=\"" << i << "\" kind=\"k" << i % 13 << "\">\n    <name>item &amp; " << i
        << "</name>\n    <price cur=\"EUR\">" << i % 1000 << ".50</price>\n    <tags><t>a</t><t>b</t></tags>\n  </item>\n";
  }
  out << "</catalog>\n";
}

// Takes seconds and prints milliseconds; a ratio above 1 means the native was slower than its
// peer.
void row(const char* what, double ours, double peer, const char* peerName) {
  printf("%-34s %10.1f %10.1f %-22s %6.2f\n", what, ours * 1000, peer * 1000, peerName, ours / peer);
}

}  // namespace

int main() {
  // mkdtemp writes the final name into this array, so it must be writable and outlive `folder`,
  // which points into it.
  char folderTemplate[] = "/tmp/zelm-bench-data-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder || !bootWithScript({"sqlite3", "sxml"}, 0x100000, SCRIPT)) return 1;
  const std::string root = std::string(folder) + "/";
  // The partitions are set up anew on the temporary folder, so that the script can name its
  // document just "big.xml".
  SPdesallocpackdir();
  SPregistPart((root + "cache/").c_str(), "0", 0);
  SPregistPart(root.c_str(), "0", 2);
  SPinitpack();
  writeDocument(root + "big.xml");

  double libInserts = 0, libSelects = 0;
  libraryInsertsAndSelects(libInserts, libSelects);
  run("open");
  int inserted = 0, found = 0, elements = 0;
  // run compiles a small wrapper function before calling the script, and that compilation is part
  // of each time measured here.
  double ourInserts = seconds([&] { inserted = run("inserts " + std::to_string(ROWS)); });
  double ourSelects = seconds([&] { found = run("select 0 " + std::to_string(ROWS) + " 0"); });
  // This time includes starting the shell and xmllint, which only parses, while the script's parse
  // also visits the nodes.
  double lint = seconds([&] { std::system(("xmllint --noout " + root + "big.xml").c_str()); });
  double ourXml = seconds([&] { elements = run("parse"); });
  // run answers -1 on failure, which trips each of the three conditions. The table is printed all
  // the same, so this message on stderr is the only sign that its figures do not count.
  if (inserted != 0 || found != ROWS || elements <= 0) fprintf(stderr, "unexpected results: %d %d %d\n", inserted, found, elements);

  printf("%-34s %10s %10s %-22s %6s\n", "work", "natives ms", "peer ms", "peer", "ratio");
  row("100,000 inserts, one transaction", ourInserts, libInserts, "sqlite3 C API");
  row("100,000 selects by primary key", ourSelects, libSelects, "sqlite3 C API");
  row("20 MB document parsed and walked", ourXml, lint, "xmllint --noout");
  printf("(%d elements walked; target: every ratio within 1.5)\n", elements);
  std::filesystem::remove_all(folder);
  return 0;
}
