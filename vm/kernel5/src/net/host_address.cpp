// Network start-up and host addressing (see host_address.h).
#include "net/host_address.h"

#include <boost/asio.hpp>

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "log.h"

using boost::asio::ip::address;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;

address hostIPtab[SCK_HOST_TABLE_SIZE];
int nbIPtab = 0;
address localzelmIP;
char forcedIP[64] = "";
int MAXSOCKS = 0;
int maxsock = 0;
int MAXSOCKSE = 0;
const char* SCKpublicHost = "www.debian.org";
std::chrono::milliseconds SCKresolveTimeout(10000);

namespace {

enum class Lookup { TCP_ANY, UDP_V4 };

struct Resolution {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  boost::system::error_code error;
  std::vector<address> addresses;
};

// The system resolver cannot be interrupted, so it runs on a thread of its own with its own I/O
// context; past the time-out the caller goes on and the thread finishes and frees its state alone.
boost::system::error_code resolveWithin(const std::string& name, Lookup kind, std::vector<address>& out) {
  auto state = std::make_shared<Resolution>();
  std::thread([state, name, kind] {
    boost::asio::io_context io;
    boost::system::error_code error;
    std::vector<address> found;
    if (kind == Lookup::TCP_ANY) {
      tcp::resolver resolver(io);
      auto results = resolver.resolve(name, "", tcp::resolver::address_configured, error);
      if (!error)
        for (const auto& entry : results) found.push_back(entry.endpoint().address());
    } else {
      udp::resolver resolver(io);
      auto results = resolver.resolve(udp::v4(), name, "", udp::resolver::address_configured, error);
      if (!error)
        for (const auto& entry : results) found.push_back(entry.endpoint().address());
    }
    std::lock_guard<std::mutex> guard(state->lock);
    state->error = error;
    state->addresses = std::move(found);
    state->finished = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> guard(state->lock);
  if (!state->done.wait_for(guard, SCKresolveTimeout, [&] { return state->finished; }))
    return boost::asio::error::timed_out;
  out = state->addresses;
  return state->error;
}

void copyText(char* out, size_t size, const std::string& text) {
  if (!out || size == 0) return;
  snprintf(out, size, "%s", text.c_str());
}

// The outbound interface's address, learnt by routing a UDP socket towards a public host.
bool outboundAddress(address& out) {
  std::vector<address> found;
  if (resolveWithin(SCKpublicHost, Lookup::UDP_V4, found) || found.empty()) return false;
  boost::asio::io_context io;
  udp::socket probe(io);
  boost::system::error_code error;
  udp::endpoint target(found.front(), 0);
  probe.open(target.protocol(), error);
  if (!error) probe.connect(target, error);
  if (error) return false;
  udp::endpoint local = probe.local_endpoint(error);
  if (error) return false;
  out = local.address();
  return true;
}

}  // namespace

address SCKloopbackIP() {
  nbIPtab = 1;
  hostIPtab[0] = boost::asio::ip::address_v4::loopback();
  localzelmIP = hostIPtab[0];
  return localzelmIP;
}

address SCKgethostIP() {
  std::string name = SCKhostname();
  if (name != "localhost") {
    std::vector<address> found;
    if (resolveWithin(name, Lookup::TCP_ANY, found)) return SCKloopbackIP();
    int count = 0;
    for (const address& a : found) {
      if (!a.is_v4()) continue;
      if (count == SCK_HOST_TABLE_SIZE) break;
      hostIPtab[count++] = a;
    }
    if (count == 0) return SCKloopbackIP();
    nbIPtab = count;
    localzelmIP = hostIPtab[0];
    return localzelmIP;
  }
  address outbound;
  if (!outboundAddress(outbound)) return SCKloopbackIP();
  nbIPtab = 1;
  hostIPtab[0] = outbound;
  localzelmIP = outbound;
  return localzelmIP;
}

int SCKinit() {
  nbIPtab = 0;
  SCKloopbackIP();
  MAXSOCKS = 1000001;
  maxsock = 1000001;
  MAXSOCKSE = 1000;
  MMechostr(8, " Zelm Server allows for a maximum of %d sockets.\n", 1000001);
  MMechostr(1, "\n> Retrieving local host informations\n");
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local))
    MMechostr(1, "Date: %d-%02d-%02d %02d-%02d-%02d\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec);
  SCKgethostIP();
  MMechostr(1, "Hostname: %s\n", SCKhostname().c_str());
  for (int i = 0; i < nbIPtab; i++) MMechostr(1, "HostIP: %d:%s\n", i, hostIPtab[i].to_string().c_str());
  return 0;
}

std::string SCKhostname() {
  boost::system::error_code error;
  std::string name = boost::asio::ip::host_name(error);
  if (error) {
    MMechostr(2, "Hostname failed : %s\n", error.message().c_str());
    return std::string();
  }
  return name;
}

std::string SCKhostIP() { return localzelmIP.to_string(); }

int SCKgetnbIP() { return nbIPtab; }

int SCKgetnthIP(char* out, int index, size_t size) {
  if (nbIPtab <= 0) return 0;
  if (index < 0 || index >= nbIPtab) index = 0;
  copyText(out, size, hostIPtab[index].to_string());
  return 0;
}

char* SCKgetstringbyip(char* out, const address& a, int port, size_t size) {
  if (out && size > 0) snprintf(out, size, "%s:%d", a.to_string().c_str(), port);
  return out;
}

char* SCKgetstringbyip2(char* out, const address& a, size_t size) {
  copyText(out, size, a.to_string());
  return out;
}

bool SCKresolveAddress(const char* text, address& out) {
  out = boost::asio::ip::address_v4::any();
  if (!text) return true;
  boost::system::error_code error;
  address numeric = boost::asio::ip::make_address(text, error);
  if (!error) {
    out = numeric;
    return true;
  }
  std::vector<address> found;
  error = resolveWithin(text, Lookup::TCP_ANY, found);
  if (!error && found.empty()) error = boost::asio::error::host_not_found;
  if (error) {
    MMechostr(2, "Error resolving address: %s with %s\n", text, error.message().c_str());
    return false;
  }
  out = found.front();
  return true;
}

address SCKgetIpFromString(const char* text) {
  address a;
  SCKresolveAddress(text, a);
  return a;
}

char* SCKgethostbyname(char* out, const char* name, size_t size) {
  if (!name) return nullptr;
  std::vector<address> found;
  boost::system::error_code error = resolveWithin(name, Lookup::TCP_ANY, found);
  if (error) {
    MMechostr(2, "Error resolving address: %s with %s\n", name, error.message().c_str());
    return nullptr;
  }
  for (const address& a : found) {
    if (!a.is_v4()) continue;
    copyText(out, size, a.to_string());
    return out;
  }
  return nullptr;
}

int SCKgetnamebyIP(char* out, const char* text, size_t size) {
  if (!text) return 0;
  std::vector<address> found;
  boost::system::error_code error = resolveWithin(text, Lookup::TCP_ANY, found);
  if (error) {
    MMechostr(16, "Error resolving address: %s\n", error.message().c_str());
    return 0;
  }
  if (found.empty()) return 0;
  // A forward lookup names its result after the text it was given.
  copyText(out, size, text);
  return 1;
}

int SKlocalIp(const address&) { return 1; }

address SCKbindadress() {
  if (forcedIP[0] == 0) return boost::asio::ip::address_v4::any();
  return SCKgetIpFromString(forcedIP);
}

address SCKlocalconnection() {
  if (forcedIP[0] != 0) {
    address forced = SCKgetIpFromString(forcedIP);
    if (!forced.is_unspecified() || !forced.is_v4()) return forced;
  }
  return boost::asio::ip::address_v4::loopback();
}

int cutaddr(const char* text, std::string& host) {
  host.clear();
  if (!text) return -1;
  const char* colon = strchr(text, ':');
  if (!colon) {
    host = text;
    return -1;
  }
  host.assign(text, static_cast<size_t>(colon - text));
  long port = strtol(colon + 1, nullptr, 10);
  if (port > INT_MAX) return INT_MAX;
  if (port < INT_MIN) return INT_MIN;
  return static_cast<int>(port);
}
