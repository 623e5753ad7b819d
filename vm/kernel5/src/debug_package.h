// The "Debug" system package: debugger entry points that do nothing on this platform, and the
// natives that name a channel or the machine. Machine set-up registers it after "zelmsys.pkg".
#pragma once

struct Mmachine;

int ZELMloadDebug(Mmachine* m);
int DBGbreak(Mmachine* m);
int DBGdebug(Mmachine* m);
int DBGtrace(Mmachine* m);
int DBGsetchannelname(Mmachine* m);
int DBGsetmachinename(Mmachine* m);
