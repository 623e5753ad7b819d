// Opening the endpoints of a machine: channels (connected or unplugged), TCP servers, UDP channels,
// and the start of another machine, which this platform lacks. Called by the natives and the boot.
#include <cstdio>
#include <ctime>
#include <string>

#include "base/zelm_natives.h"
#include "channels_internal.h"
#include "channels_script.h"
#include "environments.h"
#include "log.h"
#include "net/host_address.h"
#include "net/sck.h"
#include "partitions.h"
#include "rights.h"
#include "vm/vm_errors.h"
#include "zelm_main.h"

namespace {

constexpr const char* kSource = "kernel/channels";
// The rights a started machine may be given: the seven that a rights text spells.

// Replaces the words from the stack top down to the slot `bottom` by `result`; answers `code`.
int leave(Mmachine* m, int32_t bottom, int32_t result, int code) {
  MMsetPP(m, bottom);
  MMset(m, 0, result);
  return code;
}

// Pushes a new channel [record, env, NIL, next number] and makes it current; 0 or -1.
int pushNewChannel(Mmachine* m, int32_t env) {
  if (MMpush(m, env)) return -1;
  if (SCmakefifo(m) || MMpush(m, MMget(m, 1)) || MMpush(m, NIL) || MMpush(m, ITOO(chnID))) return -1;
  if (SCtuple(m, CHN_FIELDS) < 0) return -1;
  MMset(m, 1, MMget(m, 0));
  MMpull(m);
  chnID++;
  SCsetcurrent(m, MMget(m, 0));
  return 0;
}

// Runs the initial script in the current channel with the stack kept; 0 for a NIL script.
int runInitialScript(Mmachine* m, int32_t script) {
  std::string text;
  if (!SCstringText(m, script, text)) return 0;
  return SCcallback(m, text.c_str());
}

// Closes and forgets the socket of a channel; its id becomes -1.
void dropSocket(Mmachine* m, int32_t channel) {
  int id = SCgetsocket(m, channel);
  SSocket* socket = id >= 0 ? SKGetById(id) : nullptr;
  SKRemoveSocket(id);
  if (socket) SCKclose(socket);
  SCsetsocket(m, channel, -1);
}

int32_t systemEnvironment(const Mmachine* m) { return MMgetglobal(m, GLOBAL_SYSTEM_ENV); }

}  // namespace

int SCopenchannelbis(Mmachine* m) {
  // [address script env]: the address is the deepest, in slot `bottom`.
  int32_t bottom = MMgetPP(m) + 2;
  if (MMget(m, 0) == NIL) return leave(m, bottom, NIL, merrlog(__LINE__, kSource, MERR_SYNTAX));
  if (pushNewChannel(m, MMget(m, 0))) return leave(m, bottom, NIL, MERR_MEMORY);
  int32_t address = MMgetbase(m, bottom, 0);
  if (address == NIL) {
    SCsetsocket(m, MMget(m, 0), unplugged_sock--);
    if (SCpushText(m, "unplugged")) return leave(m, bottom, NIL, MERR_MEMORY);
    SCsetsockname(m, MMget(m, 1));
  } else {
    std::string target;
    SCstringText(m, address, target);
    boost::asio::ip::address resolved;
    int port = 0, state = 0;
    SSocket* socket = SCKconnect(target.c_str(), resolved, port, state);
    if (!socket) return leave(m, bottom, NIL, 0);
    int id = SKAddSocket(socket);
    SCsetsocket(m, MMget(m, 0), id);
    char name[SCK_TEXT_SIZE];
    SCKgetstringbyip(name, resolved, port);
    if (SCpushText(m, name)) {
      dropSocket(m, MMget(m, 0));
      return leave(m, bottom, NIL, MERR_MEMORY);
    }
    SCsetsockname(m, MMget(m, 1));
    MMechostr(16, "ChannelIP: %s\n", target.c_str());
  }
  int r = SCaddcanal(m);
  if (r) {
    MMechostr(16, "Add channel error\n");
    dropSocket(m, SCcurrent(m));
    return leave(m, bottom, NIL, r);
  }
  r = runInitialScript(m, MMgetbase(m, bottom, -1));
  if (r == 0) return leave(m, bottom, SCcurrent(m), 0);
  MMechostr(16, "Script failed\n");
  dropSocket(m, MMget(m, 0));
  m->error = 0;
  return leave(m, bottom, NIL, r);
}

int SCopenchannel3(Mmachine* m) {
  int32_t bottom = MMgetPP(m) + 2;
  if (MMpush(m, SCcurrent(m))) return MERR_MEMORY;
  for (int32_t i = 0; i < 3; i++)
    if (MMpush(m, MMgetbase(m, bottom, -i))) return MERR_MEMORY;
  int r = SCopenchannelbis(m);
  SCsetcurrent(m, MMgetbase(m, bottom, -3));
  return leave(m, bottom, MMget(m, 0), r);
}

int SCopenchannel2(Mmachine* m) {
  SCopenchannel3(m);
  return 0;
}

int SCopenchannel(Mmachine* m) {
  int32_t bottom = MMgetPP(m) + 2;
  int32_t address = MMget(m, 2);
  if (address != NIL) {
    std::string target;
    SCstringText(m, address, target);
    bool local = !target.empty() && target[0] == ':';
    if (!SChasRights(local ? C_RIGHT : C_RIGHT | D_RIGHT)) return leave(m, bottom, NIL, 0);
  } else if (SCgetnbsocketu(m) >= SC_UNPLUGGED_MAX) {
    return leave(m, bottom, NIL, 0);
  }
  if (MMget(m, 0) == NIL) MMset(m, 0, systemEnvironment(m));
  MMechostr(16, "Opening Channel ...\n");
  SCopenchannel2(m);
  MMechostr(16, "\n");
  return 0;
}

int SCsetserver(Mmachine* m) {
  // [env port script]
  int32_t bottom = MMgetPP(m) + 2;
  if (!SChasRights(S_RIGHT)) {
    MMechostr(2, "cannot start server : bad rights\n");
    return leave(m, bottom, NIL, 0);
  }
  if (MMget(m, 2) == NIL) MMset(m, 2, systemEnvironment(m));
  int32_t port = MMget(m, 1);
  if (port == NIL) return leave(m, bottom, NIL, 0);
  SSocket* socket = SCKstartserver(OTOI(port));
  if (!socket) return leave(m, bottom, NIL, 0);
  int id = SKAddSocket(socket);
  if (MMpush(m, MMget(m, 0)) || MMpush(m, ITOO(id)) || MMpush(m, MMget(m, 4)) || MMpush(m, MMget(m, 4)) ||
      MMpush(m, ITOO(static_cast<int32_t>(time(nullptr)))) || SCtuple(m, SRV_FIELDS) < 0 || MMpush(m, MMget(m, 0)) ||
      SCaddserver(m)) {
    SKRemoveSocket(id);
    SCKcloseserver(socket);
    return leave(m, bottom, NIL, MERR_MEMORY);
  }
  return leave(m, bottom, MMget(m, 0), 0);
}

int SCsetUDP(Mmachine* m) {
  // [env port script], then the caller's current channel above them.
  int32_t bottom = MMgetPP(m) + 2;
  if (MMget(m, 2) == NIL) return leave(m, bottom, NIL, merrlog(__LINE__, kSource, MERR_SYNTAX));
  if (MMpush(m, SCcurrent(m))) return MERR_MEMORY;
  int32_t saved = MMgetPP(m);
  auto finish = [&](int32_t result, int code) {
    SCsetcurrent(m, MMgetbase(m, saved, 0));
    return leave(m, bottom, result, code);
  };
  if (pushNewChannel(m, MMgetbase(m, bottom, 0))) return finish(NIL, MERR_MEMORY);
  int32_t port = MMgetbase(m, bottom, -1);
  if (port == NIL || OTOI(port) < 0) return finish(NIL, 0);
  SSocket* socket = SCKstartudpserver(OTOI(port));
  if (!socket) return finish(NIL, 0);
  SCsetudp(m, MMget(m, 0));
  SCsetsocket(m, MMget(m, 0), SKAddSocket(socket));
  int r = SCaddcanal(m);
  if (r) return finish(NIL, r);
  r = runInitialScript(m, MMgetbase(m, bottom, -2));
  if (r) return finish(NIL, r);
  return finish(SCcurrent(m), 0);
}


namespace {

// The rights and memory texts of a machine start, from the two integers on the stack top.
int startMachine(Mmachine* m, const std::string& arguments) {
  int32_t memory = MMget(m, 0);
  int32_t requested = MMget(m, 1);
  uint32_t rights = static_cast<uint32_t>(requested == NIL ? 0 : OTOI(requested)) & ZelmRights;
  if (Firstpack && Firstpack == Cachepack) rights &= ~M_RIGHT;
  char rightsText[RIGHTS_TEXT_SIZE];
  SCendcodeRights(rightsText, rights);
  std::string memoryText = std::to_string(memory == NIL ? m->tapeSize : OTOI(memory));
  return StartVbq(arguments.c_str(), rightsText, memoryText.c_str());
}

}  // namespace

int SCnewmachine(Mmachine* m) {
  // [first second rights memory]
  int32_t bottom = MMgetPP(m) + 3;
  std::string first, second;
  if (!SCstringText(m, MMget(m, 3), first)) return leave(m, bottom, NIL, 0);
  if (MMpush(m, MMget(m, 2))) return MERR_MEMORY;
  if (MBstrtoweb(m) == 0) SCstringText(m, MMget(m, 0), second);
  MMpull(m);
  int r = startMachine(m, "$" + first + "$" + second);
  return leave(m, bottom, ITOO(r), 0);
}

int SCnewmachineS(Mmachine* m) {
  // [file rights memory]
  int32_t bottom = MMgetPP(m) + 2;
  std::string path;
  std::string arguments = SCstringText(m, MMget(m, 2), path) ? "\"" + path + "\"" : "";
  int r = startMachine(m, arguments);
  return leave(m, bottom, ITOO(r), 0);
}
