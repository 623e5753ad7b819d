// Deadlines and per-address caps of the connections a channel server accepts, so that peers that
// connect and then send nothing, or only part of a message, cannot hold the server's places or its
// memory for ever. The accept event registers each connection, the reader reports each completed
// message, the socket registry forgets a connection, and a one-second sweep closes late ones. The
// reader also asks here before it makes room for a message: the messages partly received on every
// channel hold the channel budget at most.
#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "channels_internal.h"
#include "log.h"
#include "net/net_limits.h"
#include "timers.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
  std::string peer;
  Clock::time_point since;  // the accept, then the last whole message or moment with none partly received
  bool framed = false;      // a whole message has come
};

std::unordered_map<int, Watched> watched;
// Bytes of the message each socket's channel is receiving, and their sum.
std::unordered_map<int, int64_t> heldFrames;
int64_t heldTotal = 0;
ZelmTimer* sweeper = nullptr;
Mmachine* machine = nullptr;  // the machine of the servers, as the accept event gave it

// The limit in seconds that a connection has passed, or 0 while it is in time.
int lateBy(Mmachine* m, int id, Watched& w, Clock::time_point now) {
  int32_t channel = SCfindQuiet(m, id);
  int32_t record = channel == NIL ? -1 : SCrecord(m, channel);
  if (record < 0) return 0;
  if (w.framed && SCfieldInt(m, record, CNX_READER) == 0) {
    w.since = now;
    return 0;
  }
  int limit = w.framed ? netLimits.channelPartialFrameSeconds : netLimits.channelFirstFrameSeconds;
  return now - w.since >= std::chrono::seconds(limit) ? limit : 0;
}

int sweep(ZelmTimer* timer, intptr_t) {
  Mmachine* m = machine;
  auto now = Clock::now();
  std::vector<std::pair<int, int>> late;
  for (auto& entry : watched) {
    int limit = lateBy(m, entry.first, entry.second, now);
    if (limit) late.emplace_back(entry.first, limit);
  }
  for (const auto& [id, limit] : late) {
    // A "_closed" callback may have closed other connections meanwhile.
    auto found = watched.find(id);
    if (found == watched.end()) continue;
    MMechostr(2, "Channel %s: no complete message within %d s, closed\n", found->second.peer.c_str(), limit);
    if (MMpush(m, SCcurrent(m))) break;
    if (SCselectcanal(m, id) == 0) SCchanneldown(m);
    SCsetcurrent(m, MMpull(m));
  }
  if (watched.empty()) {
    sweeper = nullptr;
    mt_del(timer);
  }
  return 0;
}

}  // namespace

int SCguardPeerCount(const std::string& peer) {
  int count = 0;
  for (const auto& entry : watched) count += entry.second.peer == peer;
  return count;
}

void SCguardAccepted(Mmachine* m, int id, const std::string& peer) {
  machine = m;
  watched[id] = Watched{peer, Clock::now(), false};
  if (!sweeper) sweeper = mt_start(1000, 0, sweep);
}

void SCguardFramed(int id) {
  auto found = watched.find(id);
  if (found == watched.end()) return;
  found->second.framed = true;
  found->second.since = Clock::now();
}

bool SCguardHoldFrame(int id, int32_t bytes) {
  SCguardFrameDone(id);
  if (heldTotal + bytes > NLchannelBudget()) return false;
  heldFrames[id] = bytes;
  heldTotal += bytes;
  return true;
}

void SCguardFrameDone(int id) {
  auto found = heldFrames.find(id);
  if (found == heldFrames.end()) return;
  heldTotal -= found->second;
  heldFrames.erase(found);
}

int64_t SCguardFramesHeld() { return heldTotal; }

void SCguardForget(int id) {
  watched.erase(id);
  SCguardFrameDone(id);
}
