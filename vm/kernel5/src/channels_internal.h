// Helpers shared by the channel files only: tuples built from the stack, the current channel and the
// fields of its connection record.
#pragma once

#include <cstdint>
#include <string>

#include "channels.h"
#include "machine.h"
#include "records.h"

// Replaces the n topmost words by a tuple of them (the deepest becomes field 0); its block index,
// or -1 when memory runs out (the words then stay).
int32_t SCtuple(Mmachine* m, int32_t n);

inline int32_t SCcurrent(const Mmachine* m) { return MMgetglobal(m, GLOBAL_CURRENT_CHANNEL); }
inline void SCsetcurrent(Mmachine* m, int32_t channel) { MMsetglobal(m, GLOBAL_CURRENT_CHANNEL, channel); }

// Field f of a connection record block, as an integer; NIL reads as -1.
inline int32_t SCfieldInt(const Mmachine* m, int32_t record, int32_t f) { return OTOI(MMfetch(m, record, f)); }
inline void SCsetFieldInt(Mmachine* m, int32_t record, int32_t f, int32_t n) { MMstore(m, record, f, ITOO(n)); }

// The channel listed for a socket id, or NIL; logs nothing.
int32_t SCfindQuiet(const Mmachine* m, int id);

// Pushes a string value of the text; 0 or -1.
int SCpushText(Mmachine* m, const char* text);

// The text of a string value, up to its length or first NUL; false for NIL or a damaged value.
bool SCstringText(const Mmachine* m, int32_t value, std::string& out);

// After a channel read or write: the machine's error field keeps what ends the machine (out of
// memory, a closed machine), from the call or from before it; anything else a failed command of a
// peer left there goes back to `before`, the field's value when the call began.
void SCkeepResult(Mmachine* m, int before, int result);

// Runs a callback ("_connected", "_closed", "_fullserver") in the current channel, keeping the stack.
int SCcallback(Mmachine* m, const char* name);

// The deadlines and per-address cap of accepted channel connections (channels_guard.cpp).
int SCguardPeerCount(const std::string& peer);           // accepted connections held by the address
void SCguardAccepted(Mmachine* m, int id, const std::string& peer);  // accepted on a server
void SCguardFramed(int id);                              // a whole message came on the connection
void SCguardForget(int id);                              // the socket left the registry
// Room for a message of `bytes` being received on the socket (a previous one is done); false when the
// messages partly received would pass the channel budget.
bool SCguardHoldFrame(int id, int32_t bytes);
void SCguardFrameDone(int id);                           // the message came whole, or was dropped
int64_t SCguardFramesHeld();                             // bytes of the messages partly received

// Channels whose peer ended its side (channels_drain.cpp). The read side of the socket met the end of
// the stream, the socket's channel being current: the channel goes down once it owes nothing more,
// now or after later writes. -1, which stops the socket's readiness cycle.
int SCpeerEnded(Mmachine* m, int id, SSocket* socket);
// After a write event of the socket: a channel whose peer ended goes down once nothing is owed; -1
// when it went, else 0.
int SCdrainWritten(Mmachine* m, int id);
void SCdrainForget(int id);                              // the socket left the registry
