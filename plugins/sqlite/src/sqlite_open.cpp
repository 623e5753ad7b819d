// The natives that open connections: existing files named by a read reference, a database in
// memory and SQLite's private temporary file. Each leaves an ObjSqlite owned by the given channel.
#include <string>

#include "guards.h"
#include "plugin_files.h"
#include "sqlite_plugin.h"
#include "value_builders.h"

namespace {

// The plugin's codes of _sqliteOpenFileEx.
constexpr int32_t ONLYREAD = 1;
constexpr int32_t SHAREDCACHE = 16;

int answerNil(Mmachine* m) {
  ww->MMset(m, 0, NIL);
  return 0;
}

// With the channel on top: opens `file` and leaves the new object, or NIL, in the channel's place.
// `verb` and `opened` are the native's words for its failure and success lines.
int openConnection(Mmachine* m, const char* native, const char* verb, const std::string& file, int flags,
                   const std::string& opened) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    ww->MMechostr(2, "%s error :  can not %s the database. Error code is : %d ...\n", native, verb, rc);
    return answerNil(m);
  }
  confineConnection(db);
  if (zelm::pushPointer(m, db)) {
    sqlite3_close_v2(db);
    ww->MMechostr(2, "%s error :  can not %s the database. Error code is : %d ...\n", native, verb, -1);
    return answerNil(m);
  }
  int k = ww->OBJcreate(m, sqliteObjectType, reinterpret_cast<intptr_t>(db), -1, -1);
  if (k) {
    sqlite3_close_v2(db);
    return k;
  }
  ww->MMechostr(16, "%s", opened.c_str());
  return 0;
}

// The file natives, with the file reference popped and the channel on top. A read reference is
// written only where this machine may write: elsewhere the file opens read-only.
int openFile(Mmachine* m, const char* native, int32_t file, bool readOnly, int cacheFlag) {
  std::string path;
  if (ww->MMget(m, 0) == NIL || !zelm::stringArg(m, file, path)) {
    ww->MMechostr(2, "%s error : channel or filename is nil\n", native);
    return answerNil(m);
  }
  path = path.c_str();
  // A name with ":" could be read as a URI, which carries open flags of its own.
  if (path.find(':') != std::string::npos) {
    ww->MMechostr(2, "%s error :  the filename content a forbidden character (\":\") ... \n", native);
    return answerNil(m);
  }
  std::string opened = std::string(native) + " :  database \" " + path + " \" opened ...\n";
  if (!readOnly && !zelm::pathWritable(path)) {
    readOnly = true;
    opened = std::string(native) + " : database \" " + path + " \" opened read-only ...\n";
  }
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX | cacheFlag;
  return openConnection(m, native, "open", path, flags, opened);
}

}  // namespace

int sqliteOpenFileEx(Mmachine* m) {
  return zelm::runGuarded(m, "_sqliteOpenFileEx", 5, [&] {
    ww->MMpull(m);  // the third integer is not used
    int32_t cache = ww->MMpull(m);
    int32_t access = ww->MMpull(m);
    int32_t file = ww->MMpull(m);
    int cacheFlag = cache == ITOO(SHAREDCACHE) ? SQLITE_OPEN_SHAREDCACHE : SQLITE_OPEN_PRIVATECACHE;
    return openFile(m, "_sqliteOpenFileEx", file, access == ITOO(ONLYREAD), cacheFlag);
  });
}

int sqliteOpenFile(Mmachine* m) {
  return zelm::runGuarded(m, "_sqliteOpenFile", 2, [&] {
    int32_t file = ww->MMpull(m);
    return openFile(m, "_sqliteOpenFile", file, false, SQLITE_OPEN_SHAREDCACHE);
  });
}

int sqliteOpenMemory(Mmachine* m) {
  return zelm::runGuarded(m, "_sqliteOpenMemory", 1, [&] {
    if (ww->MMget(m, 0) == NIL) {
      ww->MMechostr(2, "_sqliteOpenMemory error : channel or filename is nil\n");
      return answerNil(m);
    }
    return openConnection(m, "_sqliteOpenMemory", "create", ":memory:", SQLITE_OPEN_READWRITE,
                          "_sqliteOpenMemory :  database created to the memory ...\n");
  });
}

int sqliteOpenTemp(Mmachine* m) {
  return zelm::runGuarded(m, "_sqliteOpenTemp", 1, [&] {
    if (ww->MMget(m, 0) == NIL) {
      ww->MMechostr(2, "_sqliteOpenTemp error : channel or filename is nil\n");
      return answerNil(m);
    }
    return openConnection(m, "_sqliteOpenTemp", "create", "", SQLITE_OPEN_READWRITE,
                          "_sqliteOpenTemp :  database created into a temp file ...\n");
  });
}
