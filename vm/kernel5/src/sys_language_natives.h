// Language helper natives of the system package: lookups by key in lists of pairs, running a
// function as another channel, the start script's text, and the _foo family of debug prints.
#pragma once

#include "natives.h"

struct Mmachine;

int SCfooS(Mmachine* m);
int SCfooId(Mmachine* m);
int SCfooI(Mmachine* m);
int SCfooSList(Mmachine* m);
int SCfooIList(Mmachine* m);
int SCfooF(Mmachine* m);
int SCfooFList(Mmachine* m);
int SCfooFn(Mmachine* m);
int SCfooIdList(Mmachine* m);
int SCfooITab(Mmachine* m);
int SCfooIdTab(Mmachine* m);
int SCfooFTab(Mmachine* m);
int SCfooSTab(Mmachine* m);
int SCstarterScript(Mmachine* m);
int SCexecch(Mmachine* m);
int SCswitch(Mmachine* m);
int SCswitchstr(Mmachine* m);
int SCswitchstri(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_LANGUAGE_NATIVE_COUNT = 18;
extern const NativeDefinition SClanguageNatives[SC_LANGUAGE_NATIVE_COUNT];
