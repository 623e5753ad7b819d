// What the HTTP server and the raw TCP server packages share: their server and connection values,
// the connection states, the native side of each connection, listening, accepting, counting and
// closing. Called by http_server.cpp and tcp_server.cpp, on the VM thread.
#pragma once

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "net/ssocket.h"

struct Mmachine;

// Fields of a server value.
enum TcpServerField : int32_t { TSRV_PORT = 0, TSRV_ACCEPTED = 1, TSRV_RECEIVED = 2, TSRV_SENT = 3, TSRV_FIELDS = 4 };
// Fields of a connection value.
enum TcpConnectionField : int32_t {
  CON_BUFFER = 0,
  CON_STATE = 1,
  CON_SOCKET = 2,
  CON_SERVER = 3,
  CON_CLIENT = 4,
  CON_FILE = 5,
  CON_FIELDS = 6,
};
// Connection state bits.
constexpr int CON_READING = 1;
constexpr int CON_DISPATCHED = 2;
constexpr int CON_CLOSED = 4;
constexpr int CON_PENDING = 8;
constexpr int CON_END = 16;

// Reflex slots of the two object kinds.
constexpr int SERVER_SLOT_DATA = 0;
constexpr int SERVER_SLOT_ACCEPT = 1;
constexpr int CON_SLOT_DATA = 0;
constexpr int CON_SLOT_CLOSE = 1;
constexpr int CON_SLOT_ACCEPT = 2;

// One of the two packages: its object types, its socket handler and its own log texts.
struct ServerKind {
  const int* serverType;
  const int* connectionType;
  SSocketCallback event;
  int initialState;
  bool childOfServer;  // connection objects are children of their server object
  const char* acceptFailed;
  const char* serverNotFound;
  const int* perPeerCap;    // connections one address may hold; null: no cap
  const char* peerRefused;  // the log line of a connection over that cap (the address)
};

// What the servers need of the kernel: whether this machine is the supervisor, and the runner of
// a channel command in the current channel (for "_fullserver"). Unset links mean an ordinary
// machine and a command that does nothing.
// What the servers ask of the kernel: the channels' own answers unless a test puts others in place.
struct ServerKernelLinks {
  bool (*isSupervisor)();
  int (*execCommand)(Mmachine* m, const char* command);
};
ServerKernelLinks SRVkernelLinks();
void SRVsetKernelLinks(const ServerKernelLinks& links);
bool SRVisSupervisor();
int SRVexecCommand(Mmachine* m, const char* command);

// The native side of an accepted connection. Its socket's readiness waits are armed here, one of
// each kind at most: the handlers stop the socket layer's own alternation.
struct ServerConnection {
  ServerConnection(const ServerKind& kind, SSocket* socket);
  ~ServerConnection();

  const ServerKind& kind;
  SSocket* socket;
  uint64_t serial;  // tells a connection apart from a later one at the same address
  int state;
  bool closing = false;
  bool readArmed = false;
  bool writeArmed = true;  // the socket layer arms the first write wait itself
  bool peerEnded = false;  // the client shut its side down: nothing more to read
  std::string in;          // the request being assembled (HTTP)
  std::string out;         // queued output not yet accepted by the socket
  size_t scanFrom = 0;     // where the search for the end of the header goes on
  FILE* file = nullptr;    // the file being streamed (HTTP)
  std::string fileRest;    // the unsent rest of the last file chunk
  std::string peer;        // the client's address
  int64_t bodyHeld = 0;    // body bytes counted against the servers' budget (HTTP)
  // When the request's header must be complete; unset before its first byte (HTTP).
  std::chrono::steady_clock::time_point headerDeadline{};
  boost::asio::steady_timer idle;
};

// The body bytes that all connections hold against the budget. A connection takes its share with
// SRVholdBody (false, taking nothing, when the total would pass `budget`) and gives it back with
// SRVreleaseBody, or when it is destroyed.
int64_t SRVbodiesHeld();
bool SRVholdBody(ServerConnection& c, int64_t length, int64_t budget);
void SRVreleaseBody(ServerConnection& c);

// The connection of a socket, or null once it has been destroyed.
ServerConnection* SRVconnection(SSocket* socket);
// The same, also null when the connection is no longer the one with this serial.
ServerConnection* SRVconnectionIf(SSocket* socket, uint64_t serial);
// The connection of a connection value (NIL, destroyed or unknown: null).
ServerConnection* SRVconnectionOfValue(const Mmachine* m, int32_t value);
// Sends what the connection has queued; the connection when it is still open afterwards, null when
// it was closed, is closing or is still reading its request.
ServerConnection* SRVsendQueued(Mmachine* m, SSocket* socket);
// The send native of both servers: [connection text] → 0 once queued and handed to `write`, 1 for a
// connection that is closed or a text that is not one.
int SRVqueueText(Mmachine* m, void (*write)(Mmachine* m, SSocket* socket));
// Connections of a kind whose state has both bits 2 and 8.
int SRVcountPending(const ServerKind& kind);

void SRVarmRead(ServerConnection& c);
void SRVarmWrite(ServerConnection& c);

// Sends without blocking: the count accepted (0 when the socket is full), -1 on error.
int SRVsend(ServerConnection& c, const char* bytes, size_t length);
// Receives at most `maximum` bytes without blocking: the count, 0 when the peer ended, -1 on
// error, -2 when nothing is there after all.
int SRVreceive(ServerConnection& c, std::string& out, size_t maximum);

// The connection value of a live connection (its record's value), or NIL.
int32_t SRVvalue(Mmachine* m, const ServerConnection& c);
// Writes the state to the connection and to its value.
void SRVsetState(Mmachine* m, ServerConnection& c, int state);
// Adds to a counter of the connection's server value.
void SRVcount(Mmachine* m, const ServerConnection& c, TcpServerField field, int64_t amount);
// True when the connection's object holds a callback in the slot.
bool SRVhasReflex(Mmachine* m, const ServerConnection& c, int slot);

// Calls the close callback, then deletes the connection object, unless the callback fails: its
// code is answered. The stack is left as it was.
int SRVclose(Mmachine* m, SSocket* socket);

// The bytes of a string value; false for NIL or a block too small for its length word. The
// network packages' natives read every text argument through it.
bool SRVstringOf(const Mmachine* m, int32_t word, std::string& out);

// Natives' bodies shared by both packages (arguments as the natives receive them).
int SRVstartServer(Mmachine* m, const ServerKind& kind);
int SRVcloseServer(Mmachine* m, const ServerKind& kind);
int SRVstats(Mmachine* m);
int SRVclientIP(Mmachine* m);

// The accept event of a server socket: builds the connection value and object, copies the server's
// reflexes and calls the accept callback. `connection` is the accepted socket, or null.
int SRVaccept(Mmachine* m, const ServerKind& kind, SSocket* connection);

// The destroy callbacks' common steps.
void SRVdestroyServer(Mmachine* m, intptr_t handle, int32_t value, const char* message);
void SRVdestroyConnection(Mmachine* m, intptr_t handle, int32_t value);
