// Channels whose peer ended its side of the connection (a half-close, as `nc -N` or a script's
// shutdown(SHUT_WR) make it): nothing more comes, but the answers to what came are still owed. Such a
// channel reads no more and stays until its waiting FIFO and its socket's queue are written out, then
// goes down as a closed connection does. Called by the socket events and the socket registry.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "channels_internal.h"
#include "log.h"
#include "net/net_limits.h"
#include "net/sck.h"
#include "timers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Since when the socket's queue has held the same number of bytes: a peer that takes none of
// what waits for channelpartialframe seconds is not waited for any longer.
struct Draining {
  Clock::time_point since;
  size_t queued;
};

std::unordered_map<int, Draining> draining;
ZelmTimer* sweeper = nullptr;
Mmachine* machine = nullptr;  // the machine of the channels, as the socket event gave it

std::shared_ptr<SSocketTCP> streamOf(int id) {
  SSocket* socket = SKGetById(id);
  return socket ? socket->getTCPSocket() : nullptr;
}

size_t queuedBytes(int id) {
  auto tcp = streamOf(id);
  return tcp ? tcp->queuedBytes() : 0;
}

// Writes what the channel of the socket still owes and brings it down once nothing is left: its
// FIFO is empty and its socket has sent every byte. -1 when it went down, else 0. The current
// channel is changed.
int writeOwed(Mmachine* m, int id) {
  if (SCselectcanal(m, id) != 0) return 0;
  SCwrite(m);
  int32_t record = SCrecord(m, SCcurrent(m));
  if (record >= 0 && ISREF(MMfetch(m, record, CNX_FIFO))) return 0;
  if (queuedBytes(id) > 0) return 0;
  SCchanneldown(m);
  return -1;
}

int sweep(ZelmTimer* timer, intptr_t) {
  Mmachine* m = machine;
  auto now = Clock::now();
  std::vector<int> ids;
  for (const auto& entry : draining) ids.push_back(entry.first);
  if (MMpush(m, SCcurrent(m)) == 0) {
    for (int id : ids) {
      // A "_closed" callback may have closed other channels meanwhile.
      auto found = draining.find(id);
      if (found == draining.end()) continue;
      size_t queued = queuedBytes(id);
      if (queued != found->second.queued) found->second = Draining{now, queued};
      int limit = netLimits.channelPartialFrameSeconds;
      if (now - found->second.since < std::chrono::seconds(limit)) {
        // Messages held back by the FIFO's limit wait for a write event, which only this one brings
        // while the socket's queue has room (a full one brings its own).
        auto tcp = streamOf(id);
        if (tcp && !tcp->sendRefused()) writeOwed(m, id);
        continue;
      }
      if (SCselectcanal(m, id) != 0) continue;
      std::string peer;
      int32_t record = SCrecord(m, SCcurrent(m));
      if (record >= 0) SCstringText(m, MMfetch(m, record, CNX_NAME), peer);
      MMechostr(2, "Channel %s: its peer ended its side and took nothing of its answers for %d s, closed\n",
                peer.c_str(), limit);
      SCchanneldown(m);
    }
    SCsetcurrent(m, MMpull(m));
  }
  if (draining.empty()) {
    sweeper = nullptr;
    mt_del(timer);
  }
  return 0;
}

}  // namespace

int SCpeerEnded(Mmachine* m, int id, SSocket* socket) {
  if (writeOwed(m, id) != 0 || SCfindQuiet(m, id) == NIL) return -1;
  MMechostr(16, "Channel of socket %d: its peer ended its side, answers still to send\n", id);
  machine = m;
  auto tcp = socket->getTCPSocket();
  if (tcp) tcp->tellWhenEmpty();
  draining[id] = Draining{Clock::now(), queuedBytes(id)};
  if (!sweeper) sweeper = mt_start(1000, 0, sweep);
  return -1;
}

int SCdrainWritten(Mmachine* m, int id) {
  if (draining.find(id) == draining.end()) return 0;
  return writeOwed(m, id);
}

void SCdrainForget(int id) { draining.erase(id); }
