// The UPnP package loader that the kernel's system-package start-up calls. No UPnP facility is
// offered on this platform: it registers nothing.
#pragma once

struct Mmachine;

int IniUPNP(Mmachine* m);
