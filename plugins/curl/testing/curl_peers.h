// The loopback peers of the in-process HTTP request tests: peers.sh started in a fresh folder on a
// free port, in a process group of its own that is stopped with the object.
#pragma once

#include <string>
#include <sys/types.h>

#include "testsupport/temp_folder.h"

class CurlPeers {
 public:
  explicit CurlPeers(int bigMegabytes = 1);
  ~CurlPeers();
  CurlPeers(const CurlPeers&) = delete;
  CurlPeers& operator=(const CurlPeers&) = delete;

  bool ready() const { return group_ > 0; }
  int port() const { return port_; }
  const TempFolder& folder() const { return folder_; }
  // URLs of nginx over HTTP and HTTPS, and of the echo server.
  std::string http(const std::string& path) const { return url("http://127.0.0.1:", path); }
  std::string https(const std::string& path) const { return url("https://127.0.0.2:", path); }
  std::string echo(const std::string& path) const { return url("http://127.0.0.3:", path); }

 private:
  std::string url(const char* prefix, const std::string& path) const;
  TempFolder folder_;
  int port_ = 0;
  pid_t group_ = -1;
};
