// The three passes over "vbq.ini": each reads the whole file, takes it line by line, splits each
// line into a key and its values and applies the first key row of the pass that matches.
#include "config.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/text_split.h"
#include "image_limit.h"
#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/socks.h"
#include "partitions.h"
#include "paths.h"
#include "plugin_limits.h"
#include "plugin_requests.h"
#include "settings.h"

constexpr size_t VBQ_MAX_LINE = 4095;
constexpr int VBQ_MAX_TOKENS = 128;

// A key row: the handler gets the line's tokens (at least two) and answers true to end the pass.
struct KeyRow {
  const char* key;
  bool (*apply)(char** words, int count);
};

enum class Tokens { Escaped, WhiteSpace };

static bool readVbqIni(std::string& text) {
  std::string path = std::string(execpath2) + "vbq.ini";
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  fclose(f);
  return true;
}

static int splitWhiteSpace(char* line, char** words, int capacity) {
  int count = 0;
  static const char kWhiteSpace[] = " \t\r\n\v\f";
  char* rest = nullptr;
  for (char* word = strtok_r(line, kWhiteSpace, &rest); word && count < capacity;
       word = strtok_r(nullptr, kWhiteSpace, &rest)) {
    words[count++] = word;
  }
  return count;
}

static void runPass(const KeyRow* rows, size_t rowCount, Tokens tokens) {
  std::string text;
  if (!readVbqIni(text)) return;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (end - pos > VBQ_MAX_LINE) return;
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    char* words[VBQ_MAX_TOKENS];
    int count = tokens == Tokens::Escaped ? strCutting(&line[0], words, VBQ_MAX_TOKENS)
                                          : splitWhiteSpace(&line[0], words, VBQ_MAX_TOKENS);
    if (count < 2) continue;
    for (size_t i = 0; i < rowCount; i++) {
      if (strcasecmp(words[0], rows[i].key) != 0) continue;
      if (rows[i].apply(words, count)) return;
      break;
    }
  }
}

static bool isYes(const char* value) { return strcasecmp(value, "yes") == 0; }

// Copies value into a fixed text when it has at most size - 1 characters; longer values are ignored.
static void copyBounded(char* field, size_t size, const char* value) {
  size_t n = strlen(value);
  if (n < size) memcpy(field, value, n + 1);
}

// --- Stand-alone pass ----------------------------------------------------------------------------

static int standAloneFound = 0;

static bool applyStandAlone(char** words, int) {
  bStandAlone = isYes(words[1]) ? 1 : 0;
  standAloneFound = bStandAlone;
  return true;
}

int GetStandAlone() {
  static const KeyRow rows[] = {{"standalone", applyStandAlone}};
  standAloneFound = 0;
  runPass(rows, sizeof rows / sizeof rows[0], Tokens::Escaped);
  return standAloneFound;
}

// --- Machine pass --------------------------------------------------------------------------------

static bool applyPort(char** words, int) {
  STDPORT = static_cast<int32_t>(strtol(words[1], nullptr, 10));
  return false;
}

// Limits of 8192 MiB and more don't fit the word count and are held at the largest tape.
static bool applyMemoryMax(char** words, int) {
  long long words4 = strtoll(words[1], nullptr, 10) * 262144LL;
  MAX_TAPE_SIZE = static_cast<int32_t>(words4 > INT32_MAX ? INT32_MAX : words4 < 0 ? 0 : words4);
  return false;
}

static bool registerPartition(char** words, int count, int kind) {
  SPregistPart(words[1], count > 2 ? words[2] : "", kind);
  return false;
}
static bool applyCache(char** words, int count) { return registerPartition(words, count, 0); }
static bool applyDiskU(char** words, int count) { return registerPartition(words, count, 1); }
static bool applyDiskA(char** words, int count) { return registerPartition(words, count, 2); }

// A directory too long for the log file name to follow it is ignored.
static bool applyLogDir(char** words, int) {
  const char* value = words[1];
  std::string dir = value;
  if (value[0] == '.' && (value[1] == '/' || value[1] == '\\')) {
    dir = std::string(bStandAlone ? execpath : lappdatapath) + (value + 1);
  }
  if (dir.size() + 1 >= ZELM_PATH_SIZE) return false;
  memcpy(logfilespath, dir.c_str(), dir.size() + 1);
  memcpy(logfilespath2, dir.c_str(), dir.size());
  memcpy(logfilespath2 + dir.size(), "/", 2);
  MMechostr(16, "Log dir : %s\n", logfilespath);
  return false;
}

static bool applyPlugin(char** words, int) {
  std::string name = words[1];
  size_t first = 0;
  while (first < name.size() && isspace(static_cast<unsigned char>(name[first]))) first++;
  size_t last = name.size();
  while (last > first && isspace(static_cast<unsigned char>(name[last - 1]))) last--;
  if (last > first) SCregistStaticPlugin(name.substr(first, last - first).c_str());
  return false;
}

// The limits of peers, files and long plugin natives: each key sets one whole number; a value that
// is not one, or is negative, leaves the default.
struct LimitRow {
  const char* key;
  void (*set)(long long value);
};
static const LimitRow kLimitRows[] = {
    {"channelfirstframe", [](long long v) { netLimits.channelFirstFrameSeconds = static_cast<int>(v); }},
    {"channelpartialframe", [](long long v) { netLimits.channelPartialFrameSeconds = static_cast<int>(v); }},
    {"channelsperpeer", [](long long v) { netLimits.channelsPerPeer = static_cast<int>(v); }},
    {"sendqueuemax", [](long long v) { netLimits.sendQueueBytes = static_cast<size_t>(v); }},
    {"httpbodybudget", [](long long v) { netLimits.httpBodyBudgetBytes = v; }},
    {"httpheadertimeout", [](long long v) { netLimits.httpHeaderSeconds = static_cast<int>(v); }},
    {"httpperpeer", [](long long v) { netLimits.httpConnectionsPerPeer = static_cast<int>(v); }},
    {"httpclienttimeout", [](long long v) { netLimits.httpClientIdleSeconds = static_cast<int>(v); }},
    {"channelbudget", [](long long v) { netLimits.channelBudgetBytes = v; }},
    {"sqlitemaxbytes", [](long long v) { pluginLimits.sqliteMaxBytes = v; }},
    // No image at all would be no limit but a fault of the file: 0 keeps the default.
    {"imagemaxpixels", [](long long v) { imageMaxPixels = v > 0 ? v : IMAGE_MAX_PIXELS_DEFAULT; }},
};

static bool applyLimit(char** words, int) {
  char* end = nullptr;
  long long value = strtoll(words[1], &end, 10);
  if (end == words[1] || *end || value < 0 || value > INT32_MAX) return false;
  for (const LimitRow& row : kLimitRows)
    if (strcasecmp(words[0], row.key) == 0) row.set(value);
  if (int* limit = PLfindLimit(words[0])) *limit = static_cast<int>(value);
  return false;
}

int LoadVbqIni() {
  static const KeyRow rows[] = {
      {"port", applyPort},   {"memorymax", applyMemoryMax}, {"cache", applyCache}, {"disku", applyDiskU},
      {"diska", applyDiskA}, {"logsp", applyLogDir},        {"plugin", applyPlugin},
  };
  runPass(rows, sizeof rows / sizeof rows[0], Tokens::Escaped);
  std::vector<KeyRow> limits;
  for (const LimitRow& row : kLimitRows) limits.push_back({row.key, applyLimit});
  for (size_t i = 0; i < kPluginLimitRowCount; i++) limits.push_back({kPluginLimitRows[i].key, applyLimit});
  runPass(limits.data(), limits.size(), Tokens::Escaped);
  return 0;
}

// --- User pass -----------------------------------------------------------------------------------

static bool applyEcho(char** words, int) {
  MaskEcho = static_cast<uint32_t>(myhtoi(words[1]));
  return false;
}

static bool applyRuntimeChecks(char** words, int) {
  if (strcasecmp(words[1], "on") == 0) optionRuntimeChecks = 1;
  if (strcasecmp(words[1], "off") == 0) optionRuntimeChecks = 0;
  return false;
}

// The log directory under the temporary base is this user's alone and made with its parents; one
// placed elsewhere with "logsp" is made as its last component only.
static bool makeLogDir() {
  if (PTisUnderTempBase(logfilespath)) return PTmakePrivateDirs(logfilespath) != -2;
  mkdir(logfilespath, 0770);
  return true;
}

static void openLogFile() {
  MMechostr(16, "Make log dir : %s\n", logfilespath);
  bool usable = makeLogDir();
  flaglog = 1;
  std::string name = scriptname[0] ? SCGetName(scriptname) : "supvisor";
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) {
    char stamp[64];
    snprintf(stamp, sizeof stamp, "-%d-%02d-%02d_%02d-%02d-%02d.log", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    name += stamp;
  }
  // Formed from the directory each time, so that a second "yes" after a "no" or a failed open names
  // a file in the log directory again rather than behind the previous file name.
  std::string file = std::string(logfilespath) + "/" + name;
  if (file.size() >= sizeof logfilespath2) return;
  memcpy(logfilespath2, file.c_str(), file.size() + 1);
  if (usable) flog = zelm_fopen(logfilespath2, "w");
}

static bool applyLog(char** words, int) {
  if (flog) {
    if (strcasecmp(words[1], "no") == 0) {
      fclose(flog);
      flog = nullptr;
      flaglog = 0;
    }
  } else if (isYes(words[1])) {
    openLogFile();
  }
  return false;
}

static bool applyBackgroundTask(char** words, int) {
  if (isYes(words[1])) {
    MMechostr(2, "Use Background task mode.\n");
    ZelmBackgroundTask = 1;
  }
  return false;
}

static bool applyForcedIP(char** words, int) {
  copyBounded(forcedIP, sizeof forcedIP, words[1]);
  return false;
}

static bool applyHTTPproxy(char** words, int) {
  copyBounded(HTTPproxy, 64, words[1]);
  return false;
}

static bool applySocksUser(char** words, int) {
  SOCKSsetUsername(words[1]);
  return false;
}

static bool applySocksPassword(char** words, int) {
  SOCKSsetPassword(words[1]);
  return false;
}

static bool applyHardware3d(char** words, int) {
  copyBounded(hardware3d, sizeof hardware3d, words[1]);
  return false;
}

static bool applyDeveloperMode(char** words, int) {
  ZELM_DEVELOPER = isYes(words[1]) ? 1 : 0;
  return false;
}

int LoadVbqUserIni() {
  static const KeyRow rows[] = {
      {"echo", applyEcho},
      {"runtime-checks", applyRuntimeChecks},
      {"log", applyLog},
      {"backgroundTask", applyBackgroundTask},
      {"forcedIP", applyForcedIP},
      {"HTTPproxy", applyHTTPproxy},
      {"Socks5Uname", applySocksUser},
      {"Socks5Pword", applySocksPassword},
      {"3dhardware", applyHardware3d},
      {"developer_mode", applyDeveloperMode},
  };
  runPass(rows, sizeof rows / sizeof rows[0], Tokens::WhiteSpace);
  return 0;
}
