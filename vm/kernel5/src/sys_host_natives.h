// Process, platform and host information natives of the system package (platform constants,
// memory, versions, the user, the operating system, sleep) and the package "zelm_winreg.pkg",
// whose registry natives have no effect on this platform.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

constexpr int32_t ZELM_VERSION = 2040;
constexpr uint32_t ZELM_VERSION_DATE_WORD = 0xB6862444u;

int SCplatform(Mmachine* m);
int SCsizememory(Mmachine* m);
int SCfreememory(Mmachine* m);
int SCtrimmemory(Mmachine* m);
int SCgetcpuusage(Mmachine* m);
int SCgetZelmProcesses(Mmachine* m);
int SCsetsocklife(Mmachine* m);
int SCshowconsole(Mmachine* m);
int SChideconsole(Mmachine* m);
int SCshareaction(Mmachine* m);
int SCgetDeviceScreenDensity(Mmachine* m);
int SCopenbrowserhttp(Mmachine* m);
int SCopenbrowserhttpP(Mmachine* m);
int SCversion(Mmachine* m);
int SCversionname(Mmachine* m);
int SCversiondate(Mmachine* m);
int SCisFirstZelm(Mmachine* m);
int SCscreendepth(Mmachine* m);
int SCisStartMode(Mmachine* m);
int SCisPrimary(Mmachine* m);
int SCreleaseBuild(Mmachine* m);
int SCgetWebSite(Mmachine* m);
int SCmemoryInfos(Mmachine* m);
int SCpowerInfos(Mmachine* m);
int SCmemoryMinMax(Mmachine* m);
int SCosInfos(Mmachine* m);
int SCgetUserName(Mmachine* m);
int SCgetUserRealName(Mmachine* m);
int SCgetZelmPath(Mmachine* m);
int SCsleep(Mmachine* m);

// Rows in the order of the system package, in two groups: `_tickcount` (load_natives.h) stands
// between them.
constexpr int SC_PLATFORM_NATIVE_COUNT = 9;   // ZELM_PLATFORM_WINDOWS .. _trimmemory
extern const NativeDefinition SCplatformNatives[SC_PLATFORM_NATIVE_COUNT];
constexpr int SC_HOST_NATIVE_COUNT = 27;      // _getcpuusage .. sleep
extern const NativeDefinition SChostNatives[SC_HOST_NATIVE_COUNT];

// "zelm_winreg.pkg".
int SCwinregCreateKey(Mmachine* m);  // each answers NIL
int SCwinregDeleteKey(Mmachine* m);
int SCwinregSetValue(Mmachine* m);
int SCwinregGetValue(Mmachine* m);
int SCwinregDelValue(Mmachine* m);
constexpr int WINREG_NATIVE_COUNT = 5;
extern const NativeDefinition WinRegNatives[WINREG_NATIVE_COUNT];
// Registers "zelm_winreg.pkg" in front of the environment on top of the stack (machine set-up).
int ZELMloadWinReg(Mmachine* m);
