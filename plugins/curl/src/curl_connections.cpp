// The per-thread connection caches (see curl_connections.h). libcurl documents its shared connection
// cache as unsafe between concurrent threads, so no cache is ever shared: each thread's is a share
// object used only by the easy handles that thread performs, and needs no lock.
#include "curl_connections.h"

namespace {

struct ThreadCache {
  CURLSH* share = nullptr;
  ~ThreadCache() { release(); }
  void release() {
    // Every easy handle of this thread is cleaned up by the transfer that made it, so the share is
    // no longer in use here.
    if (share) curl_share_cleanup(share);
    share = nullptr;
  }
};

thread_local ThreadCache cache;

}  // namespace

CURLSH* SCurlConnections::ofThisThread() {
  if (!cache.share) {
    CURLSH* share = curl_share_init();
    if (share && curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
      curl_share_cleanup(share);
      share = nullptr;
    }
    cache.share = share;
  }
  return cache.share;
}

void SCurlConnections::releaseThisThread() { cache.release(); }
