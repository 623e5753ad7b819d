// The limits that keep hostile peers from taking the machine down: deadlines of channel and HTTP
// connections, per-address connection caps, the bound of each socket's send queue and the memory
// that HTTP request bodies and channel messages may hold. Set from "vbq.ini" (config.cpp), read by the network code.
#pragma once

#include <cstddef>
#include <cstdint>

struct NetLimits {
  int channelFirstFrameSeconds = 30;    // a new channel connection must complete one message by then
  int channelPartialFrameSeconds = 300; // a message partly received must complete within this time
  int channelsPerPeer = 64;             // accepted channel connections one address may hold
  size_t sendQueueBytes = 4u << 20;     // bytes a socket may hold that the peer has not taken yet
  int64_t httpBodyBudgetBytes = -1;     // request bodies held at once; negative: a quarter of memorymax
  int httpHeaderSeconds = 30;           // a request header must be complete this long after its first byte
  int httpConnectionsPerPeer = 64;      // HTTP server connections one address may hold
  int httpClientIdleSeconds = 60;       // an HTTP client request ends when its server is silent this long
  int64_t channelBudgetBytes = -1;      // channel messages partly received, held at once, and the most a
                                        // FIFO without a limit of its own holds; negative: a quarter of memorymax
};

extern NetLimits netLimits;

// The budget of HTTP request bodies in bytes, the configured one or a quarter of the tape's maximum.
int64_t NLhttpBodyBudget();
// The budget of channel messages in bytes (partly received ones together, and each FIFO without a
// limit), the configured one or a quarter of the tape's maximum.
int64_t NLchannelBudget();
