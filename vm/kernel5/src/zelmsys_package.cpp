// The row groups of "zelmsys.pkg" in table order, and their joining (see zelmsys_package.h).
#include "zelmsys_package.h"

#include <vector>

#include "base/base64.h"
#include "channels.h"
#include "load_natives.h"
#include "machine.h"
#include "rights.h"
#include "sys_channel_natives.h"
#include "sys_dir_natives.h"
#include "sys_file_natives.h"
#include "sys_host_natives.h"
#include "sys_language_natives.h"
#include "sys_log_natives.h"
#include "sys_objects_natives.h"
#include "sys_pack_natives.h"
#include "sys_partition_natives.h"
#include "sys_printf.h"
#include "sys_proxy_natives.h"
#include "sys_registry_natives.h"
#include "sys_temp_natives.h"
#include "sys_user_settings.h"

namespace {

const NativeDefinition typeRows[] = {
    {"I", NATIVE_TYPE, nullptr, 0},   {"S", NATIVE_TYPE, nullptr, 0},   {"F", NATIVE_TYPE, nullptr, 0},
    {"P", NATIVE_TYPE, nullptr, 0},   {"W", NATIVE_TYPE, nullptr, 0},   {"Srv", NATIVE_TYPE, nullptr, 0},
    {"Chn", NATIVE_TYPE, nullptr, 0}, {"Comm", NATIVE_TYPE, nullptr, 0}, {"Env", 0, nullptr, 0},
};

const NativeDefinition masterChannelRows[] = {
    {"_masterchannel", NATIVE_CONSTANT, "Chn", NIL},
};

const NativeDefinition base64Rows[] = {
    {"base64_encode", 1, "fun [S] S", NATIVE_FUNCTION(SCbase64_encode)},
    {"base64_decode", 1, "fun [S] S", NATIVE_FUNCTION(SCbase64_decode)},
};

struct RowGroup {
  const NativeDefinition* rows;
  int count;
};

template <int N>
constexpr RowGroup group(const NativeDefinition (&rows)[N]) {
  return {rows, N};
}

// The order of the package's table; each area's rows stand where that area's natives belong.
const RowGroup groups[] = {
    group(typeRows),
    {SCchannelNatives, SC_CHANNEL_NATIVE_COUNT},
    {SCchannelHostNatives, SC_CHANNEL_HOST_NATIVE_COUNT},
    group(masterChannelRows),
    {SCproxyNatives, SC_PROXY_NATIVE_COUNT},
    {SCtempNatives, SC_TEMP_NATIVE_COUNT},
    {SCpartitionNatives, SC_PARTITION_NATIVE_COUNT},
    {SCpackNatives, SC_PACK_NATIVE_COUNT},
    {LoadNativeRows, LOAD_NATIVE_ROWS},
    {SCdirNatives, SC_DIR_NATIVE_COUNT},
    {SCfileNatives, SC_FILE_NATIVE_COUNT},
    {SCsettingsNatives, SC_SETTINGS_NATIVE_COUNT},
    {SClanguageNatives, SC_LANGUAGE_NATIVE_COUNT},
    {SCprintfNatives, SC_PRINTF_NATIVE_COUNT},
    {SClogNatives, SC_LOG_NATIVE_COUNT},
    {SCobjectNatives, SC_OBJECT_NATIVE_COUNT},
    group(base64Rows),
    {RightsRows, RIGHTS_ROWS},
    {SCplatformNatives, SC_PLATFORM_NATIVE_COUNT},
    {TickCountRows, TICK_COUNT_ROWS},
    {SChostNatives, SC_HOST_NATIVE_COUNT},
    {SCregistryNatives, SC_REGISTRY_NATIVE_COUNT},
};

const std::vector<NativeDefinition>& joined() {
  static const std::vector<NativeDefinition> rows = [] {
    std::vector<NativeDefinition> all;
    for (const RowGroup& g : groups) all.insert(all.end(), g.rows, g.rows + g.count);
    return all;
  }();
  return rows;
}

}  // namespace

const NativeDefinition* zelmsysRows() { return joined().data(); }

int zelmsysRowCount() { return static_cast<int>(joined().size()); }
