// The HTTP client package (see http_client.h): the request engine, the socket handler that streams
// the answer to the script, and the proxy setting.
#include "net/http_client.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "log.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/http_answer_end.h"
#include "net/net_limits.h"
#include "net/proxy_auth.h"
#include "net/sck.h"
#include "net/tcp_server_common.h"
#include "net/socks.h"
#include "objects.h"
#include "packages.h"
#include "settings.h"
#include "string_values.h"
#include "sys_proxy_natives.h"
#include "vm/interpreter_records.h"

int ObjInetType = -1;
std::string http_proxy_host;
int http_proxy_port = 0;
char autoHTTPproxy[256];
char autoSOCKSproxy[256];

namespace {

enum InetField : int32_t {
  INET_AUTH = 0,
  INET_REQUEST = 1,
  INET_SENT = 2,
  INET_FLAGS = 3,
  INET_ACCUMULATOR = 4,
  INET_DESTROYED = 5,
  INET_FIELDS = 6,
};

constexpr int INET_SLOT_ANSWER = 0;
constexpr int INET_READ_MAX = 16383;
constexpr size_t INET_URL_MAX = 1024;
// An answer header that has not ended within this many bytes ends the request.
constexpr size_t INET_HEADER_LIMIT = 65536;
const char DEFAULT_HEADERS[] = "User-Agent: ZELM\r\nPragma: no-cache\r\n";

// The native side of a request.
struct InetRequest {
  InetRequest(boost::asio::io_context& context, bool bodiless) : end(bodiless), idle(context) {}
  uint64_t serial = 0;
  std::string request;
  size_t sent = 0;
  int flags = 0;
  std::string header;
  bool headerPassed = false;
  int auth = 0;
  HttpAnswerEnd end;  // whether a close ends the answer or cuts it short
  boost::asio::steady_timer idle;
};

std::unordered_map<SSocket*, std::unique_ptr<InetRequest>> requests;
uint64_t nextSerial = 1;
std::string childProxy;

// The last host name resolved and its address.
std::string cachegethost;
boost::asio::ip::address cachegethostx;

InetRequest* requestOf(SSocket* socket) {
  auto it = requests.find(socket);
  return it == requests.end() ? nullptr : it->second.get();
}

int32_t valueOf(Mmachine* m, SSocket* socket) {
  int32_t record = OBJfindTH(m, ObjInetType, reinterpret_cast<intptr_t>(socket));
  return record < 0 ? NIL : MMfetch(m, record, OBJ_VALUE);
}

void storeField(Mmachine* m, SSocket* socket, int32_t field, int32_t word) {
  int32_t value = valueOf(m, socket);
  if (ISREF(value) && MMsize(m, OTOP(value)) >= INET_FIELDS) MMstore(m, OTOP(value), field, word);
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Header lines may not smuggle a line of their own or end the header early.
bool headerLinesAreSound(const std::string& headers) {
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find("\r\n", start);
    std::string line = headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.empty() || hasLineBreak(line)) return false;
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return true;
}

boost::asio::ip::address mygethost(const std::string& name) {
  if (!cachegethost.empty() && name == cachegethost) return cachegethostx;
  char text[SCK_TEXT_SIZE];
  if (!SCKgethostbyname(text, name.c_str(), sizeof text)) return boost::asio::ip::address_v4::any();
  cachegethost = name.substr(0, 1023);
  cachegethostx = SCKgetIpFromString(text);
  return cachegethostx;
}

struct Url {
  std::string host;
  int port = 80;
  std::string path;
};

bool decode_url(const std::string& url, Url& out) {
  if (url.size() < 7 || strncasecmp(url.c_str(), "http://", 7) != 0) return false;
  size_t slash = url.find('/', 7);
  std::string hostPart = url.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
  out.path = slash == std::string::npos ? "" : url.substr(slash + 1);
  size_t colon = hostPart.find(':');
  out.host = hostPart.substr(0, colon);
  if (colon != std::string::npos) {
    const char* digits = hostPart.c_str() + colon + 1;
    char* end = nullptr;
    long port = strtol(digits, &end, 10);
    if (end == digits || *end != 0 || port <= 0 || port > 65535) return false;
    out.port = static_cast<int>(port);
  }
  return !out.host.empty();
}

// A request that could not connect is told so through the socket layer's error path, after the
// native has returned.
void reportFailedConnection(SSocket* socket, uint64_t serial) {
  boost::asio::post(socket->getContext(), [socket, serial] {
    InetRequest* r = requestOf(socket);
    if (r && r->serial == serial) ZELMInetEvent(&mzelm, socket, FD_WRITE, 1);
  });
}

int DINETGetURLconnect(SSocket* socket, const boost::asio::ip::address& address, int port, const std::string& target) {
  MMechostr(16, "DINETGetURLconnect : %s\n", target.c_str());
  if (!SCKproxyConfigured() || SCKdirectRoad(address)) {
    socket->connect_async(address, port);
    return 0;
  }
  if (SOCKSconnect(socket, address, static_cast<uint16_t>(port)) != 0) {
    MMechostr(16, "DINETGetURLconnect : error connecting socket %d\n",
              static_cast<int>(reinterpret_cast<intptr_t>(socket)));
    return 1;
  }
  return 0;
}

// Builds the request text and starts its connection; null when it cannot start.
SSocket* DINETGetURLengine(const std::string& url, const std::string& method, const std::string* headers,
                           const std::string& data, std::string& request, bool& unreachable) {
  MMechostr(0, "DINETGetURLengine\n");
  unreachable = false;
  if (url.empty() || url.size() >= INET_URL_MAX || method.empty()) return nullptr;
  if (hasLineBreak(url) || hasLineBreak(method) || method.find(' ') != std::string::npos) return nullptr;
  if (headers && !headerLinesAreSound(*headers)) return nullptr;
  Url target;
  if (!decode_url(url, target)) return nullptr;
  const SCKkernelLinks& links = SCKgetKernelLinks();
  if (!links.context) return nullptr;

  bool proxy = !http_proxy_host.empty();
  bool viaProxy = false;
  // A name that does not resolve gives the unspecified address.
  boost::asio::ip::address address = SCKgetIpFromString(target.host.c_str());
  if (!address.is_unspecified()) {
    viaProxy = proxy && target.host != "127.0.0.1" && SKlocalIp(address) == 0;
  } else if (target.host.find('.') != std::string::npos) {
    if (proxy)
      viaProxy = true;
    else
      address = mygethost(target.host);
  } else {
    address = mygethost(target.host);
    viaProxy = proxy && (address.is_unspecified() || SKlocalIp(address) == 0);
  }

  std::string head;
  if (headers && !headers->empty()) {
    head = *headers;
    if (head.size() < 2 || head.compare(head.size() - 2, 2, "\r\n") != 0) head += "\r\n";
  }
  if (!viaProxy) {
    request = method + " /" + target.path + " HTTP/1.0\r\n" + (headers ? head : DEFAULT_HEADERS) + "Host: " +
              target.host + "\r\n";
  } else {
    std::string absolute = method + " http://" + target.host + ":" + std::to_string(target.port) + "/" + target.path +
                           " HTTP/1.0\r\n";
    const char* user = PROXYHTTP_IsAuthorized() ? PROXYHTTP_GetUserID() : nullptr;
    if (user)
      request = absolute + "Proxy-Authorization: Basic " + user + "\r\nHost: " + target.host + "\r\n";
    else
      request = absolute + head + "Host: " + target.host + "\r\n";
  }
  if (!data.empty() && data[0] != 0)
    request += "Content-length: " + std::to_string(data.size()) + "\r\n\r\n" + data;
  else
    request += "\r\n";

  std::string host = viaProxy ? http_proxy_host : target.host;
  int port = viaProxy ? http_proxy_port : target.port;
  if (viaProxy) address = SCKgetIpFromString(http_proxy_host.c_str());
  // Headers and bodies may carry credentials: only the destination and the method are logged.
  MMechostr(16, "** connecting to %s:%d, request: %s\n", host.c_str(), port, method.c_str());
  auto socket = std::make_unique<SSocket>(SSocket::TCP_CLIENT, *links.context, ZELMInetEvent, nullptr);
  if (address.is_unspecified()) {
    // An unknown name never connects to the any-address, which would reach this machine.
    unreachable = true;
    return socket.release();
  }
  if (DINETGetURLconnect(socket.get(), address, port, host + ":" + std::to_string(port))) return nullptr;
  return socket.release();
}

void armIdle(SSocket* socket, InetRequest& r);

// Stack: channel, the `count - 3` request arguments, callback, user value. The texts are taken at
// the depths given (-1: none).
int startRequest(Mmachine* m, int count, int methodAt, int urlAt, int headersAt, int dataAt, int flagsAt) {
  std::string method = "GET", url, headers, data;
  bool ok = SRVstringOf(m, MMget(m, urlAt), url);
  if (methodAt >= 0) ok = ok && SRVstringOf(m, MMget(m, methodAt), method);
  bool hasHeaders = headersAt < 0 || SRVstringOf(m, MMget(m, headersAt), headers);
  if (headersAt < 0) headers = DEFAULT_HEADERS;
  if (dataAt >= 0) SRVstringOf(m, MMget(m, dataAt), data);
  int32_t flagsWord = MMget(m, flagsAt);
  int flags = flagsWord == NIL ? 0 : OTOI(flagsWord);
  std::string request;
  bool unreachable = false;
  SSocket* socket = ok ? DINETGetURLengine(url, method, hasHeaders ? &headers : nullptr, data, request, unreachable)
                       : nullptr;
  if (!socket) {
    m->pp += count - 1;
    MMset(m, 0, NIL);
    return 0;
  }
  int k = MMpush(m, ITOO(0));
  if (!k) k = Mpushstrblocn(m, request.data(), static_cast<int32_t>(request.size()));
  if (!k) k = MMpush(m, ITOO(0));
  if (!k) k = MMpush(m, ITOO(flags));
  if (!k) k = Mpushstrblocn(m, "", 0);
  if (!k) k = MMpush(m, ITOO(0));
  if (!k) k = MMpush(m, ITOO(INET_FIELDS));
  if (!k) k = MBdeftab(m);
  // Stack: channel, arguments, callback, user, value; OBJcreate wants a channel under the value.
  if (!k) k = MMpush(m, MMget(m, count));
  if (!k) k = MMpush(m, MMget(m, 1));
  if (!k) k = OBJcreate(m, ObjInetType, reinterpret_cast<intptr_t>(socket), -1, 0);
  if (k) {
    delete socket;
    return -1;
  }
  m->pp++;
  auto entry = std::make_unique<InetRequest>(socket->getContext(), method == "HEAD");
  entry->serial = nextSerial++;
  entry->request = request;
  entry->flags = flags;
  uint64_t serial = entry->serial;
  armIdle(socket, *entry);
  requests[socket] = std::move(entry);
  if (unreachable) reportFailedConnection(socket, serial);
  MMset(m, count, MMget(m, 0));
  MMset(m, count - 1, MMget(m, 2));
  MMset(m, count - 2, MMget(m, 1));
  m->pp += count - 2;
  return OBJaddreflex(m, ObjInetType, INET_SLOT_ANSWER);
}

// Calls the answer callback with (data or NIL, code); the stack is left as it was.
int answer(Mmachine* m, SSocket* socket, const std::string* data, int code) {
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, ObjInetType, reinterpret_cast<intptr_t>(socket), INET_SLOT_ANSWER);
  if (k == 0) {
    k = data ? Mpushstrblocn(m, data->data(), static_cast<int32_t>(data->size())) : MMpush(m, NIL);
    if (!k) k = MMpush(m, ITOO(code));
    if (!k) k = OBJcallreflex(m, 2);
  } else {
    k = 0;
  }
  m->pp = pp;
  return k;
}

// The final callback, then the request's deletion.
int endRequest(Mmachine* m, SSocket* socket, int code) {
  InetRequest* r = requestOf(socket);
  if (!r) return 1;
  uint64_t serial = r->serial;
  answer(m, socket, nullptr, code);
  r = requestOf(socket);
  if (r && r->serial == serial) OBJdelTH(m, ObjInetType, reinterpret_cast<intptr_t>(socket));
  return 1;
}

int authorise(Mmachine* m, SSocket* socket, InetRequest& r) {
  int id = static_cast<int>(reinterpret_cast<intptr_t>(socket));
  if (PROXYHTTP_IsAuthorizationRejected(r.request.c_str())) {
    MMechostr(16, "socket : authentication already present in request ==> authentication rejected, force the user "
                  "to authenticate again\n");
    return PROXYHTTP_AskAuthInfos(m, 15, id, 1);
  }
  if (PROXYHTTP_IsAuthorized()) {
    MMechostr(16, "socket : already have authentication infos : call authorization procedure\n");
    return PROXYHTTP_Authorization(m, socket);
  }
  MMechostr(16, "socket : need authentication infos : ask the main machine to get them\n");
  return PROXYHTTP_AskAuthInfos(m, 15, id, 0);
}

// Ends a request whose server has been silent for the idle time-out.
void armIdle(SSocket* socket, InetRequest& r) {
  uint64_t serial = r.serial;
  r.idle.expires_after(std::chrono::seconds(netLimits.httpClientIdleSeconds));
  r.idle.async_wait([socket, serial](const boost::system::error_code& error) {
    InetRequest* r = error ? nullptr : requestOf(socket);
    if (!r || r->serial != serial) return;
    MMechostr(16, "INET: no answer within %d s, request ended\n", netLimits.httpClientIdleSeconds);
    endRequest(&mzelm, socket, 2);
  });
}

// One read of the answer; 1 once the request has ended.
int readAnswer(Mmachine* m, SSocket* socket) {
  MMechostr(16, "FD_READ\n");
  std::string bytes;
  int n = socket->recv(INET_READ_MAX, bytes);
  InetRequest* r = requestOf(socket);
  if (!r) return 1;
  // The end of the stream is the normal end, unless the answer announced more; a failed receive
  // is told apart.
  if (n == 0 && !r->end.whole()) {
    MMechostr(16, "INET: the connection closed before the end of the answer\n");
    return endRequest(m, socket, 2);
  }
  if (n == 0) return endRequest(m, socket, 1);
  if (n < 0) return endRequest(m, socket, 2);
  r->end.feed(bytes.data(), bytes.size());
  armIdle(socket, *r);
  if ((r->flags & INET_HEADER) || r->headerPassed) return answer(m, socket, &bytes, 0) ? 1 : 0;
  r->header += bytes;
  size_t end = r->header.find("\r\n\r\n");
  if (end == std::string::npos) return r->header.size() > INET_HEADER_LIMIT ? endRequest(m, socket, 2) : 0;
  if (PROXYHTTP_IsAuthenticated(r->header.c_str(), static_cast<int>(end + 4))) {
    MMechostr(16, "socket : a 407 Http error is detected. Put a flag on to ask authentication\n");
    r->auth = 2;
    storeField(m, socket, INET_AUTH, ITOO(2));
    return 0;
  }
  std::string body = r->header.substr(end + 4);
  r->header.clear();
  r->headerPassed = true;
  storeField(m, socket, INET_ACCUMULATOR, NIL);
  return answer(m, socket, &body, 0) ? 1 : 0;
}

int InetDestroy(Mmachine* m, intptr_t handle, int32_t value) {
  if (ISREF(value) && MMsize(m, OTOP(value)) >= INET_FIELDS) MMstore(m, OTOP(value), INET_DESTROYED, ITOO(1));
  SSocket* socket = reinterpret_cast<SSocket*>(handle);
  requests.erase(socket);
  SCKclose(socket);
  return 0;
}

void copyText(char* out, const char* text) {
  snprintf(out, 256, "%s", text ? text : "");
}

}  // namespace

const NativeDefinition INETnatives[INET_NATIVE_COUNT] = {
    {"INET", NATIVE_TYPE, nullptr, 0},
    {"INETGetURL", 5, "fun [Chn S I fun [INET u0 S I] u1 u0] INET", NATIVE_FUNCTION(DINETGetURL)},
    {"INETGetURLex", 7, "fun [Chn S S S I fun [INET u0 S I] u1 u0] INET", NATIVE_FUNCTION(DINETGetURLex)},
    {"INETGetURLex2", 8, "fun [Chn S S S S I fun [INET u0 S I] u1 u0] INET", NATIVE_FUNCTION(DINETGetURLex2)},
    {"INETStopURL", 1, "fun [INET] INET", NATIVE_FUNCTION(DINETStopURL)},
    {"INET_HEADER", NATIVE_CONSTANT, "I", ITOO(INET_HEADER)},
    {"INETsetProxy", 1, "fun [S] S", NATIVE_FUNCTION(INETsetProxy)},
    {"INETgetProxy", 0, "fun [] S", NATIVE_FUNCTION(INETgetProxy)},
    {"INETdisableProxy", 0, "fun [] I", NATIVE_FUNCTION(DINETdisableProxy)},
};

void set_proxy() {
  http_proxy_host.clear();
  http_proxy_port = 0;
  std::string text = HTTPproxy;
  if (text.empty() || text == "no") {
    MMechostr(1, "HTTP direct Connection\n\n");
    return;
  }
  if (text == "ie") {
    MMechostr(1, "HTTP Wininet Connection\n\n");
    return;
  }
  // Children inherit the setting through their own environment, unless the process has one.
  if (childProxy.empty() && !getenv("http_proxy")) childProxy = "http://" + text;
  if (text.size() >= 7 && strncasecmp(text.c_str(), "http://", 7) == 0) text.erase(0, 7);
  if (!text.empty() && text.back() == '/') text.pop_back();
  size_t colon = text.find(':');
  std::string host = text.substr(0, colon);
  long port = 80;
  if (colon != std::string::npos) {
    char* end = nullptr;
    port = strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != 0 || port <= 0 || port > 65535) host.clear();
  }
  if (host.empty()) {
    MMechostr(1, "HTTP direct Connection\n\n");
    return;
  }
  http_proxy_host = host;
  http_proxy_port = static_cast<int>(port);
  MMechostr(1, "HTTP Connection via %s:%d\n\n", http_proxy_host.c_str(), http_proxy_port);
}

void auto_detect_proxy() {
  http_proxy_host.clear();
  autoHTTPproxy[0] = 0;
  autoSOCKSproxy[0] = 0;
  const char* detected = getenv("HTTP_PROXY");
  // A value that does not fit the setting is not cut into another host name.
  if (detected && strlen(detected) < sizeof autoHTTPproxy) copyText(autoHTTPproxy, detected);
  if (!autoHTTPproxy[0]) copyText(autoHTTPproxy, "no");
  if (!autoSOCKSproxy[0]) copyText(autoSOCKSproxy, "no");
  MMechostr(16, "autoHTTPproxy=%s\n", autoHTTPproxy);
  MMechostr(16, "autoSOCKSproxy=%s\n", autoSOCKSproxy);
  if (!HTTPproxy[0]) copyText(HTTPproxy, autoHTTPproxy);
  set_proxy();
  // The detected SOCKS text is "no": the SOCKS proxy is cleared and its mask reset.
  SCdefinesocks2(autoSOCKSproxy, nullptr);
}

const char* INETproxyForChildren() { return childProxy.empty() ? nullptr : childProxy.c_str(); }

int ZELMloadHTTP(Mmachine* m) {
  http_proxy_host.clear();
  auto_detect_proxy();
  ObjInetType = OBJregister(1, 0, InetDestroy, "INET");
  if (ObjInetType < 0) return -1;
  cachegethost.clear();
  return PKhardpak2(m, "INET.pkg", INET_NATIVE_COUNT, INETnatives);
}

int ZELMInetEvent(Mmachine* m, SSocket* socket, int event, int error) {
  InetRequest* r = requestOf(socket);
  if (!r) return error ? 1 : 0;
  if (error) {
    if (r->auth < 2) {
      MMechostr(16, "EndHTTP: %d %d(%d,%d,%d)\n", event, error, 2, 1, 32);
      return endRequest(m, socket, error == -1 ? 1 : 2);
    }
    MMechostr(16, "socket : the request has to be authorized by the http proxy\n");
    r->auth = 0;
    storeField(m, socket, INET_AUTH, ITOO(0));
    int k = authorise(m, socket, *r);
    if (k) return k;
    if (!(r = requestOf(socket))) return 1;
  }
  switch (event) {
    case FD_WRITE: {
      if (r->sent >= r->request.size()) return 0;
      MMechostr(16, "FD_WRITE\n");
      int n = SCKsend(socket, r->request.data() + r->sent, static_cast<int>(r->request.size() - r->sent));
      if (n < 0) return endRequest(m, socket, 2);
      r->sent += static_cast<size_t>(n);
      storeField(m, socket, INET_SENT, ITOO(static_cast<int32_t>(r->sent)));
      armIdle(socket, *r);
      return 0;
    }
    case FD_READ:
      return readAnswer(m, socket);
    case FD_CLOSE: {
      MMechostr(16, "FD_CLOSE\n");
      MMechostr(16, "INET-Close socket, call Read\n");
      int k = 10;
      uint64_t serial = r->serial;
      for (; k > 0; k--) {
        r = requestOf(socket);
        if (!r || r->serial != serial || r->auth > 1) break;
        readAnswer(m, socket);
      }
      r = requestOf(socket);
      if (r && r->serial == serial) endRequest(m, socket, 2);
      MMechostr(16, "INET-End Close socket, k=%d\n", k);
      return 1;
    }
    default:
      return 0;
  }
}

int DINETGetURL(Mmachine* m) { return startRequest(m, 5, -1, 3, -1, -1, 2); }

int DINETGetURLex(Mmachine* m) { return startRequest(m, 7, 5, 4, -1, 3, 2); }

int DINETGetURLex2(Mmachine* m) { return startRequest(m, 8, 6, 5, 4, 3, 2); }

int DINETStopURL(Mmachine* m) {
  int32_t value = MMget(m, 0);
  if (value != NIL) OBJdelTM(m, ObjInetType, value);
  MMset(m, 0, NIL);
  return 0;
}

int INETsetProxy(Mmachine* m) {
  std::string text;
  if (SRVstringOf(m, MMget(m, 0), text) && text.size() < sizeof HTTPproxy && text.find('\0') == std::string::npos)
    copyText(HTTPproxy, text.c_str());
  else
    HTTPproxy[0] = 0;
  set_proxy();
  return 0;
}

int INETgetProxy(Mmachine* m) {
  if (http_proxy_host.empty()) return MMpush(m, NIL);
  std::string text = http_proxy_host + ":" + std::to_string(http_proxy_port);
  return Mpushstrbloc(m, text.c_str());
}

int DINETdisableProxy(Mmachine* m) {
  copyText(HTTPproxy, "no");
  set_proxy();
  return MMpush(m, NIL);
}
