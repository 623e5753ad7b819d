// The authorizer of every connection (see confineConnection in sqlite_plugin.h): SQL text names
// files in ATTACH and VACUUM INTO, and folders in two pragmas, so what it may reach is decided here
// rather than by the statement's author.
#include <cstring>
#include <string>

#include "guards.h"
#include "plugin_files.h"
#include "sqlite_plugin.h"

namespace {

// Memory databases, the private temporary one, and files in a partition this machine may write.
// A name that is not a literal reaches us as null: its value is unknown, so it is refused. URIs
// ("file:…") would carry their own open flags and are refused whatever they name.
bool attachable(const char* name) {
  if (!name) return false;
  if (name[0] == 0 || strcmp(name, ":memory:") == 0) return true;
  if (strncasecmp(name, "file:", 5) == 0) return false;
  return zelm::pathWritable(name);
}

bool namesAFolder(const char* pragma) {
  return pragma && (strcasecmp(pragma, "temp_store_directory") == 0 || strcasecmp(pragma, "data_store_directory") == 0);
}

int authorize(void*, int action, const char* first, const char*, const char*, const char*) {
  return zelm::guardCallback("SQLite", static_cast<int>(SQLITE_DENY), [&] {
    // VACUUM INTO asks for the attach action with its target as well.
    if (action == SQLITE_ATTACH) return attachable(first) ? SQLITE_OK : SQLITE_DENY;
    if (action == SQLITE_PRAGMA) return namesAFolder(first) ? SQLITE_DENY : SQLITE_OK;
    return SQLITE_OK;
  });
}

}  // namespace

void confineConnection(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(db, authorize, nullptr);
}
