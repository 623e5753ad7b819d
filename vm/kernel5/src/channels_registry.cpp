// The process's socket registry, the machine's channel list and its index from socket id to channel,
// and the server list. Called by the socket events, the opening and closing of channels and servers.
#include <map>

#include "channels_internal.h"
#include "log.h"
#include "net/host_address.h"
#include "net/sck.h"

int plugged_sock = 16384;
int unplugged_sock = -16384;
int chnID = 0;

namespace {

std::map<int, SSocket*> registry;

// Entries of the channel index: [socket id, channel, next].
enum IndexEntry : int32_t { ENTRY_ID = 0, ENTRY_CHANNEL = 1, ENTRY_NEXT = 2, ENTRY_FIELDS = 3 };

int32_t bucketOf(int id) {
  if (id == 0) return 0;
  uint32_t k = static_cast<uint32_t>(id);
  k += ~(k << 15);
  k ^= k >> 10;
  k += k << 3;
  k ^= k >> 6;
  k += ~(k << 11);
  k ^= k >> 16;
  return static_cast<int32_t>(k % CHANNEL_INDEX_BUCKETS);
}

// The index block, made NIL-filled on first need; -1 when memory runs out.
int32_t indexBlock(Mmachine* m) {
  int32_t index = MMgetglobal(m, GLOBAL_CHANNEL_INDEX);
  if (ISREF(index) && MMsize(m, OTOP(index)) == CHANNEL_INDEX_BUCKETS) return OTOP(index);
  int32_t block = MMmalloc(m, CHANNEL_INDEX_BUCKETS, TYPETAB);
  if (block < 0) return -1;
  for (int32_t i = 0; i < CHANNEL_INDEX_BUCKETS; i++) MMstore(m, block, i, NIL);
  MMsetglobal(m, GLOBAL_CHANNEL_INDEX, PTOO(block));
  return block;
}

// Unlinks the first cell of the list headed in a machine global whose field 0 is `value`; true when
// one was found.
bool unlinkCell(Mmachine* m, int32_t global, int32_t value) {
  int32_t previous = -1;
  for (int32_t cell = MMgetglobal(m, global); ISREF(cell); cell = MMfetch(m, OTOP(cell), 1)) {
    if (MMfetch(m, OTOP(cell), 0) != value) {
      previous = OTOP(cell);
      continue;
    }
    int32_t next = MMfetch(m, OTOP(cell), 1);
    if (previous < 0)
      MMsetglobal(m, global, next);
    else
      MMstore(m, previous, 1, next);
    return true;
  }
  return false;
}

// Prepends the value on the stack top to the list in `global`, popping it; 0 or -1.
int prependTop(Mmachine* m, int32_t global) {
  if (MMpush(m, MMgetglobal(m, global))) return -1;
  if (SCtuple(m, 2) < 0) return -1;
  MMsetglobal(m, global, MMpull(m));
  return 0;
}

}  // namespace

SSocket* SKGetById(int id) {
  auto found = registry.find(id);
  return found == registry.end() ? nullptr : found->second;
}

int SKGetByHandle(SSocket* socket) {
  if (!socket) return 0;
  for (const auto& entry : registry)
    if (entry.second == socket) return entry.first;
  return 0;
}

int SKRemoveSocket(int id) {
  registry.erase(id);
  SCguardForget(id);
  SCdrainForget(id);
  return 0;
}

int SKAddSocket(SSocket* socket) {
  int id = plugged_sock++;
  registry[id] = socket;
  return id;
}

void SCsetChannelLinks(boost::asio::io_context* socketQueue, void (*endMachine)(int code)) {
  SCKkernelLinks links;
  links.context = socketQueue;
  links.netEvent = ZELMNetEvent;
  links.getById = SKGetById;
  links.endMachine = endMachine;
  SCKsetKernelLinks(links);
}

int channelIndexInsert(Mmachine* m) {
  if (indexBlock(m) < 0) return -1;
  if (MMpush(m, ITOO(SCgetsocket(m, MMget(m, 0))))) return -1;
  if (MMpush(m, MMget(m, 1))) return -1;
  if (MMpush(m, NIL)) return -1;
  int32_t entry = SCtuple(m, ENTRY_FIELDS);
  if (entry < 0) return -1;
  int32_t index = OTOP(MMgetglobal(m, GLOBAL_CHANNEL_INDEX));
  int32_t bucket = bucketOf(OTOI(MMfetch(m, entry, ENTRY_ID)));
  MMstore(m, entry, ENTRY_NEXT, MMfetch(m, index, bucket));
  MMstore(m, index, bucket, MMpull(m));
  return 0;
}

int channelIndexRemove(Mmachine* m, int32_t channel) {
  int32_t index = MMgetglobal(m, GLOBAL_CHANNEL_INDEX);
  if (!ISREF(index)) return 0;
  int32_t bucket = bucketOf(SCgetsocket(m, channel));
  int32_t previous = -1;
  for (int32_t entry = MMfetch(m, OTOP(index), bucket); ISREF(entry); entry = MMfetch(m, OTOP(entry), ENTRY_NEXT)) {
    if (MMfetch(m, OTOP(entry), ENTRY_CHANNEL) != channel) {
      previous = OTOP(entry);
      continue;
    }
    int32_t next = MMfetch(m, OTOP(entry), ENTRY_NEXT);
    if (previous < 0)
      MMstore(m, OTOP(index), bucket, next);
    else
      MMstore(m, previous, ENTRY_NEXT, next);
    return 0;
  }
  return 0;
}

int32_t SCfindQuiet(const Mmachine* m, int id) {
  int32_t index = MMgetglobal(m, GLOBAL_CHANNEL_INDEX);
  if (id == -1 || !ISREF(index)) return NIL;
  for (int32_t entry = Mfield(m, index, bucketOf(id)); ISREF(entry); entry = Mfield(m, entry, ENTRY_NEXT))
    if (Mfield(m, entry, ENTRY_ID) == ITOO(id)) return Mfield(m, entry, ENTRY_CHANNEL);
  return NIL;
}

int32_t channelIndexFind(Mmachine* m, int id) {
  int32_t channel = SCfindQuiet(m, id);
  if (channel == NIL) MMechostr(0, ">>> channelIndexFind could not find socket id : %i\n", id);
  return channel;
}

int SCaddcanal(Mmachine* m) {
  if (MMpush(m, SCcurrent(m))) return -1;
  if (prependTop(m, GLOBAL_CHANNELS)) return -1;
  if (MMpush(m, SCcurrent(m))) return -1;
  int r = channelIndexInsert(m);
  MMpull(m);
  return r;
}

int SCdelcanal(Mmachine* m, int32_t channel) {
  if (unlinkCell(m, GLOBAL_CHANNELS, channel)) channelIndexRemove(m, channel);
  return 0;
}

int SCselectcanal(Mmachine* m, int id) {
  int32_t channel = channelIndexFind(m, id);
  SCsetcurrent(m, channel);
  if (channel != NIL) return 0;
  MMechostr(1, "(!) There is no channel for socket %d\n", id);
  return -1;
}

int SCgetnbsocket(Mmachine* m) {
  int count = 0;
  for (int32_t cell = MMgetglobal(m, GLOBAL_CHANNELS); ISREF(cell); cell = Mfield(m, cell, 1)) {
    int32_t record = SCrecord(m, Mfield(m, cell, 0));
    if (record < 0) continue;
    int id = SCfieldInt(m, record, CNX_SOCKET);
    if (id >= 0 && id != socklife && SCfieldInt(m, record, CNX_STATE) != CNX_UDP) count++;
  }
  return count;
}

int SCgetnbsocketu(Mmachine* m) {
  int count = 0;
  for (int32_t cell = MMgetglobal(m, GLOBAL_CHANNELS); ISREF(cell); cell = Mfield(m, cell, 1))
    if (SCgetsocket(m, Mfield(m, cell, 0)) < 0) count++;
  return count;
}

int SCaddserver(Mmachine* m) { return prependTop(m, GLOBAL_SERVERS); }

int SCdelserver(Mmachine* m, int32_t server) {
  unlinkCell(m, GLOBAL_SERVERS, server);
  return 0;
}

int SCgetserver(Mmachine* m, int id) {
  for (int32_t cell = MMgetglobal(m, GLOBAL_SERVERS); ISREF(cell); cell = Mfield(m, cell, 1)) {
    int32_t server = Mfield(m, cell, 0);
    if (Mfield(m, server, SRV_SOCKET) == ITOO(id)) {
      SCsetcurrent(m, server);
      return 0;
    }
  }
  SCsetcurrent(m, NIL);
  return -1;
}
