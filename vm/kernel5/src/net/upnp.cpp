// The UPnP package loader (see upnp.h).
#include "net/upnp.h"

int IniUPNP(Mmachine*) { return 0; }
