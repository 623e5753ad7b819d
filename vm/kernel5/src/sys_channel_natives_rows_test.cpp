// The system package rows of the channel, proxy, temporary-file, partition, pack and listing
// natives: each table registers whole behind the package's basic types, every type text reads, and
// every function row names a native whose arity its type shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "environments.h"
#include "log.h"
#include "packages.h"
#include "sys_channel_natives.h"
#include "sys_dir_natives.h"
#include "sys_pack_natives.h"
#include "sys_partition_natives.h"
#include "sys_proxy_natives.h"
#include "sys_temp_natives.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"

namespace {

const NativeDefinition kBasicTypes[] = {
    {"I", NATIVE_TYPE, nullptr, 0},   {"S", NATIVE_TYPE, nullptr, 0},   {"F", NATIVE_TYPE, nullptr, 0},
    {"P", NATIVE_TYPE, nullptr, 0},   {"W", NATIVE_TYPE, nullptr, 0},   {"Srv", NATIVE_TYPE, nullptr, 0},
    {"Chn", NATIVE_TYPE, nullptr, 0}, {"Comm", NATIVE_TYPE, nullptr, 0}, {"Env", NATIVE_TYPE, nullptr, 0},
};

struct Table {
  const char* name;
  const NativeDefinition* rows;
  int count;
};
const Table kTables[] = {
    {"channels", SCchannelHostNatives, SC_CHANNEL_HOST_NATIVE_COUNT},
    {"proxies", SCproxyNatives, SC_PROXY_NATIVE_COUNT},
    {"temporary files", SCtempNatives, SC_TEMP_NATIVE_COUNT},
    {"partitions", SCpartitionNatives, SC_PARTITION_NATIVE_COUNT},
    {"packs", SCpackNatives, SC_PACK_NATIVE_COUNT},
    {"listings", SCdirNatives, SC_DIR_NATIVE_COUNT},
};

// The number of bracketed argument types of a function type text "fun [...] ...".
int argumentCount(const std::string& type) {
  size_t open = type.find('[');
  int depth = 0, count = 0;
  bool inWord = false;
  for (size_t i = open + 1; i < type.size(); i++) {
    char c = type[i];
    if (c == ']' && depth == 0) return count + (inWord ? 1 : 0);
    if (c == '[') {
      if (depth == 0) count++;
      depth++;
    } else if (c == ']') {
      depth--;
    } else if (depth == 0 && c != ' ' && !inWord) {
      inWord = true;
    } else if (depth == 0 && c == ' ' && inWord) {
      inWord = false;
      count++;
    }
  }
  return -1;
}

class SystemRows : public MachineTest {};

TEST_F(SystemRows, EveryTableRegistersWholeBehindTheBasicTypes) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(PKhardpak2(&m, "types", sizeof kBasicTypes / sizeof kBasicTypes[0], kBasicTypes), 0);
  for (const Table& t : kTables) {
    LogCapture log(0);
    EXPECT_EQ(PKhardpak2(&m, t.name, t.count, t.rows), 0) << t.name;
    EXPECT_EQ(log.text(), "") << t.name;
    for (int i = 0; i < t.count; i++) {
      const NativeDefinition& row = t.rows[i];
      EXPECT_GE(Msearchinpak(&m, MMget(&m, 0), row.name), 0) << row.name;
      if (row.kind < 0) continue;
      EXPECT_NE(row.value, 0) << row.name;
      EXPECT_EQ(argumentCount(row.type), row.kind) << row.name << " " << row.type;
    }
  }
}

}  // namespace
