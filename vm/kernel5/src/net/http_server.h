// The HTTP server package "HTTPserver.pkg2.0": listening, request framing, answers written from
// connection buffers and streamed files. The kernel's system-package start-up calls
// ZELMloadHTTPserver; the socket layer calls ZELMHttpEvent.
#pragma once

#include <chrono>
#include <cstdint>

#include "natives.h"

struct Mmachine;
class SSocket;

extern int HTTPserver_type;
extern int HTTPcon_type;

// The request size limit of every server; 0 means none. Registration sets the default, which
// keeps a client from making the machine buffer an unbounded request; scripts may change it.
constexpr int32_t HTTP_DEFAULT_MAXPOSTSIZE = 16 << 20;
extern int32_t maxpostsize;
// A header that has not ended within this many bytes closes its connection.
constexpr size_t HTTP_HEADER_LIMIT = 65536;
// A connection whose request has not been completed this long after its last bytes is closed.
extern std::chrono::milliseconds HTTPidleTimeout;

constexpr int HTTP_SERVER_NATIVE_COUNT = 13;
extern const NativeDefinition HTTPserverNatives[HTTP_SERVER_NATIVE_COUNT];

// With the environment on top of the stack: registers the package, then the object types
// "HTTPSERVER" and "HTTPCON".
int ZELMloadHTTPserver(Mmachine* m);
int ZELMHttpEvent(Mmachine* m, SSocket* socket, int event, int error);

int MstartHTTPserver(Mmachine* m);
int McloseHTTPserver(Mmachine* m);
int MHTTPsend(Mmachine* m);
int McloseHTTPcon(Mmachine* m);
int MrflHTTPclose(Mmachine* m);
int MgetHTTPstats(Mmachine* m);
int MgetHTTPclientIP(Mmachine* m);
int MgetHTTPbufferSize(Mmachine* m);
int MHTTPsendFile(Mmachine* m);
int MsetHTTPmaxpostsize(Mmachine* m);
int MrflHTTPaccept(Mmachine* m);
