// Natives of the system package that choose how outgoing channel connections reach other machines:
// the SOCKS proxy, its version and authentication, and the proxy texts found at network start.
// Scripts call the natives; the kernel and the network start-up call SCdefinesocks2.
#pragma once

#include "natives.h"

struct Mmachine;

// Sets the SOCKS proxy from a proxy text ("host", "host:port", "no" or null: none) and a network
// mask text (null: "255.255.255.0"), whose destinations connect directly. 0.
int SCdefinesocks2(const char* proxy, const char* mask);

int SCdefineproxy(Mmachine* m);
int SCdefinesocks(Mmachine* m);
int SCdefinesocksVersion(Mmachine* m);
int SCdefinesocksAuthentication(Mmachine* m);
int SCautodetectproxy(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_PROXY_NATIVE_COUNT = 5;
extern const NativeDefinition SCproxyNatives[SC_PROXY_NATIVE_COUNT];
