// Settings files and named resources. The kernel never parses these files: scripts get and give
// their whole text. Files are replaced through a temporary file, so a failed write keeps the old.
#include "sys_user_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "partitions.h"
#include "paths.h"
#include "settings.h"
#include "signatures.h"
#include "string_values.h"
#include "sys_file_writes.h"
#include "sys_values.h"

// Gives scripts whole-file access to the settings texts and keeps a separate store of named
// values. A load first makes sure that its file exists, except for the stand-alone machine file,
// then pushes the text; a save takes the string on top and writes only while ZelmSuper is set. The
// store is a linked list on the script heap, rooted in a machine global, and nothing here copies
// between it and the files. On success each native leaves one word in place of its arguments.
const char SC_DEFAULT_RESS_TEXT[] =
    "Origin Zelm_\nDefaultLanguage english\nlocalIPindex 0\nAutodetectProxy Yes\nSocksVer 5\n"
    "Socks5Authentication no\nvideocapture 0";
// The tests pin this text at 225 bytes and the resource text at 121, so an edit to either must
// change the expected size too.
const char SC_DEFAULT_USER_TEXT[] =
    "# Zelm Configuration: User settings\n\n# DO NOT MODIFY !!!!!!!!!\n\nport 1200\n#porthttp 80\n#memorymax 512\n\n"
    "log no\necho 0\n#logwin yes\n#supervisor debug\n#runtime-checks on\n\n#forcedIP 1.2.3.4\n#refreshIP no\n\n"
    "3dhardware OpenGL OpenGL\n";

// The number is the argument count and must agree with the bracketed list in the type, such as 2
// with [S S].
const NativeDefinition SCsettingsNatives[SC_SETTINGS_NATIVE_COUNT] = {
    {"_getress", 1, "fun [S] S", NATIVE_FUNCTION(SCgetress)},
    {"_setress", 2, "fun [S S] S", NATIVE_FUNCTION(SCsetress)},
    {"_loadressini", 0, "fun [] S", NATIVE_FUNCTION(SCloadressini)},
    {"_saveressini", 1, "fun [S] S", NATIVE_FUNCTION(SCsaveressini)},
    {"_loadvbqini", 1, "fun [S] S", NATIVE_FUNCTION(SCloadvbqini)},
    {"_savevbqini", 1, "fun [S] S", NATIVE_FUNCTION(SCsavevbqini)},
    {"_setuser", 1, "fun [S] I", NATIVE_FUNCTION(SCsetuser)},
};

namespace {

constexpr const char* RESS_FILE = "vbqress.ini";
constexpr const char* USER_FILE = "vbquser.ini";
constexpr const char* MACHINE_FILE = "vbq.ini";
constexpr size_t LOAD_CHUNK = 1024;
// The list is a chain of cells [entry, next] ending in NIL, and an entry is a tuple [name, value].
// After setting a and then b the head is [[b, vb], [[a, va], NIL]].
enum CellField { CELL_ENTRY = 0, CELL_NEXT = 1 };
enum EntryField { ENTRY_NAME = 0, ENTRY_VALUE = 1 };

int32_t resources(const Mmachine* m) { return MMgetglobal(m, GLOBAL_RESOURCES); }

// Opens the file for reading; creates it with `text` when it can't be.
int checkFile(const std::string& path, const char* text) {
  FILE* f = zelm_fopen(path.c_str(), "rb");
  if (f) {
    fclose(f);
    return 1;
  }
  size_t n = strlen(text);
  // The callback turns a short write into false, and only SC_REPLACE_DONE counts as created.
  return SCreplaceFile(path.c_str(), [&](FILE* out) { return fwrite(text, 1, n, out) == n; }) == SC_REPLACE_DONE ? 1 : 0;
}

}  // namespace

std::string SCsettingsPath(const char* fileName) {
  return std::string(bStandAlone ? execpath2 : mydcmtspathsub2) + fileName;
}

std::string SCressPath() { return SCsettingsPath(RESS_FILE); }

std::string SCuserPath() { return SCsettingsPath(bStandAlone ? MACHINE_FILE : USER_FILE); }

int NSCloadfile(Mmachine* m, const char* fileName) {
  FILE* f = zelm_fopen(SCsettingsPath(fileName).c_str(), "rb");
  if (!f) return MMpush(m, NIL);
  // Each chunk of the file ends at its first zero byte.
  std::string text;
  char chunk[LOAD_CHUNK];
  size_t got;
  // A full chunk means that more may follow, so a file of exactly 2048 bytes takes a third read
  // that gets 0. The loop tests got and not the cut length, so a zero byte drops only the rest of
  // its own chunk.
  do {
    got = fread(chunk, 1, sizeof chunk, f);
    text.append(chunk, strnlen(chunk, got));
  } while (got == sizeof chunk);
  fclose(f);
  return Mpushstrblocn(m, text.data(), static_cast<int32_t>(text.size()));
}

int NSCsavefile(Mmachine* m, const char* fileName) {
  int32_t length = 0;
  const char* bytes = SCstringBytes(m, MMget(m, 0), &length);
  // A refused save also gives 0 and leaves the argument on top, where it serves as the native's
  // result.
  if (!ZelmSuper || !bytes) return 0;
  std::string text(bytes, static_cast<size_t>(length));
  SCreplaceFile(SCsettingsPath(fileName).c_str(), [&](FILE* out) { return fwrite(text.data(), 1, text.size(), out) == text.size(); });
  return 0;
}

int SCcheckressini() { return checkFile(SCressPath(), SC_DEFAULT_RESS_TEXT); }

int SCcheckuserini() { return checkFile(std::string(mydcmtspathsub2) + USER_FILE, SC_DEFAULT_USER_TEXT); }

int32_t SCfindress(Mmachine* m, const char* name, int32_t* previous) {
  int32_t before = -1;
  int32_t cell = resources(m);
  // The step count is bounded by the heap size, so a chain linked back on itself still ends. On
  // NIL SCtupleSize gives -1, which ends a normal list.
  for (int32_t steps = 0; SCtupleSize(m, cell) >= 2 && steps <= m->heapTop; steps++) {
    int32_t entry = SCtupleField(m, cell, CELL_ENTRY);
    int32_t length = 0;
    const char* entryName = entry == NIL ? nullptr : SCstringBytes(m, SCtupleField(m, entry, ENTRY_NAME), &length);
    // Length and bytes must both match, so "lang" finds neither "Lang" nor "language".
    if (entryName && static_cast<size_t>(length) == strlen(name) && memcmp(entryName, name, strlen(name)) == 0) {
      if (previous) *previous = before;
      return OTOP(cell);
    }
    before = OTOP(cell);
    cell = SCtupleField(m, cell, CELL_NEXT);
  }
  return -1;
}

int SCgetress(Mmachine* m) {
  std::string name;
  int32_t cell = SCreadString(m, MMget(m, 0), name) ? SCfindress(m, name.c_str(), nullptr) : -1;
  MMset(m, 0, cell < 0 ? NIL : SCtupleField(m, MMfetch(m, cell, CELL_ENTRY), ENTRY_VALUE));
  return 0;
}

int SCsetress(Mmachine* m) {
  int32_t value = MMget(m, 0);
  std::string name;
  if (!SCreadString(m, MMget(m, 1), name)) {
    m->pp++;
    MMset(m, 0, NIL);
    return 0;
  }
  // SCfindress leaves this untouched on a miss; after a hit, -1 means that the cell is the head.
  int32_t previous = -1;
  int32_t cell = SCfindress(m, name.c_str(), &previous);
  // A NIL value removes the resource: its cell is unlinked from the global or from the cell before
  // it. Removing an unknown name changes nothing.
  if (value == NIL) {
    if (cell >= 0) {
      int32_t next = MMfetch(m, cell, CELL_NEXT);
      if (previous < 0) {
        MMsetglobal(m, GLOBAL_RESOURCES, next);
      } else {
        MMstore(m, previous, CELL_NEXT, next);
      }
    }
    m->pp++;
    MMset(m, 0, NIL);
    return 0;
  }
  if (cell >= 0) {
    // The entry is changed in place, so the list keeps its length and order.
    MMstore(m, OTOP(MMfetch(m, cell, CELL_ENTRY)), ENTRY_VALUE, value);
  } else {
    // A new entry [name, value] in a new head cell [entry, old head].
    if (MMpush(m, MMget(m, 1)) || MMpush(m, MMget(m, 1))) return -1;
    // From the top the stack held value, name. Pushing index 1 copies the name, and index 1 is
    // then the value, so the tuple comes out as [name, value].
    int k = SCpushTuple(m, 2);
    if (k) return k;
    // The head is read only now, because building the entry may run a collection that moves it.
    if (MMpush(m, resources(m))) return -1;
    k = SCpushTuple(m, 2);
    if (k) return k;
    MMsetglobal(m, GLOBAL_RESOURCES, MMpull(m));
  }
  // Read again from the stack, since the word taken at the start may be stale after the
  // allocations above.
  value = MMget(m, 0);
  m->pp++;
  MMset(m, 0, value);
  return 0;
}

int SCloadressini(Mmachine* m) {
  if (!SCcheckressini()) MMechostr(0, "Error: VbqRess.ini file not found and not initialiazed\n");
  return NSCloadfile(m, RESS_FILE);
}

int SCsaveressini(Mmachine* m) { return NSCsavefile(m, RESS_FILE); }

int SCloadvbqini(Mmachine* m) {
  const char* file = MACHINE_FILE;
  if (!bStandAlone) {
    if (!SCcheckuserini()) MMechostr(0, "Error: VbqUser.ini file not found and not initialiazed\n");
    file = USER_FILE;
  }
  int k = NSCloadfile(m, file);
  if (k) return k;
  int32_t length = 0;
  // The loaded text is now on top and the caller's signature has moved down to index 1.
  const char* text = SCstringBytes(m, MMget(m, 0), &length);
  if (text && !ZelmSuper) {
    char sign[SC_SIGN_LENGTH + 1];
    SCincSignInit();
    SCincSign(text, length, sign);
    std::string given;
    bool hasGiven = SCreadString(m, MMget(m, 1), given);
    // Outside the supervisor the text is handed over only against "#" followed by the signature of
    // that very text, so changing the file calls for a new key.
    if (!hasGiven || given != std::string("#") + sign) MMset(m, 0, NIL);
  }
  int32_t result = MMpull(m);
  MMset(m, 0, result);
  return 0;
}

int SCsavevbqini(Mmachine* m) {
  NSCsavefile(m, bStandAlone ? MACHINE_FILE : USER_FILE);
  // The partitions are released, the settings read again and the partitions rebuilt, in that
  // order, even when the save was refused.
  SPdesallocpackdir();
  LoadVbqIni();
  SPinitpack();
  return 0;
}

int SCsetuser(Mmachine* m) {
  MMset(m, 0, NIL);
  return 0;
}
