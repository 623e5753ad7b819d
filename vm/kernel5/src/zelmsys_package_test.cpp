// Tests of "zelmsys.pkg": every row registers, and the groups stand in the package's order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine_setup.h"
#include "testsupport/machine_fixture.h"
#include "zelmsys_package.h"

namespace {

// The package's rows, in their order.
const char* const ROWS[] = {
    "I", "S", "F", "P", "W", "Srv", "Chn", "Comm", "Env", "_on", "_onX", "_setX", "_waitingfifo",
    "_sizewaitingfifo", "_setsizefifo", "_reduceCapacity", "_script", "_scriptc", "_scriptc2",
    "_openchannel", "_setserver", "_setUDP", "_newmachine", "_newmachineS", "_newmachineP",
    "_channel", "_closemachine", "_envchannel", "_setenv", "_closeserver", "_closechannel",
    "_killchannel", "_channeltime", "_servertime", "_channelname", "_channelIP", "_channelport",
    "_gethostbyname", "_getnamebyIP", "_hostname", "_hostIP", "_removepkg", "_chgchn", "_sendUDP",
    "_setchannel", "_envfirstname", "_sendUDPchn", "_hostIPall", "_setLocalIPnumber", "_envList",
    "_envHasFun", "_envPkgIsLoaded", "_envListInPkg", "_masterchannel", "_defineproxy",
    "_autodetectproxy", "_definesocks", "_definesocksVersion", "_definesocksAuthentication",
    "FileTemp", "SEEK_SET", "SEEK_CUR", "SEEK_END", "_FILEOpenTemp", "_FILECloseTemp",
    "_FILEReadTemp", "_FILESizeTemp", "_FILETellTemp", "_FILESeekTemp", "_FILEWriteTemp",
    "_FILESignTemp", "_copyFile", "_refine", "_refine_nth", "_cacheActivate", "_isCacheActivated",
    "_cacheClear", "_movecache", "_addPartition", "_removeLastPartition", "_setActivePartition",
    "_signenv", "_signmachine", "_fileSign", "_filemd5", "_checkpack", "_storepack", "_storepack2",
    "_getpack", "_deletepack", "_getlongname", "_getmodifypack", "_createpack", "_appendpack",
    "_WtoP", "_PtoS", "_setCookies", "_fileSize", "_getmodifdate", "_load", "_loadS", "_loadhard",
    "_testpak", "_testpakS", "_test_exist", "_listoffiles", "_listoffiles2", "_listofsubdir",
    "_listofsubdir2", "_username", "_computername", "_backupFile", "_getress", "_setress",
    "_loadressini", "_saveressini", "_loadvbqini", "_savevbqini", "_setuser", "_fooS", "_fooId",
    "_fooI", "_fooSList", "_fooIList", "_fooF", "_fooFList", "_fooFn", "_fooIdList", "_fooITab",
    "_fooIdTab", "_fooFTab", "_fooSTab", "_starterScript", "execch", "switch", "switchstr",
    "switchstri", "sprintf", "printf", "_logClear", "_setLogMask", "_logList", "_logRead",
    "_errGetLast", "_errGetLastEx", "_errReset", "_OBJfather", "_OBJinfos", "_OBJgetCB",
    "_OBJgetFromSys", "_OBJcmp", "_OBJsetCB", "_OBJsetCBfromOld", "_OBJsetCBfromOldAll",
    "base64_encode", "base64_decode", "C_Rights", "S_Rights", "D_Rights", "M_Rights", "R_Rights",
    "W_Rights", "K_Rights", "_getrights", "_setrights", "ZELM_PLATFORM_WINDOWS",
    "ZELM_PLATFORM_LINUX", "ZELM_PLATFORM_ANDROID", "ZELM_PLATFORM_APPLE", "ZELM_PLATFORM_IOS",
    "_platform", "_sizememory", "_freememory", "_trimmemory", "_tickcount", "_getcpuusage",
    "_getZelmProcesses", "_setsocklife", "_showconsole", "_hideconsole", "_shareaction",
    "_getDeviceScreenDensity", "_openbrowserhttp", "_openbrowserhttpP", "_openbrowserhttpFile",
    "_version", "_versionname", "_versiondate", "_isFirstZelm", "_screendepth", "_isStartMode",
    "_isPrimary", "_releaseBuild", "_getWebSite", "memoryInfos", "powerInfos", "memoryMinMax",
    "osInfos", "getUserName", "getUserRealName", "getZelmPath", "sleep", "_startExe",
    "_refreshExe", "_getExe", "_addExe", "_delExe", "_mix8", "_mix16"};

TEST(ZelmsysPackageTest, RowsStandInThePackageOrder) {
  ASSERT_EQ(zelmsysRowCount(), static_cast<int>(sizeof ROWS / sizeof ROWS[0]));
  for (int i = 0; i < zelmsysRowCount(); i++) EXPECT_STREQ(zelmsysRows()[i].name, ROWS[i]) << "row " << i;
}

TEST(ZelmsysPackageTest, EveryRowRegistersWithoutADuplicateName) {
  Mmachine m{};
  ASSERT_EQ(MMinimachine(&m, 0x10000), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  LogCapture log(0);
  EXPECT_EQ(ZELMloadSYS(&m), 0);
  EXPECT_TRUE(log.messages().empty()) << log.text();
  MMfreemachine(&m);
}

}  // namespace
