// Channels between machines: the connection record with its write and read state machines, the
// channel and server registry, the socket registry and the socket event callback. Called by the
// socket layer, the channel natives, the boot and the plugins' callback table; VM thread only.
#pragma once

#include <cstdint>

#include "machine_setup.h"
#include "natives.h"
#include "rights.h"

struct Mmachine;
class SSocket;
class ZelmTimer;
namespace boost {
namespace asio {
class io_context;
}
}  // namespace boost

// Fields of the connection record of a channel.
enum ConnectionField : int32_t {
  CNX_SOCKET = 0,    // socket id; NIL when none; -1 once the channel was destroyed
  CNX_NAME = 1,      // "address:port" of the peer (of the last sender for UDP), "unplugged", or NIL
  CNX_FIFO = 2,      // waiting messages: cells [Comm, next], oldest first
  CNX_SENT = 3,      // bytes of the head message already sent
  CNX_STATE = 4,     // ConnectionState
  CNX_BLOCK = 5,     // message block being received
  CNX_OFFSET = 6,    // bytes stored in that block, from 2
  CNX_EXPECTED = 7,  // the low length byte, then L + 2
  CNX_READER = 8,    // 0 awaiting the low length byte, 1 the high one, 2 reading the body
  CNX_TIME = 9,      // creation time, seconds since the epoch
  CNX_LIMIT = 10,    // waiting-FIFO limit in heap words; NIL for none
  CNX_CAPACITY = 11, // capacity announced by the peer
  CNX_FIELDS = 12,
};
enum ConnectionState : int32_t { CNX_NEW = 0, CNX_STALLED = 1, CNX_OPEN = 2, CNX_UDP = 4 };

// Fields of a Chn value and of a Srv value.
enum ChannelField : int32_t { CHN_RECORD = 0, CHN_ENV = 1, CHN_SPARE = 2, CHN_NUMBER = 3, CHN_FIELDS = 4 };
enum ServerField : int32_t { SRV_SCRIPT = 0, SRV_SOCKET = 1, SRV_ENV = 2, SRV_PORT = 3, SRV_TIME = 4, SRV_FIELDS = 5 };

// Machine globals of the channels.
constexpr int32_t GLOBAL_CURRENT_CHANNEL = 0;
constexpr int32_t GLOBAL_CHANNELS = 1;
constexpr int32_t GLOBAL_SERVERS = 4;
constexpr int32_t GLOBAL_CHANNEL_INDEX = 9;

constexpr int32_t CHANNEL_INDEX_BUCKETS = 307;
constexpr int32_t COMM_BODY_MAX = 32765;   // the largest L of a frame
constexpr int32_t SC_RECV_MAX = 16384;     // bytes taken from a socket per read event
constexpr int32_t SC_RECV_PENDING_MAX = 4096;  // the same while the peer has not taken all it was sent
constexpr int32_t SC_DATAGRAM_MAX = COMM_BODY_MAX + 2;  // the largest datagram of a UDP channel
constexpr int32_t SC_UNPLUGGED_MAX = 500;  // unplugged channels a machine may hold
constexpr int32_t SC_FULL_NOTICE_DELAY_MS = 1000;
// What the reader answers when the stream must be closed: a bad frame length or no memory for a
// message. The socket event then brings the channel down.
constexpr int SC_CLOSE_CONNECTION = 2;

// Socket ids: real sockets count up from 16384, unplugged channels down from -16384; 0 is never given.
extern int plugged_sock;
extern int unplugged_sock;
extern int chnID;        // the next channel number

// Hands the socket layer what it calls of the channels: the socket queue, ZELMNetEvent, the
// registry lookup and the machine's ending. The service calls it once before any socket is made.
void SCsetChannelLinks(boost::asio::io_context* socketQueue, void (*endMachine)(int code));

// Connection record and its fields (channels_fifo.cpp).
int SCmakefifo(Mmachine* m);
int SCgetsocket(Mmachine* m, int32_t channel);
int SCsetsocket(Mmachine* m, int32_t channel, int id);
int SCgetsockname(Mmachine* m, int32_t channel);
int SCsetsockname(Mmachine* m, int32_t channel);
int SCsetudp(Mmachine* m, int32_t channel);
int SCtestudp(Mmachine* m, int32_t channel);
int SCgetchanneltime(Mmachine* m, int32_t channel);
int SCgetservertime(Mmachine* m, int32_t server);
int SCgetsrvsocket(Mmachine* m, int32_t server);
// Block index of a channel's connection record, or -1.
int32_t SCrecord(const Mmachine* m, int32_t channel);

// Queueing and writing (channels_fifo.cpp).
int SCsendpile(Mmachine* m);
// A write event and `_on` both write with SCwriteAsyncbis: a blocking send beside a pending
// asynchronous one would mix the bytes of two messages on the stream.
int SCwrite(Mmachine* m);
int SCwriteAsyncbis(Mmachine* m);

// Reading (channels_read.cpp).
int SCread(Mmachine* m, int id, const char* bytes, int count, const char* address, int port);
int SCreadbis(Mmachine* m, int id, const char* bytes, int count);
int SCreadchar(Mmachine* m, int id, unsigned char byte);
int SCchecksum(Mmachine* m);
int SCgetlast(Mmachine* m);
int SCkilllast(Mmachine* m);

// Socket registry, channel list and index, servers (channels_registry.cpp).
SSocket* SKGetById(int id);
int SKGetByHandle(SSocket* socket);
int SKRemoveSocket(int id);
// Registers a socket under the next id of plugged_sock and answers the id.
int SKAddSocket(SSocket* socket);
int SCaddcanal(Mmachine* m);
int SCdelcanal(Mmachine* m, int32_t channel);
int channelIndexInsert(Mmachine* m);
int channelIndexRemove(Mmachine* m, int32_t channel);
int32_t channelIndexFind(Mmachine* m, int id);
int SCselectcanal(Mmachine* m, int id);
int SCgetnbsocket(Mmachine* m);
int SCgetnbsocketu(Mmachine* m);
int SCaddserver(Mmachine* m);
int SCdelserver(Mmachine* m, int32_t server);
int SCgetserver(Mmachine* m, int id);

// Socket events, accepting and destruction (channels_events.cpp).
int ZELMNetEvent(Mmachine* m, SSocket* socket, int event, int error);
int SCaccept(Mmachine* m, SSocket* socket);
int SCdestroychannel(Mmachine* m, int32_t channel, int runClosed);
int SCchanneldown(Mmachine* m);
int cbsendfull(ZelmTimer* timer, intptr_t socketId);

// Opening (channels_open.cpp): [address script env] -> [channel or NIL].
int SCopenchannelbis(Mmachine* m);
int SCopenchannel3(Mmachine* m);
int SCopenchannel2(Mmachine* m);

// Natives of the system package that belong to channels.
int SCon(Mmachine* m);
int SConX(Mmachine* m);
int SCsetX(Mmachine* m);
int SCwaitingfifo(Mmachine* m);
int SCsizewaitingfifo(Mmachine* m);
int SCsetsizefifo(Mmachine* m);
int SCreduceCapacity(Mmachine* m);
int SCscript(Mmachine* m);
int SCscriptc(Mmachine* m);
int SCscriptc2(Mmachine* m);
int SCopenchannel(Mmachine* m);
int SCsetserver(Mmachine* m);
int SCsetUDP(Mmachine* m);
int SCnewmachine(Mmachine* m);
int SCnewmachineS(Mmachine* m);

constexpr int SC_CHANNEL_NATIVE_COUNT = 16;
extern const NativeDefinition SCchannelNatives[SC_CHANNEL_NATIVE_COUNT];
