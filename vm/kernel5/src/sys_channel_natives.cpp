// Channel and server natives of the system package, and the table of every channel, environment
// and host native (see sys_channel_natives.h). VM thread only.
#include "sys_channel_natives.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base_support.h"
#include "channels.h"
#include "environments.h"
#include "net/sck.h"
#include "objects.h"
#include "records.h"
#include "vm/vm_errors.h"

const NativeDefinition SCchannelHostNatives[SC_CHANNEL_HOST_NATIVE_COUNT] = {
    {"_channel", 0, "fun [] Chn", NATIVE_FUNCTION(SCchannel)},
    {"_setchannel", 1, "fun [Chn] Chn", NATIVE_FUNCTION(SCsetchannel)},
    {"_envchannel", 1, "fun [Chn] Env", NATIVE_FUNCTION(SCenvchannel)},
    {"_setenv", 2, "fun [Chn Env] I", NATIVE_FUNCTION(SCsetenv)},
    {"_chgchn", 2, "fun [Chn Chn] Chn", NATIVE_FUNCTION(SCchgchn)},
    {"_closechannel", 0, "fun [] I", NATIVE_FUNCTION(SCclosechannel)},
    {"_killchannel", 1, "fun [Chn] I", NATIVE_FUNCTION(SCkillchannel)},
    {"_closemachine", 0, "fun [] I", NATIVE_FUNCTION(SCclosemachine)},
    {"_closeserver", 1, "fun [Srv] I", NATIVE_FUNCTION(SCcloseserver)},
    {"_channelname", 1, "fun [Chn] S", NATIVE_FUNCTION(SCchannelname)},
    {"_channelIP", 1, "fun [Chn] S", NATIVE_FUNCTION(SCchannelIP)},
    {"_channelport", 1, "fun [Chn] I", NATIVE_FUNCTION(SCchannelport)},
    {"_channeltime", 1, "fun [Chn] I", NATIVE_FUNCTION(SCchanneltime)},
    {"_servertime", 1, "fun [Srv] I", NATIVE_FUNCTION(SCservertime)},
    {"_sendUDP", 2, "fun [S Comm] I", NATIVE_FUNCTION(SCsendUDP)},
    {"_sendUDPchn", 3, "fun [Chn S Comm] I", NATIVE_FUNCTION(SCsendUDPchn)},
    {"_envfirstname", 1, "fun [Env] S", NATIVE_FUNCTION(SCenvfirstname)},
    {"_removepkg", 1, "fun [Env] Env", NATIVE_FUNCTION(SCremovepkg)},
    {"_envList", 1, "fun [Chn] [[S S I S] r1]", NATIVE_FUNCTION(SCenvList)},
    {"_envHasFun", 2, "fun [Chn S] [S S I S]", NATIVE_FUNCTION(SCenvHasFun)},
    {"_envPkgIsLoaded", 2, "fun [Chn S] I", NATIVE_FUNCTION(SCenvPkgIsLoaded)},
    {"_envListInPkg", 2, "fun [Chn S] [[S S I] r1]", NATIVE_FUNCTION(SCenvListInPkg)},
    {"_hostname", 0, "fun [] S", NATIVE_FUNCTION(SChostname)},
    {"_hostIP", 0, "fun [] S", NATIVE_FUNCTION(SChostIP)},
    {"_setLocalIPnumber", 1, "fun [I] I", NATIVE_FUNCTION(SCsetLocalIPnumber)},
    {"_hostIPall", 0, "fun [] [S r1]", NATIVE_FUNCTION(SChostIPall)},
    {"_gethostbyname", 1, "fun [S] S", NATIVE_FUNCTION(SCgethostbyname)},
    {"_getnamebyIP", 1, "fun [S] S", NATIVE_FUNCTION(SCgetnamebyIP)},
};

namespace {

constexpr const char* kSource = "kernel/sys_channel_natives";

int answer(Mmachine* m, int32_t nargs, int32_t word, const char* function) {
  if (nargs == 0) {
    if (MMpush(m, word)) return MB_NOMEM(m, function);
  } else {
    MBresult(m, nargs, word);
  }
  return MB_DONE(m, function);
}

// The socket name of a channel ("address:port", "unplugged", the last UDP sender); false for NIL,
// a channel without connection record or a name that is not a string.
bool socketName(const Mmachine* m, int32_t channel, std::string& out) {
  int32_t record = channel == NIL ? -1 : SCrecord(m, channel);
  if (record < 0) return false;
  int32_t b = MBstring(m, MMfetch(m, record, CNX_NAME));
  if (b < 0) return false;
  out.assign(MMstartstr(m, b), static_cast<size_t>(MBstrlenNul(m, b)));
  return true;
}

// Closes a server's socket, forgets its id and unlists it.
void closeServer(Mmachine* m, int32_t server) {
  int id = SCgetsrvsocket(m, server);
  SSocket* socket = id >= 0 ? SKGetById(id) : nullptr;
  if (id >= 0) SKRemoveSocket(id);
  if (socket) SCKcloseserver(socket);
  SCdelserver(m, server);
}

// The wire bytes of a Comm value (its L + 2 bytes), or 0 when it is NIL, has L = 0, or claims more
// bytes than its block holds.
int32_t commBytes(const Mmachine* m, int32_t comm) {
  int32_t b = MBblock(m, comm);
  if (b < 0 || MMtype(m, b) != TYPEBUF) return 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(MMstart(m, b));
  int32_t length = bytes[0] | (bytes[1] << 8);
  if (length == 0 || length > COMM_BODY_MAX || length + 2 > MMsize(m, b) * 4) return 0;
  return length + 2;
}

// Sends a Comm to an address as one datagram, then through the channel's own UDP socket when
// `channel` is given. Failures are the peer's loss: they are ignored.
int sendDatagram(Mmachine* m, int32_t nargs, int32_t channel, const char* native, const char* function) {
  int32_t comm = MMget(m, 0);
  int32_t target = MBstring(m, MMget(m, 1));
  if (comm == NIL || target < 0 || (nargs == 3 && channel == NIL)) return answer(m, nargs, NIL, function);
  int32_t n = commBytes(m, comm);
  if (n == 0) {
    MMechostr(2, ">> %s : message is too big\n", native);
    return answer(m, nargs, NIL, function);
  }
  std::string address(MMstartstr(m, target), static_cast<size_t>(MBstrlenNul(m, target)));
  std::string bytes(reinterpret_cast<const char*>(MMstart(m, OTOP(comm))), static_cast<size_t>(n));
  SCKsendudp(address.c_str(), bytes.data(), n);
  if (nargs == 3) {
    int id = SCgetsocket(m, channel);
    SSocket* socket = id >= 0 ? SKGetById(id) : nullptr;
    if (socket) SCKsendudpchn(socket, address.c_str(), bytes.data(), n);
  }
  return answer(m, nargs, ITOO(0), function);
}

}  // namespace

int SCchannel(Mmachine* m) {
  int32_t current = MMgetglobal(m, GLOBAL_CURRENT_CHANNEL);
  if (current == NIL) MMechostr(2, "> Current channel is NIL !!!!\n");
  return answer(m, 0, current, "SCchannel");
}

int SCsetchannel(Mmachine* m) {
  if (MMget(m, 0) != NIL) MMsetglobal(m, GLOBAL_CURRENT_CHANNEL, MMget(m, 0));
  return MB_DONE(m, "SCsetchannel");
}

int SCenvchannel(Mmachine* m) { return answer(m, 1, Mfield(m, MMget(m, 0), CHN_ENV), "SCenvchannel"); }

int SCsetenv(Mmachine* m) {
  int32_t env = MMget(m, 0);
  int32_t channel = MBtuple(m, MMget(m, 1));
  if (channel < 0 || MMsize(m, channel) < CHN_FIELDS) return answer(m, 2, NIL, "SCsetenv");
  MMstore(m, channel, CHN_ENV, env == NIL ? MMgetglobal(m, GLOBAL_SYSTEM_ENV) : env);
  return answer(m, 2, ITOO(0), "SCsetenv");
}

int SCchgchn(Mmachine* m) {
  int32_t to = MMget(m, 0);
  int k = to == NIL ? 0 : OBJchgchannel(m, MMget(m, 1), to);
  MBresult(m, 2, MMget(m, 0));
  return k;
}

int SCclosechannel(Mmachine* m) {
  int32_t current = MMgetglobal(m, GLOBAL_CURRENT_CHANNEL);
  if (current == NIL) return merrlog(__LINE__, kSource, MERR_SYNTAX);
  int k = SCdestroychannel(m, current, 0);
  if (k) return k;
  return answer(m, 0, ITOO(0), "SCclosechannel");
}

int SCkillchannel(Mmachine* m) {
  int k = SCdestroychannel(m, MMget(m, 0), 0);
  if (k) return k;
  return answer(m, 1, ITOO(0), "SCkillchannel");
}

int SCclosemachine(Mmachine* m) {
  // Each destruction unlists its channel; a channel that stayed listed would loop for ever.
  for (int32_t cell = MMgetglobal(m, GLOBAL_CHANNELS); ISREF(cell); cell = MMgetglobal(m, GLOBAL_CHANNELS)) {
    int32_t channel = Mfield(m, cell, 0);
    int k = SCdestroychannel(m, channel, 0);
    if (k) return k;
    int32_t head = MMgetglobal(m, GLOBAL_CHANNELS);
    if (ISREF(head) && Mfield(m, head, 0) == channel) break;
  }
  MMechostr(16, "delete servers\n");
  for (int32_t cell = MMgetglobal(m, GLOBAL_SERVERS); ISREF(cell); cell = MMgetglobal(m, GLOBAL_SERVERS)) {
    MMechostr(16, "close one server\n");
    int32_t server = Mfield(m, cell, 0);
    closeServer(m, server);
    int32_t head = MMgetglobal(m, GLOBAL_SERVERS);
    if (ISREF(head) && Mfield(m, head, 0) == server) break;
  }
  m->error = MERR_CLOSEDMACHINE;
  return answer(m, 0, ITOO(0), "SCclosemachine");
}

int SCcloseserver(Mmachine* m) {
  if (MMget(m, 0) == NIL) return MB_DONE(m, "SCcloseserver");
  closeServer(m, MMget(m, 0));
  return answer(m, 1, ITOO(0), "SCcloseserver");
}

int SCchannelname(Mmachine* m) {
  int32_t record = MMget(m, 0) == NIL ? -1 : SCrecord(m, MMget(m, 0));
  return answer(m, 1, record < 0 ? NIL : MMfetch(m, record, CNX_NAME), "SCchannelname");
}

int SCchannelIP(Mmachine* m) {
  std::string name;
  if (!socketName(m, MMget(m, 0), name)) return answer(m, 1, NIL, "SCchannelIP");
  std::string ip = name.substr(0, name.find(':'));
  if (Mpushstrblocn(m, ip.data(), static_cast<int32_t>(ip.size()))) return MB_NOMEM(m, "SCchannelIP");
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "SCchannelIP");
}

int SCchannelport(Mmachine* m) {
  std::string name;
  if (!socketName(m, MMget(m, 0), name)) return answer(m, 1, NIL, "SCchannelport");
  size_t colon = name.find(':');
  long port = colon == std::string::npos ? -1 : strtol(name.c_str() + colon + 1, nullptr, 10);
  // A peer's name holds a port; anything beyond an integer word is no port at all.
  if (port < -1 || port > MB_STRING_MAX) port = -1;
  return answer(m, 1, ITOO(static_cast<int32_t>(port)), "SCchannelport");
}

int SCchanneltime(Mmachine* m) {
  if (MMget(m, 0) == NIL) return MB_DONE(m, "SCchanneltime");
  return answer(m, 1, ITOO(SCgetchanneltime(m, MMget(m, 0))), "SCchanneltime");
}

int SCservertime(Mmachine* m) {
  if (MMget(m, 0) == NIL) return MB_DONE(m, "SCservertime");
  return answer(m, 1, ITOO(SCgetservertime(m, MMget(m, 0))), "SCservertime");
}

int SCsendUDP(Mmachine* m) { return sendDatagram(m, 2, NIL, "_sendUDP", "SCsendUDP"); }

int SCsendUDPchn(Mmachine* m) { return sendDatagram(m, 3, MMget(m, 2), "_sendUDPchn", "SCsendUDPchn"); }
