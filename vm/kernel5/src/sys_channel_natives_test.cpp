// Channel, environment and host natives on a test machine: the current channel and its
// environment, socket names, closing channels, servers and the machine, objects moved between
// channels, UDP sends over loopback, environment listings, and host names and addresses.
#include "sys_channel_natives.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channels_test_fixture.h"
#include "net/net_test_support.h"
#include "objects.h"
#include "service.h"

using chantest::calls;

namespace {

// Drives the natives as a program would: arguments go on the machine's stack, the native runs, and
// one result must stand in their place. The fixture mixes fake channels with real loopback
// sockets, whose handlers run only while a test or TearDown pumps the shared io_context. Socket
// events reach the machine under test through a file-scope pointer that SetUp fills. Helpers build
// environment chains on the heap and turn the resulting lists and tuples back into plain strings,
// so that whole listings compare in one step.
Mmachine* eventMachine = nullptr;
// Ignores the machine the socket layer passes and hands the event to the fixture's own, so SetUp
// must set eventMachine before any socket is opened.
int netEvent(Mmachine*, SSocket* socket, int event, int error) {
  return ZELMNetEvent(eventMachine, socket, event, error);
}
// Empty, so that whatever calls this link comes back to the test.
void endMachine(int) {}

// One variable record for pushPackage to build. The kind is the arity of a function, and -1 marks
// something that is no function, as with "first" of type I.
struct Definition {
  const char* name;
  int32_t kind;
  const char* type;
};

class SystemChannelNatives : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    // Saved before any link changes. The links are read again after SCsetChannelLinks, so that
    // only netEvent differs from what is installed by then.
    savedLinks_ = SCKgetKernelLinks();
    SCsetChannelLinks(&io_, endMachine);
    SCKkernelLinks links = SCKgetKernelLinks();
    links.netEvent = netEvent;
    SCKsetKernelLinks(links);
    eventMachine = &m;
    ZelmRights = 0xFFFFFFFFu;
  }
  void TearDown() override {
    // Destroys the head of the channel list until none is left, reading the global afresh on each
    // pass because each destruction changes the list.
    while (ISREF(MMgetglobal(&m, GLOBAL_CHANNELS))) {
      SCdestroychannel(&m, Mfield(&m, MMgetglobal(&m, GLOBAL_CHANNELS), 0), 0);
    }
    // An io_context that ran out of work stays stopped and would run nothing more until restarted.
    // The poll lets handlers left by the closed channels finish while the test's links are still
    // in place.
    io_.restart();
    io_.poll();
    SCKsetKernelLinks(savedLinks_);
    ChannelTest::TearDown();
  }

  // Calls a native of n arguments; expects 0 and one result in their place.
  int32_t run(NativeFunction f, int32_t nargs) {
    int32_t pp = m.pp;
    EXPECT_EQ(f(&m), 0);
    // The stack grows downwards, so a push lowers pp. Two arguments replaced by one result leave
    // pp one higher, and no arguments with one result leave it one lower.
    EXPECT_EQ(m.pp, pp + nargs - 1);
    return top();
  }
  int32_t on(NativeFunction f, int32_t a) {
    EXPECT_EQ(MMpush(&m, a), 0);
    return run(f, 1);
  }
  // Pushes the channel first and the text on top, the order in which the environment natives read
  // them: text at 0, channel at 1. A null text stands for a NIL argument.
  int32_t onText(NativeFunction f, int32_t a, const char* text) {
    EXPECT_EQ(MMpush(&m, a), 0);
    if (text) {
      pushString(text);
    } else {
      EXPECT_EQ(MMpush(&m, NIL), 0);
    }
    return run(f, 2);
  }
  std::string text(int32_t w) const { return w == NIL ? "NIL" : stringAt(OTOP(w)); }

  void setName(int32_t channelSlot, const char* name) {
    pushString(name);
    // The channel is read from its slot only after the string is pushed, since that allocation may
    // move it. Slots are absolute indexes, so later pushes don't shift them.
    SCsetsockname(&m, slot(channelSlot));
  }

  // Pushes the environment cell [package `name` holding the definitions, the environment in the
  // stack slot `next` (0: NIL)], its definition list in the given order; answers its slot.
  int32_t pushPackage(const char* name, const std::vector<Definition>& defs, int32_t next) {
    // This slot holds the head of the definition chain, keeping it reachable and up to date while
    // the strings and records below are allocated.
    EXPECT_EQ(MMpush(&m, NIL), 0);
    int32_t list = m.pp;
    // Maddvar puts each new record at the head of the chain, so adding them in reverse leaves them
    // in the order given.
    for (auto d = defs.rbegin(); d != defs.rend(); ++d) {
      EXPECT_EQ(Maddvar(&m, list, d->name, d->kind), 0);
      EXPECT_EQ(Mpushstring(&m, d->type), 0);
      // The record just added is the head, so its type goes there. The head is read from its slot
      // after the string is allocated, and the string can then be popped because the record holds
      // it.
      MMstore(&m, OTOP(slot(list)), VAR_TYPE, MMget(&m, 0));
      m.pp++;
    }
    EXPECT_EQ(Mpushstring(&m, name), 0);
    int32_t package = MMmalloc(&m, SIZEPAK, TYPETAB);
    // Every field gets a value before anything else is allocated, so the collector never meets an
    // unset word in the package.
    for (int32_t i = 0; i < SIZEPAK; i++) MMstore(&m, package, i, NIL);
    MMstore(&m, package, PAK_NAME, MMget(&m, 0));
    MMstore(&m, package, PAK_VARS, MMget(&m, 1));
    // Drops the name and the definition chain, now held by the package. Nothing is allocated
    // between this and the push of the package, so its raw index is still good.
    m.pp += 2;
    EXPECT_EQ(MMpush(&m, PTOO(package)), 0);
    EXPECT_EQ(MMpush(&m, next ? slot(next) : NIL), 0);
    pushTuple(2);
    return m.pp;
  }

  // The system table of one package, in globals 5 and 6.
  void makeSystemTable() {
    pushPackage("sys.pkg", {{"same", 0, "fun [] I"}, {"sysonly", 1, "fun [I] I"}}, 0);
    ASSERT_EQ(createInitialEnvironment(&m), 0);
    // The table stays on top of the stack as well as in the globals, so a caller can take its slot
    // from pp right after this.
    MMsetglobal(&m, 5, top());
    MMsetglobal(&m, GLOBAL_SYSTEM_ENV, top());
  }

  // A definition tuple as "name type arity [package]".
  std::string row(int32_t t) const {
    if (t == NIL) return "NIL";
    std::string out = text(field(t, 0)) + " " + text(field(t, 1)) + " " + std::to_string(OTOI(field(t, 2)));
    // Tuples of SCenvListInPkg have three fields and no package name, so the same definition reads
    // "first I -1" there and "first I -1 dup" in SCenvList.
    if (MMsize(&m, OTOP(t)) > 3) out += " " + text(field(t, 3));
    return out;
  }
  // Each list cell holds its value in field 0 and the next cell in field 1. A NIL list gives an
  // empty vector.
  std::vector<std::string> tuples(int32_t list) const {
    std::vector<std::string> out;
    for (int32_t cell = list; cell != NIL; cell = field(cell, 1)) out.push_back(row(field(cell, 0)));
    return out;
  }
  std::vector<std::string> texts(int32_t list) const {
    std::vector<std::string> out;
    for (int32_t cell = list; cell != NIL; cell = field(cell, 1)) out.push_back(text(field(cell, 0)));
    return out;
  }

  boost::asio::io_context io_;
  SCKkernelLinks savedLinks_;
};

using Texts = std::vector<std::string>;

TEST_F(SystemChannelNatives, CurrentChannelAndItsEnvironment) {
  SCsetcurrent(&m, NIL);
  {
    LogCapture log(0);
    pushString("unused");
    // Popping leaves a word that is not NIL just past the top, so the NIL expected next has to be
    // written by SCchannel itself.
    m.pp++;
    EXPECT_EQ(run(SCchannel, 0), NIL);
    EXPECT_TRUE(log.contains("> Current channel is NIL !!!!\n"));
  }
  int32_t a = openFakeChannel(20001);
  int32_t b = openFakeChannel(20002);
  // The second channel was opened last, so choosing the first one shows a real change.
  EXPECT_EQ(on(SCsetchannel, slot(a)), slot(a));
  EXPECT_EQ(run(SCchannel, 0), slot(a));
  EXPECT_EQ(on(SCsetchannel, NIL), NIL);
  EXPECT_EQ(SCcurrent(&m), slot(a)) << "NIL leaves the current channel";

  EXPECT_EQ(on(SCenvchannel, slot(b)), env());
  EXPECT_EQ(on(SCenvchannel, NIL), NIL);
  makeSystemTable();
  ASSERT_EQ(MMpush(&m, slot(b)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  // SCsetenv takes the channel below and the environment on top. Success answers 0, while a NIL
  // channel answers NIL.
  EXPECT_EQ(run(SCsetenv, 2), ITOO(0));
  EXPECT_EQ(on(SCenvchannel, slot(b)), MMgetglobal(&m, GLOBAL_SYSTEM_ENV)) << "NIL stands for the system table";
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, env()), 0);
  EXPECT_EQ(run(SCsetenv, 2), NIL);
}

TEST_F(SystemChannelNatives, SocketNamesAddressesPortsAndTimes) {
  int32_t c = openFakeChannel(20003);
  struct Case {
    const char* name;
    const char* ip;
    int port;
  };
  // The address is the text before the first colon. Without a colon the whole name comes back with
  // port -1; in the third case only "fe80" is left, and the text after that colon starts with
  // another colon, which gives port 0.
  for (const Case& k : {Case{"unplugged", "unplugged", -1}, Case{"127.0.0.1:4000", "127.0.0.1", 4000},
                        Case{"fe80::1:22", "fe80", 0}}) {
    setName(c, k.name);
    EXPECT_EQ(text(on(SCchannelname, slot(c))), k.name);
    EXPECT_EQ(text(on(SCchannelIP, slot(c))), k.ip);
    EXPECT_EQ(on(SCchannelport, slot(c)), ITOO(k.port)) << k.name;
  }
  int32_t t = on(SCchanneltime, slot(c));
  EXPECT_GE(OTOI(t), 0);
  EXPECT_LE(OTOI(t), 5);
  for (NativeFunction f : {SCchannelname, SCchannelIP, SCchannelport, SCchanneltime, SCservertime}) {
    EXPECT_EQ(on(f, NIL), NIL);
  }
  // Builds a channel by hand with an environment but no connection. Its time is -1, unlike the NIL
  // that a NIL channel gives.
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushTuple(CHN_FIELDS);
  int32_t bare = m.pp;
  EXPECT_EQ(on(SCchannelname, slot(bare)), NIL) << "no connection record";
  EXPECT_EQ(on(SCchanneltime, slot(bare)), ITOO(-1));
}

TEST_F(SystemChannelNatives, ClosingChannelsServersAndTheMachine) {
  int32_t a = openFakeChannel(-20004, CNX_STALLED);
  EXPECT_EQ(on(SCkillchannel, slot(a)), ITOO(0));
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
  // The stack slot still refers to the channel after it has left the channel list, so a program
  // can hold such a reference, and killing it again must be harmless.
  EXPECT_EQ(on(SCkillchannel, slot(a)), ITOO(0)) << "a destroyed channel again";
  EXPECT_EQ(on(SCkillchannel, NIL), ITOO(0));

  SCsetcurrent(&m, NIL);
  // Called directly because run expects success, and without a current channel this native returns
  // an error.
  EXPECT_EQ(SCclosechannel(&m), MERR_SYNTAX);
  openFakeChannel(-20005, CNX_STALLED);
  // Takes no argument: opening the channel above made it the current one.
  EXPECT_EQ(run(SCclosechannel, 0), ITOO(0));
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "_closed"), 0) << "closing runs no \"_closed\"";

  openFakeChannel(-20006, CNX_STALLED);
  openFakeChannel(-20007, CNX_STALLED);
  int port = nettest::freePort();
  // The known port comes second, so the server left on top of the stack is the one listening on
  // it.
  for (int p : {nettest::freePort(), port}) {
    ASSERT_EQ(MMpush(&m, env()), 0);
    ASSERT_EQ(MMpush(&m, ITOO(p)), 0);
    pushString("__");
    ASSERT_EQ(SCsetserver(&m), 0);
    ASSERT_NE(top(), NIL);
  }
  int32_t server = m.pp;
  EXPECT_GE(OTOI(on(SCservertime, slot(server))), 0);
  EXPECT_EQ(on(SCcloseserver, slot(server)), ITOO(0));
  EXPECT_EQ(on(SCcloseserver, NIL), NIL);
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, ITOO(port)), 0);
  pushString("__");
  // Opening the same port again succeeds only if the close released it. It also brings the number
  // of open servers back to two, the count expected when the machine closes.
  ASSERT_EQ(SCsetserver(&m), 0);
  EXPECT_NE(top(), NIL) << "the closed server's port is free again";
  {
    LogCapture log;
    EXPECT_EQ(run(SCclosemachine, 0), ITOO(0));
    EXPECT_TRUE(log.contains("delete servers\n"));
    std::vector<std::string> lines = log.messages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "close one server\n"), 2);
  }
  // The native itself returns 0 with a normal result; the end of the machine shows only in the
  // error field. That field is cleared next because the machine is still used afterwards.
  EXPECT_EQ(m.error, MERR_CLOSEDMACHINE);
  m.error = 0;
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_SERVERS), NIL);
}

TEST_F(SystemChannelNatives, ObjectsMoveToAnotherChannel) {
  OBJinit();
  int type = OBJregister(0, 0, nullptr, "MOVED");
  int32_t a = openFakeChannel(20008);
  int32_t b = openFakeChannel(20009);
  ASSERT_EQ(MMpush(&m, slot(a)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(5)), 0);
  ASSERT_EQ(OBJcreate(&m, type, 77, -1, 0), 0);
  m.pp++;
  ASSERT_EQ(MMpush(&m, slot(a)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  // The source channel lies below the target. With a NIL target the native answers NIL and the
  // object keeps its channel.
  EXPECT_EQ(run(SCchgchn, 2), NIL);
  EXPECT_GE(OBJfindChn(&m, slot(a)), 0) << "nothing moves to NIL";
  ASSERT_EQ(MMpush(&m, slot(a)), 0);
  ASSERT_EQ(MMpush(&m, slot(b)), 0);
  EXPECT_EQ(run(SCchgchn, 2), slot(b));
  // OBJfindChn gives a negative number when no object belongs to the channel, so the pair of
  // checks shows a move and not a copy.
  EXPECT_LT(OBJfindChn(&m, slot(a)), 0);
  EXPECT_GE(OBJfindChn(&m, slot(b)), 0);
}

TEST_F(SystemChannelNatives, DatagramsGoToTheAddressAndThroughTheChannel) {
  int port = nettest::freePort();
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, ITOO(port)), 0);
  pushString("__");
  ASSERT_EQ(SCsetUDP(&m), 0);
  int32_t receiver = m.pp;
  ASSERT_NE(slot(receiver), NIL);
  int senderPort = nettest::freePort();
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, ITOO(senderPort)), 0);
  pushString("__");
  ASSERT_EQ(SCsetUDP(&m), 0);
  int32_t sender = m.pp;
  ASSERT_NE(slot(sender), NIL);
  // Forgets what was recorded while the sockets were opened, so that the counts below start from
  // nothing.
  calls.clear();
  std::string target = "127.0.0.1:" + std::to_string(port);

  pushString(target);
  pushComm("f 7");
  EXPECT_EQ(run(SCsendUDP, 2), ITOO(0));
  auto count = [](const char* call) { return std::count(calls.begin(), calls.end(), call); };
  // The message is handled only while io_ runs, so the test pumps it until the call shows up.
  EXPECT_TRUE(nettest::runUntil(io_, [&] { return count("f 7") == 1; }));

  ASSERT_EQ(MMpush(&m, slot(sender)), 0);
  pushString(target);
  pushComm("f 8");
  EXPECT_EQ(run(SCsendUDPchn, 3), ITOO(0));
  // Both datagrams must be in before the receiver's name is read, because that name follows the
  // latest sender; stopping after one could show the other socket's port.
  EXPECT_TRUE(nettest::runUntil(io_, [&] { return count("f 8") == 2; })) << "once from each socket";
  ASSERT_EQ(SCgetsockname(&m, slot(receiver)), 0);
  std::string last = stringAt(OTOP(MMpull(&m)));
  EXPECT_EQ(last, "127.0.0.1:" + std::to_string(senderPort)) << "the channel's own port sent last";

  LogCapture log;
  pushString(target);
  int32_t empty = MMmallocCLR(&m, 1, TYPEBUF);
  ASSERT_EQ(MMpush(&m, PTOO(empty)), 0);
  // A cleared one-word buffer in place of a message is refused with the "too big" text and a NIL
  // answer, by this native and by the one that takes a channel.
  EXPECT_EQ(run(SCsendUDP, 2), NIL);
  EXPECT_TRUE(log.contains(">> _sendUDP : message is too big\n"));
  ASSERT_EQ(MMpush(&m, slot(sender)), 0);
  pushString(target);
  ASSERT_EQ(MMpush(&m, PTOO(empty)), 0);
  EXPECT_EQ(run(SCsendUDPchn, 3), NIL);
  EXPECT_TRUE(log.contains(">> _sendUDPchn : message is too big\n"));
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushComm("f 9");
  EXPECT_EQ(run(SCsendUDP, 2), NIL);
}

TEST_F(SystemChannelNatives, EnvironmentListings) {
  makeSystemTable();
  int32_t table = m.pp;
  int32_t lib = pushPackage("lib/lib.pkg", {{"libfn", 2, "fun [I I] I"}}, table);
  int32_t dup2 = pushPackage("dup", {{"second", 0, "fun [] S"}}, lib);
  int32_t dup1 = pushPackage("dup", {{"first", -1, "I"}}, dup2);
  // The finished chain runs app.pkg, dup, dup, lib/lib.pkg, system table. The name "same" stands
  // at both ends and "dup" is used twice, to show which match wins.
  int32_t app = pushPackage("app.pkg", {{"same", 1, "fun [S] S"}, {"mine", 0, "fun [] I"}}, dup1);
  int32_t c = openFakeChannel(20010);
  ASSERT_EQ(MMpush(&m, slot(c)), 0);
  ASSERT_EQ(MMpush(&m, slot(app)), 0);
  run(SCsetenv, 2);

  // Packages come in chain order and the system table last, under its fixed label and not as
  // "sys.pkg". A hidden definition is still listed, so "same" appears twice.
  EXPECT_EQ(tuples(on(SCenvList, slot(c))),
            (Texts{"same fun [S] S 1 app.pkg", "mine fun [] I 0 app.pkg", "first I -1 dup", "second fun [] S 0 dup",
                   "libfn fun [I I] I 2 lib/lib.pkg", "same fun [] I 0 Initial environment",
                   "sysonly fun [I] I 1 Initial environment"}));
  {
    LogCapture log;
    EXPECT_EQ(tuples(on(SCenvList, NIL)),
              (Texts{"same fun [] I 0 Initial environment", "sysonly fun [I] I 1 Initial environment"}));
    EXPECT_TRUE(log.contains("ZELMenvList entering\n"));
    EXPECT_TRUE(log.contains("ZELMenvList given channel is nil : set it the initial environment\n"));
  }
  auto hasFun = [&](int32_t channel, const char* name) { return row(onText(SCenvHasFun, channel, name)); };
  EXPECT_EQ(hasFun(slot(c), "same"), "same fun [S] S 1 app.pkg") << "a package before the system table";
  EXPECT_EQ(hasFun(slot(c), "sysonly"), "sysonly fun [I] I 1 Initial environment");
  EXPECT_EQ(hasFun(slot(c), "none"), "NIL");
  EXPECT_EQ(hasFun(NIL, "same"), "same fun [] I 0 Initial environment");
  EXPECT_EQ(hasFun(slot(c), nullptr), "NIL");
  // This channel keeps the fixture's own environment, whose chain ends without the system table,
  // so a search there must not fall through to system names.
  int32_t unended = openFakeChannel(20011);
  EXPECT_EQ(hasFun(slot(unended), "sysonly"), "NIL") << "a chain that never reaches the system table";
  EXPECT_EQ(hasFun(slot(unended), "__f"), "__f fun [I] I 1 test");

  EXPECT_EQ(onText(SCenvPkgIsLoaded, slot(c), "lib/lib.pkg"), ITOO(1));
  // The package search stops at the system table, so the package the table was made from does not
  // count as loaded. A NIL channel answers NIL and not 0.
  EXPECT_EQ(onText(SCenvPkgIsLoaded, slot(c), "sys.pkg"), ITOO(0));
  EXPECT_EQ(onText(SCenvPkgIsLoaded, NIL, "dup"), NIL);
  EXPECT_EQ(tuples(onText(SCenvListInPkg, slot(c), "dup")), (Texts{"first I -1"})) << "the first of that name";
  EXPECT_EQ(onText(SCenvListInPkg, slot(c), "sys.pkg"), NIL);
  EXPECT_EQ(onText(SCenvListInPkg, slot(c), nullptr), NIL);

  EXPECT_EQ(text(on(SCenvfirstname, slot(app))), "app.pkg");
  EXPECT_EQ(on(SCenvfirstname, NIL), NIL);
  EXPECT_EQ(on(SCremovepkg, slot(app)), slot(dup1));
  EXPECT_EQ(on(SCremovepkg, slot(lib)), NIL) << "only the system table is left";
  EXPECT_EQ(on(SCremovepkg, NIL), NIL);
}

TEST_F(SystemChannelNatives, HostNamesAndAddresses) {
  pushString("localhost");
  EXPECT_EQ(text(run(SCgethostbyname, 1)), "127.0.0.1");
  pushString("localhost");
  EXPECT_EQ(text(run(SCgetnamebyIP, 1)), "localhost");
  // The .invalid domain is reserved and never resolves, which makes the failed lookup dependable.
  pushString("no-such-host.invalid");
  EXPECT_EQ(run(SCgethostbyname, 1), NIL);
  EXPECT_EQ(on(SCgethostbyname, NIL), NIL);
  EXPECT_EQ(on(SCgetnamebyIP, NIL), NIL);
  EXPECT_FALSE(text(run(SChostname, 0)).empty());

  // The address table and the forced address are globals shared by the whole process, so they are
  // saved here and put back at the end.
  int savedCount = nbIPtab;
  boost::asio::ip::address savedFirst = hostIPtab[0], savedSecond = hostIPtab[1];
  char savedForced[sizeof forcedIP];
  memcpy(savedForced, forcedIP, sizeof forcedIP);
  // A forced address would hide the table from SChostIP, so it is emptied first.
  forcedIP[0] = 0;
  nbIPtab = 2;
  hostIPtab[0] = boost::asio::ip::make_address("192.0.2.1");
  hostIPtab[1] = boost::asio::ip::make_address("192.0.2.2");
  EXPECT_EQ(texts(run(SChostIPall, 0)), (Texts{"192.0.2.1", "192.0.2.2"}));
  EXPECT_EQ(on(SCsetLocalIPnumber, ITOO(1)), ITOO(1));
  EXPECT_EQ(text(run(SChostIP, 0)), "192.0.2.2");
  EXPECT_EQ(on(SCsetLocalIPnumber, ITOO(2)), ITOO(2)) << "answers its argument";
  // With two addresses the valid indexes are 0 and 1, so 2 resets the choice to the first.
  EXPECT_EQ(SClocalIPnumber, 0);
  EXPECT_EQ(on(SCsetLocalIPnumber, NIL), NIL);
  EXPECT_EQ(text(run(SChostIP, 0)), "192.0.2.1");
  strcpy(forcedIP, "10.1.2.3");
  EXPECT_EQ(text(run(SChostIP, 0)), "10.1.2.3");
  nbIPtab = 0;
  EXPECT_EQ(run(SChostIPall, 0), NIL);
  nbIPtab = savedCount;
  hostIPtab[0] = savedFirst;
  hostIPtab[1] = savedSecond;
  memcpy(forcedIP, savedForced, sizeof forcedIP);
}

}  // namespace
