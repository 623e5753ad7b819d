// The program registry natives (external programs known to the platform under a group and a name;
// the registry stays empty on this platform) and the sound mixing natives of the system package.
#pragma once

#include "natives.h"

struct Mmachine;

constexpr int SYS_EXE_NAME_SIZE = 128;
constexpr int SYS_EXE_PATH_SIZE = 1024;

struct SysExeEntry {
  char group[SYS_EXE_NAME_SIZE];
  char name[SYS_EXE_NAME_SIZE];
  char path[SYS_EXE_PATH_SIZE];
  SysExeEntry* previous;
  SysExeEntry* next;
};

extern SysExeEntry* SysExeHdList;
extern SysExeEntry* SysExeTlList;

// The first entry of that group (any group when null) and name, or null. Plugins get it as the
// extra "scexesearch".
SysExeEntry* SCexeSearch(const char* group, const char* name);

int SCstartExe(Mmachine* m);    // fun [S S S] S
int SCrefreshExe(Mmachine* m);  // fun [] I
int SCgetExe(Mmachine* m);      // fun [S] [S r1]
int SCaddExe(Mmachine* m);      // fun [S P] I
int SCdelExe(Mmachine* m);      // fun [S S] I
int SCmix8(Mmachine* m);        // fun [[[I S] r1] I] [S I]
int SCmix16(Mmachine* m);       // fun [[[I S] r1] I] [S I]

// Rows in the order of the system package.
constexpr int SC_REGISTRY_NATIVE_COUNT = 7;
extern const NativeDefinition SCregistryNatives[SC_REGISTRY_NATIVE_COUNT];
