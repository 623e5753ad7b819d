// The HTTP server package (see http_server.h): the socket handler frames one request per
// connection, hands it to the script and writes the answer; the natives start and stop servers and
// queue answers.
#include "net/http_server.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/tcp_server_common.h"
#include "objects.h"
#include "packages.h"
#include "partitions.h"
#include "string_values.h"

// Takes a connection from accept to close, its stage held in the connection's `state` flags.
// Socket events enter at ZELMHttpEvent; readRequest gathers bytes until the header and the
// announced body are in, and dispatch then calls the script's request callback once. Text the
// callback returns completes the answer; without it the connection stays pending, and later
// natives add text or a file. Answers leave through writeAnswer, which also decides when to close.
// A callback or a failed send can end the connection midway, so dispatch and the event handler
// look it up again by socket and serial.
int HTTPserver_type = -1;
int HTTPcon_type = -1;
int32_t maxpostsize = HTTP_DEFAULT_MAXPOSTSIZE;
std::chrono::milliseconds HTTPidleTimeout(60000);

namespace {

constexpr size_t HTTP_READ_MAX = 16383;
constexpr size_t FILE_CHUNK = 65536;

int HTTPserver_destroy(Mmachine* m, intptr_t handle, int32_t value) {
  SRVdestroyServer(m, handle, value, "HTTPserver: closing server on port %d\n");
  return 0;
}

int HTTPcon_destroy(Mmachine* m, intptr_t handle, int32_t value) {
  SRVdestroyConnection(m, handle, value);
  return 0;
}

const ServerKind httpKind = {
    &HTTPserver_type, &HTTPcon_type, ZELMHttpEvent, CON_READING, false,
    "HTTPserver: accept failed (%d)\n", "HTTPserver: accept: server object not found !?\n",
    &netLimits.httpConnectionsPerPeer, "HTTPserver: too many connections from %s, refused\n",
};

constexpr char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
using Clock = std::chrono::steady_clock;

// The announced body length of the header that ends at `end`, or -1 without a readable one; its
// digits as sent go to `digits`. The header name is matched whatever its letter case.
long long contentLength(const std::string& request, size_t end, std::string& digits) {
  static const char name[] = "content-length";
  // Starting at the first line break skips the request line, so a colon in its URL is never taken
  // for the end of a header name.
  size_t line = request.find("\r\n");
  while (line != std::string::npos && line < end) {
    size_t start = line + 2;
    size_t next = request.find("\r\n", start);
    if (next == std::string::npos || next > end) next = end;
    size_t colon = request.find(':', start);
    bool named = colon < next && colon - start == sizeof name - 1;
    if (named && strncasecmp(request.c_str() + start, name, colon - start) == 0) {
      size_t i = colon + 1;
      while (i < next && (request[i] == ' ' || request[i] == '\t')) i++;
      if (i == next || !isdigit(static_cast<unsigned char>(request[i]))) return -1;
      size_t first = i;
      while (i < next && isdigit(static_cast<unsigned char>(request[i]))) i++;
      digits = request.substr(first, i - first);
      long long length = 0;
      for (char d : digits) {
        length = length * 10 + (d - '0');
        // Stops the sum before it can overflow: twenty nines end at 9999999999999, the first
        // prefix above 2^40, and `digits` still holds them all for the log.
        if (length > (1LL << 40)) break;  // far past any limit: stays "too long"
      }
      return length;
    }
    line = next == end ? std::string::npos : next;
  }
  return -1;
}

// Closes a request that has not completed within the idle time-out, or whose header is not complete
// by its deadline: a client that trickles a byte now and then cannot hold its connection for ever.
void armIdle(ServerConnection& c) {
  SSocket* socket = c.socket;
  uint64_t serial = c.serial;
  auto expiry = Clock::now() + HTTPidleTimeout;
  // An unset deadline means no byte has come yet, and time_point::max() that the header is
  // complete; in both cases the idle time decides. With 60 s of idle time and a deadline at 10 s,
  // a byte at 9 s moves the idle expiry to 69 s, but the wait still ends at 10 s.
  bool headerFirst = c.headerDeadline != Clock::time_point{} && c.headerDeadline < expiry;
  c.idle.expires_at(headerFirst ? c.headerDeadline : expiry);
  c.idle.async_wait([socket, serial, headerFirst](const boost::system::error_code& error) {
    if (error) return;
    ServerConnection* c = SRVconnectionIf(socket, serial);
    // Needed besides the cancel in dispatch: a handler already queued when the timer is cancelled
    // still runs without an error.
    if (!c || !(c->state & CON_READING)) return;
    MMechostr(16, headerFirst ? "HTTPserver: request header not complete in time, connection closed\n"
                              : "HTTPserver: idle connection closed\n");
    SRVclose(&mzelm, socket);
  });
}

// Sends what the connection may send now; closes it when its answer is complete.
void writeAnswer(Mmachine* m, SSocket* socket) {
  ServerConnection* c = SRVsendQueued(m, socket);
  if (!c) return;
  // Queued text goes out in full before any file byte, so a header sent with HTTPsend precedes its
  // file. The write event calls this function again for the rest.
  if (!c->out.empty()) {
    SRVarmWrite(*c);
    return;
  }
  // Without CON_PENDING nothing more can follow, so a drained queue ends the answer; an empty
  // answer closes here without sending a byte.
  if (!(c->state & CON_PENDING)) {
    SRVclose(m, socket);
    return;
  }
  if (c->file) {
    std::string chunk;
    chunk.swap(c->fileRest);
    for (;;) {
      if (chunk.empty()) {
        chunk.resize(FILE_CHUNK);
        size_t got = fread(&chunk[0], 1, FILE_CHUNK, c->file);
        chunk.resize(got);
        // A read error returns 0 just as the end of the file does; either way the connection
        // closes, without waiting for CON_END.
        if (got == 0) {
          SRVclose(m, socket);
          return;
        }
        MMechostr(8, "read %d bytes from file\n", static_cast<int>(got));
      }
      int sent = SRVsend(*c, chunk.data(), chunk.size());
      if (sent < 0) {
        SRVclose(m, socket);
        return;
      }
      if (static_cast<size_t>(sent) < chunk.size()) {
        // Of a 65536-byte chunk with 40000 bytes sent, 25536 stay here and go first at the next
        // write event.
        c->fileRest = chunk.substr(static_cast<size_t>(sent));
        SRVarmWrite(*c);
        return;
      }
      chunk.clear();
    }
  }
  // A pending connection with nothing to send stays open for further HTTPsend calls until
  // McloseHTTPcon sets CON_END.
  if (c->state & CON_END) SRVclose(m, socket);
}

void overflow(Mmachine* m, SSocket* socket, const std::string& size) {
  MMechostr(16, "POST overflow: %s/%d\n", size.c_str(), maxpostsize);
  SRVclose(m, socket);
}

// Answers 503 and closes: the bodies held by every connection would pass their budget.
void refuseBody(Mmachine* m, ServerConnection* c, long long length) {
  MMechostr(16, "HTTPserver: body of %lld bytes refused, %lld held of %lld\n", length,
            static_cast<long long>(SRVbodiesHeld()), static_cast<long long>(NLhttpBodyBudget()));
  c->out = kBusyAnswer;
  // Clearing CON_READING makes readRequest drop body bytes that still arrive, and leaving out
  // CON_PENDING makes writeAnswer close after the 503.
  SRVsetState(m, *c, CON_DISPATCHED);
  writeAnswer(m, c->socket);
}

// Hands the complete request to the script and takes its answer.
int dispatch(Mmachine* m, ServerConnection* c) {
  SSocket* socket = c->socket;
  uint64_t serial = c->serial;
  c->idle.cancel();
  std::string request;
  request.swap(c->in);
  c->scanFrom = 0;
  SRVreleaseBody(*c);
  // Set before the callback runs: a native it calls, such as HTTPsend, would otherwise have
  // writeAnswer close the connection after the first piece.
  SRVsetState(m, *c, CON_DISPATCHED | CON_PENDING);
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, HTTPcon_type, reinterpret_cast<intptr_t>(socket), CON_SLOT_DATA);
  if (k == 0) k = Mpushstrblocn(m, request.data(), static_cast<int32_t>(request.size()));
  if (k == 0) k = OBJcallreflex(m, 1) == 0 ? 0 : 1;
  else k = 1;
  // The callback's result lies just above the restored stack top.
  int32_t result = k == 0 ? m->tapeEnd[m->pp - 2] : NIL;
  m->pp = pp;
  // The callback may have closed the connection, so `c` must not be used until it is looked up
  // again.
  c = SRVconnectionIf(socket, serial);
  if (!c) return 0;
  std::string answer;
  if (k == 0 && SRVstringOf(m, result, answer)) {
    // Appended, since the callback may have queued text of its own that is not sent yet.
    c->out += answer;
    SRVsetState(m, *c, CON_DISPATCHED);
    writeAnswer(m, socket);
  } else if (!SRVisSupervisor() && SRVcountPending(httpKind) > maxsock) {
    MMechostr(2, "HTTP Full\n");
    SRVclose(m, socket);
    return SRVexecCommand(m, "_fullserver");
  }
  if ((c = SRVconnectionIf(socket, serial))) SRVarmRead(*c);
  return 0;
}

void readRequest(Mmachine* m, ServerConnection* c) {
  SSocket* socket = c->socket;
  std::string bytes;
  int n = SRVreceive(*c, bytes, HTTP_READ_MAX);
  if (n == -2) {
    SRVarmRead(*c);
    return;
  }
  if (!(c->state & CON_READING)) {
    // The request went to the script: what comes after it is dropped, and a client that shut its
    // side down still gets its answer.
    if (n < 0) {
      SRVclose(m, socket);
    } else if (n == 0) {
      // No new read is armed here: an ended stream stays readable and would raise the event again
      // and again.
      c->peerEnded = true;
    } else {
      SRVarmRead(*c);
    }
    return;
  }
  if (n <= 0) {
    SRVclose(m, socket);
    return;
  }
  if (!SRVhasReflex(m, *c, CON_SLOT_DATA)) {
    SRVarmRead(*c);
    return;
  }
  SRVcount(m, *c, TSRV_RECEIVED, n);
  // The clock starts at the first byte, not at accept, and later bytes do not move it.
  if (c->in.empty() && c->headerDeadline == Clock::time_point{})
    c->headerDeadline = Clock::now() + std::chrono::seconds(netLimits.httpHeaderSeconds);
  c->in += bytes;
  if (maxpostsize != 0 && c->in.size() > static_cast<size_t>(maxpostsize)) {
    overflow(m, socket, std::to_string(c->in.size()));
    return;
  }
  size_t end = c->in.find("\r\n\r\n", c->scanFrom);
  if (end == std::string::npos || end > HTTP_HEADER_LIMIT) {
    if (c->in.size() > HTTP_HEADER_LIMIT) {
      MMechostr(16, "HTTPserver: header too long\n");
      SRVclose(m, socket);
      return;
    }
    // The end marker may be split between two reads, so the last three bytes are searched again:
    // after 18 bytes the next search starts at 15.
    c->scanFrom = c->in.size() > 3 ? c->in.size() - 3 : 0;
    armIdle(*c);
    SRVarmRead(*c);
    return;
  }
  // The header is complete: only the idle time-out applies to the body.
  c->headerDeadline = Clock::time_point::max();
  std::string digits;
  long long length = contentLength(c->in, end, digits);
  if (length >= 0) {
    if (maxpostsize != 0 && length > maxpostsize) {
      overflow(m, socket, digits);
      return;
    }
    // Runs for each piece of the body, so `bodyHeld` keeps the share from being taken twice. The
    // announced length is held before the body arrives.
    if (c->bodyHeld == 0 && length > 0 && !SRVholdBody(*c, length, NLhttpBodyBudget())) {
      refuseBody(m, c, length);
      return;
    }
    // With a length of 10 and 4 bytes after the blank line this waits; at 10 it dispatches. A
    // header without a readable length is dispatched at once.
    if (static_cast<long long>(c->in.size() - (end + 4)) < length) {
      armIdle(*c);
      SRVarmRead(*c);
      return;
    }
  }
  dispatch(m, c);
}

}  // namespace

const NativeDefinition HTTPserverNatives[HTTP_SERVER_NATIVE_COUNT] = {
    {"HTTPserver", NATIVE_TYPE, nullptr, 0},
    {"HTTPcon", NATIVE_TYPE, nullptr, 0},
    {"startHTTPserver", 4, "fun [Chn I fun [HTTPcon u0 S] S u0] HTTPserver", NATIVE_FUNCTION(MstartHTTPserver)},
    {"closeHTTPserver", 1, "fun [HTTPserver] I", NATIVE_FUNCTION(McloseHTTPserver)},
    {"HTTPsend", 2, "fun [HTTPcon S] I", NATIVE_FUNCTION(MHTTPsend)},
    {"closeHTTPcon", 1, "fun [HTTPcon] I", NATIVE_FUNCTION(McloseHTTPcon)},
    {"rflHTTPclose", 3, "fun [HTTPcon fun [HTTPcon u0] u1 u0] HTTPcon", NATIVE_FUNCTION(MrflHTTPclose)},
    {"getHTTPstats", 1, "fun [HTTPserver] [I I I]", NATIVE_FUNCTION(MgetHTTPstats)},
    {"getHTTPclientIP", 1, "fun [HTTPcon] S", NATIVE_FUNCTION(MgetHTTPclientIP)},
    {"getHTTPbufferSize", 1, "fun [HTTPcon] I", NATIVE_FUNCTION(MgetHTTPbufferSize)},
    {"HTTPsendFile", 2, "fun [HTTPcon P] I", NATIVE_FUNCTION(MHTTPsendFile)},
    {"setHTTPmaxpostsize", 1, "fun [I] I", NATIVE_FUNCTION(MsetHTTPmaxpostsize)},
    {"rflHTTPaccept", 3, "fun [HTTPserver fun [HTTPcon u0] u1 u0] HTTPserver", NATIVE_FUNCTION(MrflHTTPaccept)},
};

int ZELMloadHTTPserver(Mmachine* m) {
  maxpostsize = HTTP_DEFAULT_MAXPOSTSIZE;
  int k = PKhardpak2(m, "HTTPserver.pkg2.0", HTTP_SERVER_NATIVE_COUNT, HTTPserverNatives);
  HTTPserver_type = OBJregister(2, 0, HTTPserver_destroy, "HTTPSERVER");
  HTTPcon_type = OBJregister(3, 0, HTTPcon_destroy, "HTTPCON");
  return k;
}

int ZELMHttpEvent(Mmachine* m, SSocket* socket, int event, int error) {
  if (event == FD_ACCEPT) {
    SRVaccept(m, httpKind, error ? nullptr : socket);
    ServerConnection* c = error ? nullptr : SRVconnection(socket);
    if (c) armIdle(*c);
    return 0;
  }
  // Each connection's waits are armed by the steps below, never by the socket layer's cycle.
  ServerConnection* c = SRVconnection(socket);
  if (!c) return 1;
  if (event == FD_READ) c->readArmed = false;
  if (event == FD_WRITE) c->writeArmed = false;
  if (error) {
    SRVclose(m, socket);
    return 1;
  }
  uint64_t serial = c->serial;
  switch (event) {
    case FD_READ:
      readRequest(m, c);
      break;
    case FD_WRITE:
      writeAnswer(m, socket);
      if ((c = SRVconnectionIf(socket, serial))) SRVarmRead(*c);
      break;
    case FD_CLOSE:
      SRVclose(m, socket);
      break;
    default:
      break;
  }
  return 1;
}

int MstartHTTPserver(Mmachine* m) { return SRVstartServer(m, httpKind); }

int McloseHTTPserver(Mmachine* m) { return SRVcloseServer(m, httpKind); }

int MrflHTTPaccept(Mmachine* m) { return OBJaddreflex(m, HTTPserver_type, SERVER_SLOT_ACCEPT); }

int MrflHTTPclose(Mmachine* m) { return OBJaddreflex(m, HTTPcon_type, CON_SLOT_CLOSE); }

int MgetHTTPstats(Mmachine* m) { return SRVstats(m); }

int MgetHTTPclientIP(Mmachine* m) { return SRVclientIP(m); }

int MHTTPsend(Mmachine* m) { return SRVqueueText(m, writeAnswer); }

int McloseHTTPcon(Mmachine* m) {
  ServerConnection* c = SRVconnectionOfValue(m, MMget(m, 0));
  if (!c) {
    MMset(m, 0, ITOO(1));
    return 0;
  }
  MMset(m, 0, ITOO(0));
  if (c->state & CON_READING) {
    SRVclose(m, c->socket);
    return 0;
  }
  // Added to the flags rather than replacing them, so text or a file still being sent goes out
  // before the close.
  SRVsetState(m, *c, c->state | CON_END);
  writeAnswer(m, c->socket);
  return 0;
}

int MgetHTTPbufferSize(Mmachine* m) {
  int32_t con = MMget(m, 0);
  if (con == NIL) return 0;
  ServerConnection* c = SRVconnectionOfValue(m, con);
  size_t size = !c ? 0 : (c->state & CON_READING) ? c->in.size() : c->out.size();
  MMset(m, 0, ITOO(static_cast<int32_t>(size)));
  return 0;
}

int MHTTPsendFile(Mmachine* m) {
  int32_t file = MMpull(m);
  int32_t con = MMget(m, 0);
  ServerConnection* c = con == NIL || file == NIL ? nullptr : SRVconnectionOfValue(m, con);
  if (!c || c->file || MMfetch(m, OTOP(con), CON_FILE) != NIL) {
    MMset(m, 0, NIL);
    return 0;
  }
  // The reference holds a path that the partitions' lookup gave the script; only a regular file
  // of that path is streamed.
  std::string path;
  // A path with a zero byte inside is refused, as fopen would open only the part before it: for a
  // 10-byte value whose zero follows `a.txt`, strlen gives 5.
  bool named = SRVstringOf(m, file, path) && path.size() == strlen(path.c_str());
  FILE* f = named ? zelm_fopen(path.c_str(), "rb") : nullptr;
  struct stat info;
  // Opening a directory for reading can succeed, so the type is checked, and on the open handle,
  // so that the path cannot change in between.
  if (f && (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode))) {
    fclose(f);
    f = nullptr;
  }
  if (!f) {
    MMechostr(16, "Cannot Open file %s\n", path.c_str());
    MMset(m, 0, NIL);
    return 0;
  }
  c->file = f;
  MMstore(m, OTOP(con), CON_FILE, file);
  // Stored before sending, as a short file may go out whole and close the connection within
  // writeAnswer.
  MMset(m, 0, ITOO(0));
  writeAnswer(m, c->socket);
  return 0;
}

int MsetHTTPmaxpostsize(Mmachine* m) {
  int32_t size = MMget(m, 0);
  // NIL or a negative size leaves the limit alone, so NIL serves to ask for it.
  if (size != NIL && OTOI(size) >= 0) maxpostsize = OTOI(size);
  MMset(m, 0, ITOO(maxpostsize));
  return 0;
}
