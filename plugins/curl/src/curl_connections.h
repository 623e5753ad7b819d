// What a thread keeps between its transfers: the connections they leave open, so that a script's
// sequential requests to one server pay one TCP connection instead of one each, and the multi handle
// that runs them, made once instead of once per request. Used by the transfers (SCurl::Perform) on
// the pool's workers and on the VM thread; the unload frees the VM thread's, every worker frees its
// own as it ends.
#pragma once

#include <curl/curl.h>

class SCurlConnections {
 public:
  // The connection cache of the calling thread, made at its first call; null when libcurl cannot
  // make one (the transfer then connects afresh, as it would without a cache).
  static CURLSH* ofThisThread();
  // Runs the easy handle to its end on the calling thread's multi handle, as curl_easy_perform
  // would with a cache of `maxConnects` connections, and answers its result. The thread's host
  // cache outlives the transfer: a handle whose settings add to it for good (RESOLVE) or keep its
  // addresses (DNS_CACHE_TIMEOUT) must run through curl_easy_perform instead.
  static CURLcode perform(CURL* h, long maxConnects);
  // Closes the calling thread's cached connections and its multi handle. No transfer may be running
  // on this thread.
  static void releaseThisThread();
};
