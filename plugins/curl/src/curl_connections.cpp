// The per-thread connection caches and multi handles (see curl_connections.h). libcurl documents its
// shared connection cache as unsafe between concurrent threads, so no cache is ever shared: each
// thread's is a share object used only by the easy handles that thread performs, and needs no lock.
#include "curl_connections.h"

namespace {

// How long a transfer waits for its sockets before libcurl looks at it again (its progress callback
// notices a kill), as curl_easy_perform waits.
const int POLL_MS = 1000;

struct ThreadCache {
  CURLSH* share = nullptr;
  CURLM* multi = nullptr;
  ~ThreadCache() { release(); }
  void release() {
    // Every easy handle of this thread was removed and cleaned up by the transfer that ran it, so
    // neither is in use here.
    if (multi) curl_multi_cleanup(multi);
    multi = nullptr;
    if (share) curl_share_cleanup(share);
    share = nullptr;
  }
};

thread_local ThreadCache cache;

CURLcode failure(CURLMcode k) { return k == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT; }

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

CURLcode SCurlConnections::perform(CURL* h, long maxConnects) {
  if (!cache.multi) cache.multi = curl_multi_init();
  CURLM* multi = cache.multi;
  if (!multi) return curl_easy_perform(h);
  CURLMcode k = curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, maxConnects);
  if (k == CURLM_OK) k = curl_multi_add_handle(multi, h);
  if (k != CURLM_OK) return failure(k);
  int running = 1;
  k = curl_multi_perform(multi, &running);
  while (k == CURLM_OK && running) {
    k = curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr);
    if (k == CURLM_OK) k = curl_multi_perform(multi, &running);
  }
  CURLcode result = failure(k);
  if (k == CURLM_OK) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == h) result = message->data.result;
    }
  }
  curl_multi_remove_handle(multi, h);
  return result;
}

void SCurlConnections::releaseThisThread() { cache.release(); }
