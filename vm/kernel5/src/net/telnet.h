// The telnet client package "TELNET.pkg": plain TCP client connections to line services, with
// connect, close, read and write callbacks; bytes pass through untouched. IniTELNET, called by the
// kernel's system-package start-up, registers it and then the raw TCP server package.
#pragma once

#include <string>

#include "natives.h"

struct Mmachine;
class SSocket;

extern int OBJTYPTELNET;

// The native record behind a TELNET value.
struct TTELNETStack {
  std::string address;
  std::string output;  // queued bytes the socket has not taken yet
  std::string input;   // bytes read and not fetched by the script yet
  SSocket* socket = nullptr;
  int connected = 0;
};

constexpr int TELNET_NATIVE_COUNT = 10;
extern const NativeDefinition TELNETnatives[TELNET_NATIVE_COUNT];

// With the environment on top of the stack.
int IniTELNET(Mmachine* m);
int ZELMTelnetEvent(Mmachine* m, SSocket* socket, int event, int error);

int TELNETConnect(Mmachine* m);
int TELNETSend(Mmachine* m);
int TELNETGetBuffer(Mmachine* m);
int TELNETClose(Mmachine* m);
int TELNETConvertString(Mmachine* m);
int TELNETrflRead(Mmachine* m);
int TELNETrflWrite(Mmachine* m);
int TELNETrflConnect(Mmachine* m);
int TELNETrflClose(Mmachine* m);
