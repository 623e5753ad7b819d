// File copies, the backup native and the account natives. Copies go through a temporary file
// beside the destination, so a copy that fails midway leaves the old destination as it was.
#include "sys_file_natives.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log.h"
#include "machine.h"
#include "partitions.h"
#include "string_values.h"
#include "sys_file_writes.h"
#include "sys_values.h"

// Binds script names to the natives below and holds the copy path behind the backup. SCbackupFile
// takes the flag and the path off the stack, sp_copy_file_test screens source and destination, and
// sp_copy_file streams the source into SCreplaceFile. The copy's code goes back to the script as
// it is, while the account natives just push one value.
const NativeDefinition SCfileNatives[SC_FILE_NATIVE_COUNT] = {
    {"_username", 0, "fun [] S", NATIVE_FUNCTION(SCusername)},
    {"_computername", 0, "fun [] S", NATIVE_FUNCTION(SCcomputername)},
    {"_backupFile", 2, "fun [P I] I", NATIVE_FUNCTION(SCbackupFile)},
};

namespace {

constexpr size_t COPY_BLOCK = 512;
// Larger than the length given to gethostname and zeroed first, so the name ends in a zero even
// when it is cut.
constexpr size_t HOST_NAME_BUFFER = 260;
constexpr size_t HOST_NAME_LENGTH = 255;

bool readable(const char* path) {
  FILE* f = zelm_fopen(path, "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

}  // namespace

int sp_copy_file(const char* source, const char* destination) {
  FILE* in = zelm_fopen(source, "rb");
  if (!in) return 1;
  // Runs while SCreplaceFile holds the temporary open; answering false discards it.
  int k = SCreplaceFile(destination, [&](FILE* out) {
    char block[COPY_BLOCK];
    size_t got;
    while ((got = fread(block, 1, sizeof block, in)) > 0) {
      if (fwrite(block, 1, got, out) != got) return false;
    }
    // fread gives 0 both at the end and on an error, so a source that breaks off midway must not
    // count as complete.
    return ferror(in) == 0;
  });
  fclose(in);
  // Both failure codes of SCreplaceFile become 2, since 1 already means an unreadable source.
  return k == SC_REPLACE_DONE ? 0 : 2;
}

int sp_copy_file_test(const char* source, const char* destination, int overwrite) {
  if (!readable(source)) return -1;
  if (overwrite != 1 && readable(destination)) return 4;
  return sp_copy_file(source, destination);
}

int SCusername(Mmachine* m) {
  // The strings of the entry point into this buffer, so it must outlive the push.
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user id without an entry gives 0 with found left null, hence the two tests.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return MMpush(m, NIL);
  return Mpushstrbloc(m, found->pw_name);
}

int SCcomputername(Mmachine* m) {
  char name[HOST_NAME_BUFFER] = {};
  gethostname(name, HOST_NAME_LENGTH);
  return Mpushstrbloc(m, name);
}

int SCbackupFile(Mmachine* m) {
  MMechostr(16, "ZELMbackupFile entering\n");
  // The flag is on top; pulling it leaves the path in slot 0, where the result later replaces it.
  int32_t overwrite = OTOI(MMpull(m));
  std::string path;
  if (!SCreadString(m, MMget(m, 0), path)) {
    MMechostr(16, "ZELMbackupFile error : file is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  // Cuts the path at its first zero byte, so that ".bak" extends the very name the file calls see.
  path = path.c_str();
  std::string backup = path + ".bak";
  MMset(m, 0, ITOO(sp_copy_file_test(path.c_str(), backup.c_str(), overwrite)));
  return 0;
}
