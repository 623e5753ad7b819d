// The rows of the system natives written here: their order in the system package, and that every
// table, logger.pkg and zelm_winreg.pkg register with type texts that read.
#include <string>
#include <vector>

#include "log.h"
#include "packages.h"
#include "sys_file_natives.h"
#include "sys_host_natives.h"
#include "sys_language_natives.h"
#include "sys_log_natives.h"
#include "sys_objects_natives.h"
#include "sys_printf.h"
#include "sys_registry_natives.h"
#include "sys_user_settings.h"
#include "testsupport/machine_fixture.h"

namespace {

struct Table {
  const NativeDefinition* rows;
  int count;
};

// The groups in the order they stand in the system package.
const Table kGroups[] = {
    {SCfileNatives, SC_FILE_NATIVE_COUNT},           {SCsettingsNatives, SC_SETTINGS_NATIVE_COUNT},
    {SClanguageNatives, SC_LANGUAGE_NATIVE_COUNT},   {SCprintfNatives, SC_PRINTF_NATIVE_COUNT},
    {SClogNatives, SC_LOG_NATIVE_COUNT},             {SCobjectNatives, SC_OBJECT_NATIVE_COUNT},
    {SCplatformNatives, SC_PLATFORM_NATIVE_COUNT},   {SChostNatives, SC_HOST_NATIVE_COUNT},
    {SCregistryNatives, SC_REGISTRY_NATIVE_COUNT},
};

// The system package's names for these groups, in its order; _tickcount stands between the
// platform rows and the host rows and is registered with the package loading natives.
const char* const kExpected[] = {
    "_username", "_computername", "_backupFile",
    "_getress", "_setress", "_loadressini", "_saveressini", "_loadvbqini", "_savevbqini", "_setuser",
    "_fooS", "_fooId", "_fooI", "_fooSList", "_fooIList", "_fooF", "_fooFList", "_fooFn", "_fooIdList", "_fooITab",
    "_fooIdTab", "_fooFTab", "_fooSTab", "_starterScript", "execch", "switch", "switchstr", "switchstri",
    "sprintf", "printf",
    "_logClear", "_setLogMask", "_logList", "_logRead", "_errGetLast", "_errGetLastEx", "_errReset",
    "_OBJfather", "_OBJinfos", "_OBJgetCB", "_OBJgetFromSys", "_OBJcmp", "_OBJsetCB", "_OBJsetCBfromOld",
    "_OBJsetCBfromOldAll",
    "ZELM_PLATFORM_WINDOWS", "ZELM_PLATFORM_LINUX", "ZELM_PLATFORM_ANDROID", "ZELM_PLATFORM_APPLE",
    "ZELM_PLATFORM_IOS", "_platform", "_sizememory", "_freememory", "_trimmemory",
    "_getcpuusage", "_getZelmProcesses", "_setsocklife", "_showconsole", "_hideconsole", "_shareaction",
    "_getDeviceScreenDensity", "_openbrowserhttp", "_openbrowserhttpP", "_openbrowserhttpFile", "_version",
    "_versionname", "_versiondate", "_isFirstZelm", "_screendepth", "_isStartMode", "_isPrimary", "_releaseBuild",
    "_getWebSite", "memoryInfos", "powerInfos", "memoryMinMax", "osInfos", "getUserName", "getUserRealName",
    "getZelmPath", "sleep",
    "_startExe", "_refreshExe", "_getExe", "_addExe", "_delExe", "_mix8", "_mix16",
};

// The types that the rows' type texts name, as the system package declares them before its rows.
const NativeDefinition kTypes[] = {
    {"I", NATIVE_TYPE, nullptr, 0}, {"S", NATIVE_TYPE, nullptr, 0},   {"F", NATIVE_TYPE, nullptr, 0},
    {"P", NATIVE_TYPE, nullptr, 0}, {"W", NATIVE_TYPE, nullptr, 0},   {"Chn", NATIVE_TYPE, nullptr, 0},
};

// Arity of a function type text: the number of top-level items between "fun [" and its "]";
// "tab" and "fun" items take the items that complete them.
int arityOf(const std::string& type) {
  if (type.rfind("fun [", 0) != 0) return -1;
  std::vector<std::string> words;
  int depth = 0;
  std::string word;
  for (size_t i = 5; i < type.size(); i++) {
    char c = type[i];
    if (depth == 0 && (c == ' ' || c == ']')) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == ']') break;
      continue;
    }
    if (c == '[') depth++;
    if (c == ']') depth--;
    word += c;
  }
  int items = 0;
  int owed = 0;  // items still needed to complete the current one
  for (const std::string& w : words) {
    if (owed > 0) {
      owed--;
    } else {
      items++;
    }
    if (w == "tab") owed += 1;
    if (w == "fun") owed += 2;
  }
  return items;
}

TEST(SysTables, RowsStandInTheSystemPackageOrderWithMatchingArities) {
  std::vector<std::string> names;
  for (const Table& t : kGroups) {
    for (int i = 0; i < t.count; i++) {
      const NativeDefinition& row = t.rows[i];
      ASSERT_NE(row.name, nullptr);
      names.push_back(row.name);
      if (row.kind >= 0) {
        ASSERT_NE(row.type, nullptr) << row.name;
        EXPECT_EQ(row.kind, arityOf(row.type)) << row.name;
        EXPECT_NE(row.value, 0) << row.name;
      }
    }
  }
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kExpected), std::end(kExpected)));
}

class SysTablesRegistration : public MachineTest {};

TEST_F(SysTablesRegistration, EveryTableRegisters) {
  LogCapture log;
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(PKhardpak2(&m, "types", 6, kTypes), 0);
  for (const Table& t : kGroups) EXPECT_EQ(PKhardpak2(&m, "zelmsys part", t.count, t.rows), 0) << t.rows[0].name;
  EXPECT_EQ(ZELMloadlogger(&m), 0);
  EXPECT_EQ(ZELMloadWinReg(&m), 0);
}

}  // namespace
