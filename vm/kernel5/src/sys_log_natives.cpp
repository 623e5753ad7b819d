// Log natives of the system package and the script logger files of "logger.pkg".
#include "sys_log_natives.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "packages.h"
#include "partitions.h"
#include "paths.h"
#include "string_values.h"
#include "sys_values.h"

const NativeDefinition SClogNatives[SC_LOG_NATIVE_COUNT] = {
    {"_logClear", 0, "fun [] I", NATIVE_FUNCTION(SClogClear)},
    {"_setLogMask", 1, "fun [I] I", NATIVE_FUNCTION(SCsetLogMask)},
    {"_logList", 0, "fun [] [S r1]", NATIVE_FUNCTION(SClogList)},
    {"_logRead", 1, "fun [S] S", NATIVE_FUNCTION(SClogRead)},
    {"_errGetLast", 0, "fun [] I", NATIVE_FUNCTION(SCerrGetLast)},
    {"_errGetLastEx", 0, "fun [] [I S I S]", NATIVE_FUNCTION(SCerrGetLastEx)},
    {"_errReset", 0, "fun [] I", NATIVE_FUNCTION(SCerrReset)},
};

const NativeDefinition LoggerNatives[LOGGER_NATIVE_COUNT] = {
    {"_openlog", 3, "fun [S I I] Logfile", NATIVE_FUNCTION(LOGcreate)},
    {"_setlogmask", 2, "fun [Logfile I] Logfile", NATIVE_FUNCTION(LOGsetmask)},
    {"_getlogmask", 1, "fun [Logfile] I", NATIVE_FUNCTION(LOGgetmask)},
    {"_logsentence", 3, "fun [Logfile S I] I", NATIVE_FUNCTION(LOGsentence)},
    {"Logfile", NATIVE_TYPE, nullptr, 0},
};

namespace {

constexpr size_t LOG_READ_LIMIT = 102399;
constexpr size_t LOG_PATH_LIMIT = 4095;
constexpr int CTIME_WORDS = 5;  // weekday, month, day, time of day, year
enum CtimeWord { CT_WEEKDAY = 0, CT_MONTH = 1, CT_DAY = 2, CT_TIME = 3 };

const char* const NOT_YET = ">_logList : this function is not yet implemented yet for your platform\n";

// The words of the ctime text of `now`; false when the text has fewer than five.
struct DateWords {
  char text[64];
  char* words[CTIME_WORDS];
};
bool dateWords(time_t now, DateWords& out) {
  struct tm local;
  if (!localtime_r(&now, &local) || !asctime_r(&local, out.text)) return false;
  return strdecoupe(out.text, out.words, CTIME_WORDS) == CTIME_WORDS;
}

// The file of the log named `name` for the date: name.MonDay in the writable partition.
bool logPath(const std::string& name, const DateWords& date, char* path) {
  std::string file = name + "." + date.words[CT_MONTH] + date.words[CT_DAY];
  return SPaddfile(Firstpack, file.c_str(), 0, path) == 0;
}

// Seconds are kept as value words, which wrap in 31 bits: differences are taken in that ring.
int32_t secondsWord(time_t t) { return OTOI(ITOO(static_cast<int32_t>(static_cast<uint32_t>(t)))); }
int32_t elapsed(int32_t from, int32_t to) {
  return OTOI(ITOO(static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from))));
}

// True when `name` stays inside the logs directory `dir` once links are followed.
bool insideLogs(const std::string& dir, const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  char realDir[PATH_MAX];
  char realFile[PATH_MAX];
  std::string path = dir + "/" + name;
  if (!realpath(dir.c_str(), realDir) || !realpath(path.c_str(), realFile)) return true;
  size_t n = strlen(realDir);
  return strncmp(realFile, realDir, n) == 0 && realFile[n] == '/';
}

}  // namespace

int strdecoupe(char* text, char** pointers, int capacity) {
  int count = 0;
  bool quoted = false;
  char previous = 0;
  for (char* p = text; *p; p++) {
    char c = *p;
    if (c == '"' && previous != '\\') {
      quoted = !quoted;
      *p = 0;
    } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {
      *p = 0;
    }
    if (*p && (p == text || p[-1] == 0) && count < capacity) pointers[count++] = p;
    previous = c;
  }
  return count;
}

int SCsetLogMask(Mmachine* m) {
  int32_t mask = MMget(m, 0);
  if (mask != NIL) MaskEcho = static_cast<uint32_t>(OTOI(mask));
  return 0;
}

int SClogList(Mmachine* m) {
  MMechostr(0, "%s", NOT_YET);
  return MMpush(m, NIL);
}

int SClogClear(Mmachine* m) {
  MMechostr(0, "%s", NOT_YET);
  return MMpush(m, NIL);
}

int SClogRead(Mmachine* m) {
  MMechostr(16, "_logRead : entering\n");
  if (!ZelmSuper) {
    MMechostr(1, "_logRead : can be ran only by the primary virtual machine !\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 1, 2, 0);
  }
  std::string name;
  if (!SCreadString(m, MMget(m, 0), name)) {
    MMechostr(16, "_logRead error : given log file is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  std::string path = std::string(logfilespath) + "/" + name.c_str();
  FILE* f = nullptr;
  if (path.size() <= LOG_PATH_LIMIT && insideLogs(logfilespath, name.c_str())) f = fopen(path.c_str(), "rb");
  if (!f) {
    MMechostr(16, "_logRead error : unable to open the file : %s\n", path.c_str());
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  std::string text(LOG_READ_LIMIT, '\0');
  size_t got = fread(&text[0], 1, text.size(), f);
  fclose(f);
  m->pp++;
  return Mpushstrblocn(m, text.data(), static_cast<int32_t>(got));
}

int SCerrGetLast(Mmachine* m) { return MMpush(m, ITOO(_scErrGetLast())); }

int SCerrGetLastEx(Mmachine* m) {
  ScErrRecord record = scErrLast;
  record.function[sizeof record.function - 1] = 0;
  record.file[sizeof record.file - 1] = 0;
  if (MMpush(m, ITOO(record.code)) || Mpushstrbloc(m, record.function) || MMpush(m, ITOO(record.line)) ||
      Mpushstrbloc(m, record.file)) {
    return -1;
  }
  return SCpushTuple(m, 4);
}

int SCerrReset(Mmachine* m) {
  _scErrReset();
  return MMpush(m, ITOO(0));
}

int LOGcreate(Mmachine* m) {
  int32_t period = MMget(m, 0);
  int32_t mask = MMget(m, 1);
  std::string name;
  bool named = SCreadString(m, MMget(m, 2), name);
  if (!named || mask == NIL || period == NIL) {
    m->pp += 2;
    MMset(m, 0, NIL);
    return 0;
  }
  time_t now = time(nullptr);
  DateWords date;
  char path[SP_PATH_SIZE];
  FILE* f = nullptr;
  if (dateWords(now, date) && logPath(name.c_str(), date, path)) f = fopen(path, "ab");
  if (!f) {
    m->pp += 2;
    MMset(m, 0, NIL);
    return 0;
  }
  bool written = fputs("************ STARTED\n", f) >= 0;
  if (fclose(f) != 0 || !written) MMechostr(16, "_openlog : write error on %s\n", path);
  // The record takes the place of the arguments: {name, mask, period, now}.
  if (MMpush(m, ITOO(secondsWord(now)))) return -1;
  return SCpushTuple(m, LOG_FIELDS);
}

int LOGsetmask(Mmachine* m) {
  int32_t mask = MMpull(m);
  int32_t log = MMget(m, 0);
  if (SCtupleSize(m, log) >= LOG_FIELDS) MMstore(m, OTOP(log), LOG_MASK, mask);
  return 0;
}

int LOGgetmask(Mmachine* m) {
  MMset(m, 0, SCtupleField(m, MMget(m, 0), LOG_MASK));
  return 0;
}

int LOGsentence(Mmachine* m) {
  int32_t level = MMget(m, 0);
  std::string text;
  bool hasText = SCreadString(m, MMget(m, 1), text);
  int32_t log = MMget(m, 2);
  m->pp += 2;
  std::string name;
  int32_t mask = SCtupleField(m, log, LOG_MASK);
  int32_t period = SCtupleField(m, log, LOG_PERIOD);
  int32_t stamp = SCtupleField(m, log, LOG_STAMP);
  if (!hasText || level == NIL || SCtupleSize(m, log) < LOG_FIELDS || !SCreadString(m, SCtupleField(m, log, LOG_NAME), name) ||
      mask == NIL || period == NIL || stamp == NIL) {
    MMset(m, 0, NIL);
    return 0;
  }
  if ((OTOI(level) & OTOI(mask)) == 0) {
    MMset(m, 0, ITOO(2));
    return 0;
  }
  time_t now = time(nullptr);
  DateWords date;
  char path[SP_PATH_SIZE];
  FILE* f = nullptr;
  if (dateWords(now, date) && logPath(name.c_str(), date, path)) f = fopen(path, "ab");
  if (!f) {
    MMset(m, 0, ITOO(0));
    return 0;
  }
  bool written = true;
  int32_t nowWord = secondsWord(now);
  if (elapsed(OTOI(stamp), nowWord) > OTOI(period)) {
    written = fprintf(f, "%s %s %s\n", date.words[CT_MONTH], date.words[CT_DAY], date.words[CT_TIME]) >= 0;
    MMstore(m, OTOP(log), LOG_STAMP, ITOO(nowWord));
  }
  written = fprintf(f, "%s\n", text.c_str()) >= 0 && written;
  if (fclose(f) != 0) written = false;
  MMset(m, 0, ITOO(written ? 1 : 0));
  return 0;
}

int ZELMloadlogger(Mmachine* m) { return PKhardpak2(m, "logger.pkg", LOGGER_NATIVE_COUNT, LoggerNatives); }
