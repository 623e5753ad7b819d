// The HTTP client package "INET.pkg": HTTP/1.0 requests sent directly or through an HTTP proxy,
// answers handed to a script callback piece by piece, and the process's HTTP proxy setting. The
// kernel's system-package start-up calls ZELMloadHTTP; the socket layer calls ZELMInetEvent; the
// child-process natives ask INETproxyForChildren.
#pragma once

#include <string>

#include "natives.h"

struct Mmachine;
class SSocket;

extern int ObjInetType;
// Bit 0 of a request's flags: the callback gets the whole answer, header included.
constexpr int INET_HEADER = 1;

// The proxy in use: an empty host means direct connections.
extern std::string http_proxy_host;
extern int http_proxy_port;
extern char autoHTTPproxy[256];
extern char autoSOCKSproxy[256];

constexpr int INET_NATIVE_COUNT = 9;
extern const NativeDefinition INETnatives[INET_NATIVE_COUNT];

// With the environment on top of the stack: detects the proxy, registers "INET" and the package.
int ZELMloadHTTP(Mmachine* m);
int ZELMInetEvent(Mmachine* m, SSocket* socket, int event, int error);

// Reads HTTP_PROXY, fills the detected-proxy texts and applies the setting.
void auto_detect_proxy();
// Applies HTTPproxy: "" or "no" direct, "ie" direct, else "host[:port]" (an "http://" in front
// and a "/" behind are allowed).
void set_proxy();
// The http_proxy value that child processes get in their own environment ("http://host:port"),
// or null when they inherit the process's own variable or no proxy was ever applied. The process
// environment itself is never rewritten: other threads may be reading it.
const char* INETproxyForChildren();

int DINETGetURL(Mmachine* m);
int DINETGetURLex(Mmachine* m);
int DINETGetURLex2(Mmachine* m);
int DINETStopURL(Mmachine* m);
int INETsetProxy(Mmachine* m);
int INETgetProxy(Mmachine* m);
int DINETdisableProxy(Mmachine* m);
