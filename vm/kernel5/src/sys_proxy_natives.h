// Natives of the system package that choose how outgoing channel connections reach other machines:
// the SOCKS proxy, its version and authentication, and the automatic proxy texts. Scripts call the
// natives; the network start-up calls auto_detect_proxy.
#pragma once

#include <string>

#include "natives.h"

struct Mmachine;

// The proxy texts found at network start: the HTTP one (HTTP_PROXY, else "no") and the SOCKS one.
extern std::string SCautoHTTPproxy;
extern std::string SCautoSOCKSproxy;

// Sets the SOCKS proxy from a proxy text ("host", "host:port", "no" or null: none) and a network
// mask text (null: "255.255.255.0"), whose destinations connect directly. 0.
int SCdefinesocks2(const char* proxy, const char* mask);
// Reads the automatic proxy texts, hands the HTTP one to the HTTP client when it has none, and
// applies the SOCKS one.
void auto_detect_proxy();

int SCdefineproxy(Mmachine* m);
int SCdefinesocks(Mmachine* m);
int SCdefinesocksVersion(Mmachine* m);
int SCdefinesocksAuthentication(Mmachine* m);
int SCautodetectproxy(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_PROXY_NATIVE_COUNT = 5;
extern const NativeDefinition SCproxyNatives[SC_PROXY_NATIVE_COUNT];
