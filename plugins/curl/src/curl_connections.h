// The connections that a thread's transfers leave open for its next ones, so that a script's
// sequential requests to one server pay one TCP connection instead of one each. Used by the
// transfers (SCurl::Perform) on the pool's workers and on the VM thread; the unload frees the VM
// thread's, every worker frees its own as it ends.
#pragma once

#include <curl/curl.h>

class SCurlConnections {
 public:
  // The connection cache of the calling thread, made at its first call; null when libcurl cannot
  // make one (the transfer then connects afresh, as it would without a cache).
  static CURLSH* ofThisThread();
  // Closes the calling thread's cached connections. No transfer may be running on this thread.
  static void releaseThisThread();
};
