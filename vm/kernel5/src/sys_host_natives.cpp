// Process, platform and host information natives, and "zelm_winreg.pkg". Facilities this platform
// lacks answer fixed values, so that scripts written for other platforms load and run.
#include "sys_host_natives.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "channels.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "net/sck.h"
#include "packages.h"
#include "paths.h"
#include "string_values.h"
#include "sys_values.h"
#include "zelm_main.h"

#ifndef ZELM_WEB_SITE
// Three tables bind script names to small natives that push one value, or replace their arguments
// by one, and return a nonzero code when a push fails. Some ask the system (uname, the account
// database, nanosleep), some read the machine or global state, and the rest give a fixed number or
// NIL. Results made of several values are pushed one by one, then gathered by SCpushTuple. The
// winreg table is registered apart from the others, by ZELMloadWinReg.
#define ZELM_WEB_SITE ""
#endif

// Constant rows carry an encoded value where the other rows carry a function. Scripts compare the
// answer of _platform with them.
const NativeDefinition SCplatformNatives[SC_PLATFORM_NATIVE_COUNT] = {
    {"ZELM_PLATFORM_WINDOWS", NATIVE_CONSTANT, "I", ITOO(1)},
    {"ZELM_PLATFORM_LINUX", NATIVE_CONSTANT, "I", ITOO(2)},
    {"ZELM_PLATFORM_ANDROID", NATIVE_CONSTANT, "I", ITOO(3)},
    {"ZELM_PLATFORM_APPLE", NATIVE_CONSTANT, "I", ITOO(4)},
    {"ZELM_PLATFORM_IOS", NATIVE_CONSTANT, "I", ITOO(5)},
    {"_platform", 0, "fun [] I", NATIVE_FUNCTION(SCplatform)},
    {"_sizememory", 0, "fun [] I", NATIVE_FUNCTION(SCsizememory)},
    {"_freememory", 0, "fun [] I", NATIVE_FUNCTION(SCfreememory)},
    {"_trimmemory", 0, "fun [] I", NATIVE_FUNCTION(SCtrimmemory)},
};

// The argument count of a row must agree with what its function leaves on the stack: one that
// takes n words has to end with a single one. _openbrowserhttpP and _openbrowserhttpFile share one
// function.
const NativeDefinition SChostNatives[SC_HOST_NATIVE_COUNT] = {
    {"_getcpuusage", 0, "fun [] I", NATIVE_FUNCTION(SCgetcpuusage)},
    {"_getZelmProcesses", 0, "fun [] I", NATIVE_FUNCTION(SCgetZelmProcesses)},
    {"_setsocklife", 1, "fun [Chn] Chn", NATIVE_FUNCTION(SCsetsocklife)},
    {"_showconsole", 0, "fun [] I", NATIVE_FUNCTION(SCshowconsole)},
    {"_hideconsole", 0, "fun [] I", NATIVE_FUNCTION(SChideconsole)},
    {"_shareaction", 4, "fun [S [[S S] r1] P S] I", NATIVE_FUNCTION(SCshareaction)},
    {"_getDeviceScreenDensity", 0, "fun [] F", NATIVE_FUNCTION(SCgetDeviceScreenDensity)},
    {"_openbrowserhttp", 1, "fun [S] S", NATIVE_FUNCTION(SCopenbrowserhttp)},
    {"_openbrowserhttpP", 1, "fun [P] P", NATIVE_FUNCTION(SCopenbrowserhttpP)},
    {"_openbrowserhttpFile", 1, "fun [P] P", NATIVE_FUNCTION(SCopenbrowserhttpP)},
    {"_version", 0, "fun [] I", NATIVE_FUNCTION(SCversion)},
    {"_versionname", 0, "fun [] S", NATIVE_FUNCTION(SCversionname)},
    {"_versiondate", 0, "fun [] I", NATIVE_FUNCTION(SCversiondate)},
    {"_isFirstZelm", 0, "fun [] I", NATIVE_FUNCTION(SCisFirstZelm)},
    {"_screendepth", 0, "fun [] I", NATIVE_FUNCTION(SCscreendepth)},
    {"_isStartMode", 0, "fun [] I", NATIVE_FUNCTION(SCisStartMode)},
    {"_isPrimary", 0, "fun [] I", NATIVE_FUNCTION(SCisPrimary)},
    {"_releaseBuild", 0, "fun [] [S S]", NATIVE_FUNCTION(SCreleaseBuild)},
    {"_getWebSite", 0, "fun [] S", NATIVE_FUNCTION(SCgetWebSite)},
    {"memoryInfos", 0, "fun [] [I I I I I I I I]", NATIVE_FUNCTION(SCmemoryInfos)},
    {"powerInfos", 0, "fun [] [I I I I I]", NATIVE_FUNCTION(SCpowerInfos)},
    {"memoryMinMax", 0, "fun [] [I I]", NATIVE_FUNCTION(SCmemoryMinMax)},
    {"osInfos", 0, "fun [] [S S S S]", NATIVE_FUNCTION(SCosInfos)},
    {"getUserName", 0, "fun [] S", NATIVE_FUNCTION(SCgetUserName)},
    {"getUserRealName", 0, "fun [] S", NATIVE_FUNCTION(SCgetUserRealName)},
    {"getZelmPath", 0, "fun [] S", NATIVE_FUNCTION(SCgetZelmPath)},
    {"sleep", 1, "fun [I] I", NATIVE_FUNCTION(SCsleep)},
};

const NativeDefinition WinRegNatives[WINREG_NATIVE_COUNT] = {
    {"_winreg_createkey", 1, "fun [S] I", NATIVE_FUNCTION(SCwinregCreateKey)},
    {"_winreg_deletekey", 1, "fun [S] I", NATIVE_FUNCTION(SCwinregDeleteKey)},
    {"_winreg_setvalue", 4, "fun [S S I S] I", NATIVE_FUNCTION(SCwinregSetValue)},
    {"_winreg_getvalue", 2, "fun [S S] [I S]", NATIVE_FUNCTION(SCwinregGetValue)},
    {"_winreg_delvalue", 2, "fun [S S] I", NATIVE_FUNCTION(SCwinregDelValue)},
};

namespace {

// Must stay equal to the ZELM_PLATFORM_LINUX row above, or scripts would take the wrong branch.
constexpr int32_t PLATFORM_LINUX = 2;
constexpr size_t COMPILER_TEXT_LIMIT = 62;
constexpr size_t COMPILER_VERSION_LIMIT = 30;

// For plain integers only; NIL and floats go to MMpush directly, since ITOO would encode them as
// numbers.
int pushInt(Mmachine* m, int32_t n) { return MMpush(m, ITOO(n)); }

// Replaces the n arguments on top by one result word.
int answer(Mmachine* m, int32_t args, int32_t result) {
  // The stack grows downwards, so adding to pp drops words. With 4 arguments pp rises by 3 and the
  // deepest one is overwritten by the result; with 1 it does not move.
  m->pp += args - 1;
  MMset(m, 0, result);
  return 0;
}

struct CompilerVersion {
  const char* name;
  int major, minor, patch;
};
// Clang defines __GNUC__ too, so it has to be tested first.
constexpr CompilerVersion BUILT_BY =
#if defined(__clang__)
    {"Clang", __clang_major__, __clang_minor__, __clang_patchlevel__};
#elif defined(__GNUC__)
    {"GCC", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__};
#else
    {"C++ compiler", 0, 0, 0};
#endif

}  // namespace

int SCplatform(Mmachine* m) { return pushInt(m, PLATFORM_LINUX); }

int SCsizememory(Mmachine* m) { return pushInt(m, m->tapeSize); }

int SCfreememory(Mmachine* m) {
  // Collecting first keeps dead blocks from being counted as used; a failed collection is passed
  // on and nothing is pushed.
  int k = MMgc(m);
  if (k) return k;
  // The heap grows up to heapTop and the stack down from the end of the tape, with pp as a
  // negative offset. A tape of 1000 with pp at -100 and heapTop at 300 leaves 600. This is
  // computed before the result itself is pushed.
  return pushInt(m, m->tapeSize + m->pp - m->heapTop);
}

int SCtrimmemory(Mmachine* m) { return MMpush(m, NIL); }

int SCgetcpuusage(Mmachine* m) { return pushInt(m, 0); }

// Answers the id of the current process, not a count.
int SCgetZelmProcesses(Mmachine* m) { return pushInt(m, static_cast<int32_t>(getpid())); }

int SCsetsocklife(Mmachine* m) {
  int32_t channel = MMget(m, 0);
  // The first usable socket wins: once socklife is nonzero, later calls change nothing. The
  // channel stays on the stack as the result.
  if (socklife == 0 && channel != NIL) {
    int id = SCgetsocket(m, channel);
    // 0 marks socklife as unset and -1 is no socket, so neither may be stored.
    if (id != -1 && id != 0) socklife = id;
  }
  return 0;
}

int SCshowconsole(Mmachine* m) {
  ZelmShowConsole();
  return pushInt(m, 0);
}

int SChideconsole(Mmachine* m) {
  ZelmHideConsole();
  return pushInt(m, 0);
}

int SCshareaction(Mmachine* m) {
  // The first argument lies deepest: slot 3 is the type, 2 the list of pairs and 1 the file. The
  // last string, in slot 0, is not looked at.
  bool noType = MMget(m, 3) == NIL;
  bool nothingToShare = MMget(m, 2) == NIL && MMget(m, 1) == NIL;
  if (noType || nothingToShare) {
    MMechostr(16, "Share type or params are NIL\n");
    return answer(m, 4, NIL);
  }
  // Nothing is shared here; 0 only says that the arguments were acceptable.
  return answer(m, 4, ITOO(0));
}

int SCgetDeviceScreenDensity(Mmachine* m) { return MMpush(m, FTOO(1.0f)); }

int SCopenbrowserhttp(Mmachine* m) {
  std::string url;
  // The argument is left in place and so becomes the result, whether or not the address could be
  // read. &url[0] passes a writable buffer.
  if (SCreadString(m, MMget(m, 0), url)) StartHTTP(&url[0], 0);
  return 0;
}

int SCopenbrowserhttpP(Mmachine* m) {
  std::string path;
  if (!SCreadString(m, MMget(m, 0), path)) return 0;
  // A path that cannot be read is ignored silently, and the script gets its argument back all the
  // same.
  if (access(path.c_str(), R_OK) == 0) StartHTTP(&path[0], 0);
  return 0;
}

int SCversion(Mmachine* m) { return pushInt(m, ZELM_VERSION); }

// The pointer size is fixed when compiling, so the text tells the build, not the machine it runs
// on.
int SCversionname(Mmachine* m) { return Mpushstrbloc(m, sizeof(void*) == 8 ? "7.0.0 (64Bits)" : "7.0.0 (32Bits)"); }

// The constant is already a machine word, so it is pushed without ITOO.
int SCversiondate(Mmachine* m) { return MMpush(m, static_cast<int32_t>(ZELM_VERSION_DATE_WORD)); }

int SCisFirstZelm(Mmachine* m) { return pushInt(m, 0); }

int SCscreendepth(Mmachine* m) { return pushInt(m, 0); }

int SCisStartMode(Mmachine* m) { return pushInt(m, 0); }

int SCisPrimary(Mmachine* m) { return pushInt(m, ZelmSuper); }

int SCreleaseBuild(Mmachine* m) {
  MMechostr(16, "ZELMcompilerBuilt entering\n");
  char version[64];
  // Three ints of at most 11 characters and two dots make 35, which fits in the 64 bytes.
  snprintf(version, sizeof version, "%d.%d.%d", BUILT_BY.major, BUILT_BY.minor, BUILT_BY.patch);
  std::string named = std::string(BUILT_BY.name) + " " + version;
  std::string plain = version;
  // Both texts are cut to their own limit; a version such as 13.2.0 gives "GCC 13.2.0" and
  // "13.2.0", far below either.
  if (named.size() > COMPILER_TEXT_LIMIT) named.resize(COMPILER_TEXT_LIMIT);
  if (plain.size() > COMPILER_VERSION_LIMIT) plain.resize(COMPILER_VERSION_LIMIT);
  // The order of the pushes is the order of the tuple: named text first, bare version second.
  if (Mpushstrbloc(m, named.c_str()) || Mpushstrbloc(m, plain.c_str())) return -1;
  return SCpushTuple(m, 2);
}

int SCgetWebSite(Mmachine* m) { return Mpushstrbloc(m, ZELM_WEB_SITE); }

int SCmemoryInfos(Mmachine* m) {
  // Scripts get NIL in place of the whole tuple, not a tuple of empty fields.
  MMechostr(16, "ZELMmemoryInfos is not set to this operating system\n");
  return MMpush(m, NIL);
}

int SCpowerInfos(Mmachine* m) { return MMpush(m, NIL); }

int SCmemoryMinMax(Mmachine* m) {
  MMechostr(16, "ZELMmemoryMinMax is not set to this operating system\n");
  return MMpush(m, NIL);
}

int SCosInfos(Mmachine* m) {
  MMechostr(16, "ZELMosInfos entering\n");
  struct utsname names;
  if (uname(&names) != 0) {
    // Saved at once, because later calls may change errno before it is printed.
    int error = errno;
    MMechostr(16, "ZELMosInfos error : %d  %s\n", error, strerror(error));
    return MMpush(m, NIL);
  }
  // The pushes follow the order of the tuple's fields, and the first that fails ends the chain.
  if (Mpushstrbloc(m, names.sysname) || Mpushstrbloc(m, names.release) || Mpushstrbloc(m, names.version) ||
      Mpushstrbloc(m, names.machine)) {
    return -1;
  }
  return SCpushTuple(m, 4);
}

int SCgetUserName(Mmachine* m) {
  MMechostr(16, "ZELMgetUserName entering\n");
  // Comes from the environment, unlike SCusername, which looks up the user id, so the two may
  // differ; NIL when USER is not set.
  const char* user = getenv("USER");
  return user ? Mpushstrbloc(m, user) : MMpush(m, NIL);
}

int SCgetUserRealName(Mmachine* m) {
  MMechostr(16, "ZELMgetUserRealName entering\n");
  const char* user = getenv("USER");
  if (!user) return MMpush(m, NIL);
  std::string name = user;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  int error = getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
  // The answer is the login name of the entry, not the full name kept beside it.
  if (found) return Mpushstrbloc(m, found->pw_name);
  // An unknown user gives no error code, only a null entry; ENOENT gives the log a meaningful
  // text.
  if (error == 0) error = ENOENT;
  MMechostr(16, "ZELMgetUserRealName error : %d  %s\n", error, strerror(error));
  // A failed lookup still answers with the value of USER, so NIL here means only that USER is not
  // set.
  return Mpushstrbloc(m, name.c_str());
}

int SCgetZelmPath(Mmachine* m) { return Mpushstrbloc(m, (std::string(execpath) + "/").c_str()); }

int SCsleep(Mmachine* m) {
  MMechostr(16, "sleep: entering sleep\n");
  int32_t w = MMget(m, 0);
  // NIL and negative times become 1 ms, while 0 stays 0.
  int32_t ms = w == NIL || OTOI(w) < 0 ? 1 : OTOI(w);
  // Split because the nanoseconds must stay below one second: 2500 ms becomes 2 s and 500000000
  // ns.
  struct timespec wait = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // Receives the time not yet slept when a signal interrupts the wait; the loop goes on with that
  // remainder, so signals do not shorten the sleep.
  struct timespec left;
  while (nanosleep(&wait, &left) != 0 && errno == EINTR) wait = left;
  MMechostr(16, "sleep: done sleeping!\n");
  MMset(m, 0, ITOO(0));
  return 0;
}

// The winreg natives read nothing and answer NIL. The number passed to answer must match the
// argument count in the row of WinRegNatives, or the stack would be left with too many or too few
// words.
int SCwinregCreateKey(Mmachine* m) { return answer(m, 1, NIL); }
int SCwinregDeleteKey(Mmachine* m) { return answer(m, 1, NIL); }
int SCwinregSetValue(Mmachine* m) { return answer(m, 4, NIL); }
int SCwinregGetValue(Mmachine* m) { return answer(m, 2, NIL); }
int SCwinregDelValue(Mmachine* m) { return answer(m, 2, NIL); }

int ZELMloadWinReg(Mmachine* m) { return PKhardpak2(m, "zelm_winreg.pkg", WINREG_NATIVE_COUNT, WinRegNatives); }
