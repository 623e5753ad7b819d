// The raw TCP server package "BTCPSRV.pkg": a listening port whose clients' bytes go to a script
// callback as they arrive and whose answers the script queues. Registered by IniTELNET; the socket
// layer calls ZELMTCPserverEvent.
#pragma once

#include "natives.h"

struct Mmachine;
class SSocket;

extern int TCPserver_type;
extern int TCPcon_type;

constexpr int TCP_SERVER_NATIVE_COUNT = 11;
extern const NativeDefinition TCPserverNatives[TCP_SERVER_NATIVE_COUNT];

// With the environment on top of the stack: registers "TCPSERVER" and "TCPCON", then the package.
int ZELMloadTCPserver(Mmachine* m);
int ZELMTCPserverEvent(Mmachine* m, SSocket* socket, int event, int error);

int MstartTCPServer(Mmachine* m);
int McloseTCPserver(Mmachine* m);
int MTCPsend(Mmachine* m);
int McloseTCPcon(Mmachine* m);
int MrflTCPclose(Mmachine* m);
int MgetTCPstats(Mmachine* m);
int MgetTCPclientIP(Mmachine* m);
int MgetTCPbufferSize(Mmachine* m);
int MrflTCPaccept(Mmachine* m);
