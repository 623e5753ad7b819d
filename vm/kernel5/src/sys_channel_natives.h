// Natives of the system package over channels, servers, environments and the host's network
// identity: the current channel, channel environments, closing channels, servers and the machine,
// peer addresses, UDP sends, what an environment defines, and host names and addresses.
#pragma once

#include "natives.h"

struct Mmachine;

// The index of the host address that _hostIP reports.
extern int SClocalIPnumber;

// Channels and servers (sys_channel_natives.cpp).
int SCchannel(Mmachine* m);
int SCsetchannel(Mmachine* m);
int SCenvchannel(Mmachine* m);
int SCsetenv(Mmachine* m);
int SCchgchn(Mmachine* m);
int SCclosechannel(Mmachine* m);
int SCkillchannel(Mmachine* m);
int SCclosemachine(Mmachine* m);
int SCcloseserver(Mmachine* m);
int SCchannelname(Mmachine* m);
int SCchannelIP(Mmachine* m);
int SCchannelport(Mmachine* m);
int SCchanneltime(Mmachine* m);
int SCservertime(Mmachine* m);
int SCsendUDP(Mmachine* m);
int SCsendUDPchn(Mmachine* m);

// Environments (sys_channel_natives_env.cpp).
int SCenvfirstname(Mmachine* m);
int SCremovepkg(Mmachine* m);
int SCenvList(Mmachine* m);
int SCenvHasFun(Mmachine* m);
int SCenvPkgIsLoaded(Mmachine* m);
int SCenvListInPkg(Mmachine* m);

// Host (sys_channel_natives_host.cpp).
int SChostname(Mmachine* m);
int SChostIP(Mmachine* m);
int SCsetLocalIPnumber(Mmachine* m);
int SChostIPall(Mmachine* m);
int SCgethostbyname(Mmachine* m);
int SCgetnamebyIP(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_CHANNEL_HOST_NATIVE_COUNT = 28;
extern const NativeDefinition SCchannelHostNatives[SC_CHANNEL_HOST_NATIVE_COUNT];
