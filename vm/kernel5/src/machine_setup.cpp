// Machine set-up, the system packages, the boot and the death test (see machine_setup.h).
#include "machine_setup.h"

#include <cstdio>

#include "base/bignum_natives.h"
#include "base/zelm_package.h"
#include "channels.h"
#include "compiler/typecheck.h"
#include "debug_package.h"
#include "display_modes.h"
#include "environments.h"
#include "load_natives.h"
#include "log.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/http_client.h"
#include "net/http_server.h"
#include "net/telnet.h"
#include "net/upnp.h"
#include "objects.h"
#include "packages.h"
#include "partitions.h"
#include "plugin_loader.h"
#include "rights.h"
#include "service.h"
#include "settings.h"
#include "string_values.h"
#include "sys_host_natives.h"
#include "sys_log_natives.h"
#include "sys_partition_natives.h"
#include "sys_temp_natives.h"
#include "timers.h"
#include "vm/vm_errors.h"
#include "zelm_main.h"
#include "zelmsys_package.h"

Mmachine* mm = nullptr;
int32_t ZelmMemoryLength = ZELM_BOOT_TAPE_WORDS;
int ZelmSuper = 0;
unsigned char bAlreadyDead = 0;

namespace {

constexpr int OPENING_NIL_WORDS = 3;  // globals 9, 8, 7
constexpr int CLOSING_NIL_WORDS = 5;  // globals 4 to 0
constexpr int BOOT_SCRIPT_SIZE = 1024;

int registeredPackages = 0;

const char* const bootPackages[] = {
    "locked/lib/stdlib.pkg", "locked/lib/loc.pkg", "locked/lib/treeedit.pkg",
    "locked/lib/textedit.pkg", "locked/master.pkg",
};

using SysPackStep = int (*)(Mmachine* m);

// In registration order: the plugins find the network, timer, logger and big-number packages
// already there, and register before the system natives and the base package.
const SysPackStep sysPackSteps[] = {
    ZELMloadHTTP, ZELMloadHTTPserver, ZELMloadTimer, ZELMloadlogger,     ZELMloadBN,
    IniTELNET,    IniUPNP,            SCloadDLLs,    ZELMloadWinReg,     ZELMloadSYS,
    ZELMloadDebug, ZELMloadBase,      loadPackageDisplay, loadPackageDevice3D,
};

// Packages in the environment chain on top: cells {package, older environment}.
int countPackages(const Mmachine* m) {
  int n = 0;
  for (int32_t env = MMget(m, 0); ISREF(env); env = MMfetch(m, OTOP(env), ENV_NEXT)) n++;
  return n;
}

int pushNils(Mmachine* m, int n) {
  for (int i = 0; i < n; i++) {
    if (MMpush(m, NIL)) return -1;
  }
  return 0;
}

void endMachineFromNetwork(int code) { EndZelmMachine(code); }

void failBoot() {
  ZELMsetExitStatus(1);
  EndZelmMachine(0);
}

}  // namespace

void ZELMload() {
  if (SCKinit()) MMechostr(2, "ERROR : Could not start network feature\n");
  SCsetChannelLinks(&ZelmService::GetInstance()->GetSocketQueue(), endMachineFromNetwork);
  QuotaThreadingInit();
  MMechostr(8, "\n> Zelm configuration\n");
  ZelmMemoryLength = ZELM_BOOT_TAPE_WORDS;
  MMechostr(8, "Starting memory allocation : %d MB\n", 1);
  if (SCinit(&mzelm, ZelmMemoryLength)) {
    failBoot();
    return;
  }
  mm = &mzelm;
  TCsetIncludeLoader(SPloadInclude);
  if (loadZelmApp()) failBoot();
}

int SCinit(Mmachine* m, int32_t words) {
  MMechostr(0, "Log and console display mask : 0x%x\n", MaskEcho);
  MMechostr(8, "Virtual Machine initialization\n");
  int k = MMinimachine(m, words);
  if (k) return k;
  OBJinit();
  if (pushNils(m, OPENING_NIL_WORDS)) return -1;
  MMechostr(8, "Looking for Zelm Partitions\n");
  Cachepack = nullptr;
  SPinitpack();
  MMechostr(8, "Zelm Partitions scan complete\n");
  MMechostr(8, "\n> Loading Zelm system packages\n\n");
  m->noGC = 1;
  if ((k = SCinitsyspack(m))) return k;
  m->noGC = 0;
  MMechostr(8, "\n\nZelm system packages loaded = %d\n\n\n", registeredPackages);
  MMechostr(8, "------------------------------------\n\n");
  if (pushNils(m, CLOSING_NIL_WORDS)) return -1;
  m->globalsBase = m->pp;
  return DBGInit(m);
}

int SCinitsyspack(Mmachine* m) {
  if (MMpush(m, NIL)) return -1;
  for (SysPackStep step : sysPackSteps) {
    int k = step(m);
    if (k) return k;
  }
  registeredPackages = countPackages(m);
  // The chain of native packages stays reachable above the system table (global 5): _loadhard
  // finds packages by name in it, and the system table no longer holds them as packages.
  if (MMpush(m, MMget(m, 0))) return -1;
  int k = createInitialEnvironment(m);
  if (k) return k;
  int32_t table = MMget(m, 0);
  MMset(m, 0, MMget(m, 1));
  MMset(m, 1, table);
  return 0;
}

int SCbootScript(char* buffer, size_t size, int port) {
  size_t n = 0;
  for (const char* package : bootPackages) {
    int w = snprintf(buffer + n, size - n, "_load \"%s\"\n", package);
    if (w < 0 || static_cast<size_t>(w) >= size - n) return -1;
    n += static_cast<size_t>(w);
  }
  int w = snprintf(buffer + n, size - n, "main %x\n", port);
  if (w < 0 || static_cast<size_t>(w) >= size - n) return -1;
  return static_cast<int>(n) + w;
}

int loadZelmApp() {
  MMechostr(8, "\n> Zelm mainzelm >> %s : %s\n", scriptname, "");
  ZelmSuper = 1;
  char script[BOOT_SCRIPT_SIZE];
  if (SCbootScript(script, sizeof script, STDPORT) < 0) return -1;
  // A failed open leaves its code, which makes the machine dead; a boot script that closed the
  // machine keeps the closed machine's code. A boot stopped because the program was asked to end
  // (a signal during a loop or a deep recursion of main) did not fail: the status stays 0.
  int k = SCcreateappli(&mzelm, nullptr, script);
  if (k) {
    mzelm.error = k;
    if (k != MERR_CLOSEDMACHINE || !ZelmQuit) ZELMsetExitStatus(1);
  }
  tstzelmdead(ZELM_BOOT_DEATH_CODE);
  mzelm.noGC = 0;
  if (!(ZelmRights & M_RIGHT)) {
    if (SCcacheActivate(&mzelm) == 0) MMpull(&mzelm);
    snprintf(cookies, sizeof cookies, "%s", "__");
  }
  return 0;
}

int SCcreateappli(Mmachine* m, const char* name, const char* script) {
  int32_t pp = MMgetPP(m);
  int k = name ? Mpushstrbloc(m, name) : MMpush(m, NIL);
  if (!k) k = Mpushstrbloc(m, script);
  if (!k) k = MMpush(m, MMgetglobal(m, GLOBAL_SYSTEM_ENV));
  if (k) {
    MMsetPP(m, pp);
    return -1;
  }
  k = SCopenchannel3(m);
  if (!k) MMpull(m);
  MMsetPP(m, pp);
  return k;
}

int SCisdead(Mmachine* m) {
  if (m->error) return m->error;
  // Not built, or its tape already released: nothing to judge.
  if (!m->tape || !m->globalsBase) return 0;
  if (MMgetglobal(m, GLOBAL_SERVERS) != NIL) return 0;
  return MMgetglobal(m, GLOBAL_CHANNELS) == NIL ? 1 : 0;
}

int tstzelmdead(int code) {
  if (!bZelmFirstStart || bAlreadyDead || !SCisdead(&mzelm)) return 0;
  bAlreadyDead = 1;
  MMechostr(2, "Dead Zelm Machine %d (%d)\n", 1, code);
  EndZelmMachine(0);
  return 0;
}

// FileTemp values are objects of their own type, which must exist before a script can open one.
int ZELMloadSYS(Mmachine* m) {
  SCregisterFileTemp();
  return PKhardpak2(m, "zelmsys.pkg", zelmsysRowCount(), zelmsysRows());
}

int DBGInit(Mmachine*) { return 0; }
