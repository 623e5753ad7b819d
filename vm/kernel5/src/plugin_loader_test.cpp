// Tests of the plugin loader, the callback table and the extras registry. Four plugins of the list
// are defined here, so that this test program links them in place of the real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "callback_table.h"
#include "display_modes.h"
#include "extras.h"
#include "machine.h"
#include "natives.h"
#include "packages.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "service_hooks.h"
#include "settings.h"
#include "sys_registry_natives.h"
#include "testsupport/machine_fixture.h"
#include "timers.h"

namespace {
// Records in calls what the loader does to four small plugins defined here, and checks order, hook
// slots, package owners and log lines. The later tests check the callback table's layout and the
// names that SCgetExtra and SCsetExtra answer. Much of the state is process-wide: the request and
// load sets, idll, the hook tables and the extras. The fixture and the tests that change it
// therefore put it back.
std::vector<std::string> calls;
CBmachine* tableSeen = nullptr;
int hook2D(Mmachine*) { return 0; }
int hook3D(Mmachine*) { return 0; }
}  // namespace

// When asked, the security plugin registers one package, into the environment that the test built
// on top of the stack as machine set-up does.
const NativeDefinition securityProbe[] = {{"PROBE_VALUE", NATIVE_CONSTANT, "I", ITOO(7)}};
// Raised for a single SCloadDLLs call, so that in the other tests the security plugin registers no
// package.
bool securityRegisters = false;
// Stands outside the unnamed namespace: it needs external linkage to be the definition that the
// loader's weak declaration finds.
int ZelmSecurityLoadPlugin(Mmachine* m, CBmachine* table) {
  tableSeen = table;
  calls.push_back("load security");
  return securityRegisters ? PKhardpak2(m, "SecurityProbe.pkg", 1, securityProbe) : 0;
}
int ZelmSecurityUnloadPlugin() {
  calls.push_back("unload security");
  return 0;
}
int ZelmLib2DOSLoadPlugin(Mmachine*, CBmachine*) {
  calls.push_back("load 2D");
  return 0;
}
int ZelmLib2DOSUnloadPlugin() {
  calls.push_back("unload 2D");
  return 0;
}
int ZelmLib2DOSInitWindowPlugin(Mmachine* m) { return hook2D(m); }
int ZelmKq7engineLoadPlugin(Mmachine*, CBmachine*) {
  calls.push_back("load 3D");
  // A failing result on purpose: the tests below still expect this plugin to be loaded, hooked and
  // unloaded.
  return -1;
}
int ZelmKq7engineUnloadPlugin() {
  calls.push_back("unload 3D");
  return 0;
}
int ZelmKq7engineMainLoopPlugin(Mmachine* m) { return hook3D(m); }
int ZelmKq7engineInitWindowPlugin(Mmachine* m) { return hook3D(m); }
int ZelmSvrpnLoadPlugin(Mmachine*, CBmachine*) {
  calls.push_back("load vrpn");
  return 0;
}
int ZelmSvrpnUnloadPlugin() {
  calls.push_back("unload vrpn");
  return 0;
}

namespace {

class PluginLoaderTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The loader registers the plugins' packages into the environment on top of the stack, as the
    // boot leaves it: here an empty one.
    ASSERT_EQ(MMpush(&m, NIL), 0);
    // These containers outlive a test, so entries from an earlier one would change the orders and
    // sizes compared here.
    calls.clear();
    requestedPlugins.clear();
    loadedPlugins.clear();
    SCiniDLLs();
  }
  void TearDown() override {
    requestedPlugins.clear();
    loadedPlugins.clear();
    // Hook pointers may still stand in the tables; a count of 0 keeps later tests from treating
    // them as in use.
    idll = 0;
    MachineTest::TearDown();
  }
};

TEST_F(PluginLoaderTest, NoRequestLoadsNothingAndLogsNothing) {
  LogCapture log;
  EXPECT_EQ(SCloadDLLs(&m), 0);
  EXPECT_EQ(idll, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(PluginLoaderTest, PluginsLoadInListOrderWithTheirHooksInTheirSlots) {
  SCregistStaticPlugin("kq7engine");
  SCregistStaticPlugin("vuviz2a24");
  SCregistStaticPlugin("svrpn");
  SCregistStaticPlugin("security");
  ASSERT_EQ(SCloadDLLs(&m), 0);
  // The requests came in another order; the loader's table decides. Security gets slot 0, 2D slot
  // 1, 3D slot 2 and vrpn slot 3, which are the indexes used below.
  EXPECT_EQ(calls, (std::vector<std::string>{"load security", "load 2D", "load 3D", "load vrpn"}));
  EXPECT_EQ(idll, 4);
  EXPECT_EQ(tableSeen, &wcb);
  EXPECT_EQ(initWindowDll[1], &ZelmLib2DOSInitWindowPlugin);
  EXPECT_EQ(initWindowDll[2], &ZelmKq7engineInitWindowPlugin);
  // The 2D plugin defines no main-loop hook, so its slot holds null instead of being closed up.
  EXPECT_EQ(mainLoopDll[1], nullptr);
  EXPECT_EQ(mainLoopDll[2], &ZelmKq7engineMainLoopPlugin);
  EXPECT_EQ(mainLoopDll[0], nullptr);
  // Each started plugin has left the requested set, so no name remains to be logged.
  EXPECT_TRUE(requestedPlugins.empty());
  EXPECT_EQ(loadedPlugins.size(), 4u);
}

TEST_F(PluginLoaderTest, EachPackageKnowsThePluginThatRegisteredIt) {
  // The environment the system packages register into, as machine set-up starts it.
  ASSERT_EQ(MMpush(&m, NIL), 0);
  // Registered before the loader runs, so it is part of the count taken before the first plugin
  // and gets no owner.
  ASSERT_EQ(PKhardpak2(&m, "MachineProbe.pkg", 1, securityProbe), 0);
  SCregistStaticPlugin("security");
  SCregistStaticPlugin("kq7engine");
  securityRegisters = true;
  const int loaded = SCloadDLLs(&m);
  // Lowered before the assertion, because a failing ASSERT leaves the test at once and would carry
  // the flag into the next one.
  securityRegisters = false;
  ASSERT_EQ(loaded, 0);
  ASSERT_NE(SCpluginOfPackage("SecurityProbe.pkg"), nullptr);
  EXPECT_STREQ(SCpluginOfPackage("SecurityProbe.pkg"), "security");
  // Registered before the plugins, and by a plugin that registered nothing.
  EXPECT_EQ(SCpluginOfPackage("MachineProbe.pkg"), nullptr);
  // The 3D plugin was started but registered nothing, so no package leads to its key.
  EXPECT_EQ(SCpluginOfPackage("KQ7Zelm.pkg"), nullptr);
}

TEST_F(PluginLoaderTest, UnknownNamesAndUnlinkedPluginsAreLoggedAfterTheKnownOnesLoad) {
  SCregistStaticPlugin("nosuchplugin");
  SCregistStaticPlugin("audio");  // a key of the list whose plugin this program lacks
  SCregistStaticPlugin("security");
  LogCapture log;
  SCloadDLLs(&m);
  // "audio" has a row, but its weak load function is null in this program, so it is passed over
  // like a name without a row.
  EXPECT_EQ(calls, std::vector<std::string>{"load security"});
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"Couldn't load unknown plugin: audio\n",
                                                      "Couldn't load unknown plugin: nosuchplugin\n"}));
  // Names that could not be started stay in the requested set.
  EXPECT_EQ(requestedPlugins.size(), 2u);
}

TEST_F(PluginLoaderTest, ANameRequestedTwiceIsLoggedOnceAndLoadedOnce) {
  LogCapture log;
  SCregistStaticPlugin("security");
  SCregistStaticPlugin("security");
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"[SCregistStaticPlugin] Plugin already requested: security\n"});
  // The set holds the name once, so the repeated request cannot start the plugin a second time.
  SCloadDLLs(&m);
  EXPECT_EQ(calls, std::vector<std::string>{"load security"});
}

TEST_F(PluginLoaderTest, FreeingUnloadsInListOrderClearsTheMainLoopHooksAndTheTape) {
  SCregistStaticPlugin("svrpn");
  SCregistStaticPlugin("kq7engine");
  SCregistStaticPlugin("security");
  SCloadDLLs(&m);
  char a[] = "A", id[] = "idA";
  ASSERT_EQ(MX3registerDevice(a, id), 0);
  // Drops the entries of the loading, so that the comparison below sees only the unloading.
  calls.clear();
  LogCapture log;
  EXPECT_EQ(SCfreeDLLs(&m), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"unload security", "unload 3D", "unload vrpn"}));
  // Slot 1 is the 3D plugin here, since security takes slot 0 and 2D was not requested. Of its two
  // hooks only the main-loop one is cleared.
  EXPECT_EQ(mainLoopDll[1], nullptr);
  EXPECT_EQ(initWindowDll[1], &ZelmKq7engineInitWindowPlugin);
  EXPECT_EQ(idll, 0);
  EXPECT_EQ(m.tape, nullptr);
  EXPECT_TRUE(log.contains("close HTTP session\n"));
  // The tape is gone after SCfreeDLLs, so the machine needs a new one before the device list can
  // be pushed on its stack.
  ASSERT_EQ(MMinimachine(&m, TEST_TAPE_WORDS), 0);
  ASSERT_EQ(MX3getDeviceList(&m), 0);
  // NIL is the empty list: the device registered above did not survive the shutdown.
  EXPECT_EQ(top(), NIL);
}

TEST(CallbackTableTest, SlotsStandAtTheirFixedPositions) {
  ASSERT_EQ(SCinitCBm(&wcb), 0);
  // Turns a byte offset into a slot number: with 8-byte pointers, offset 168 is slot 21. A member
  // inserted in the middle of CBmachine would shift every slot after it.
  auto slot = [](size_t offset) { return offset / sizeof(void*); };
  EXPECT_EQ(slot(offsetof(CBmachine, MMpush)), 0u);
  EXPECT_EQ(slot(offsetof(CBmachine, Mpushstrbloc)), 21u);
  EXPECT_EQ(slot(offsetof(CBmachine, Firstpack)), 32u);
  EXPECT_EQ(slot(offsetof(CBmachine, SCgetExtra)), 45u);
  EXPECT_EQ(slot(offsetof(CBmachine, OBJdelTM)), 48u);
  EXPECT_EQ(slot(offsetof(CBmachine, Minterpreter)), 53u);
  EXPECT_EQ(slot(offsetof(CBmachine, OBJgetNewHandler)), 58u);
  EXPECT_EQ(slot(offsetof(CBmachine, _scErrGetLast)), 62u);
  // Every function slot is filled except those this run-time does not offer.
  void* const* slots = reinterpret_cast<void* const*>(&wcb);
  const std::vector<int> empty = {32, 47, 56};
  for (int i = 0; i < CB_MACHINE_SLOTS; i++) {
    bool expectEmpty = std::find(empty.begin(), empty.end(), i) != empty.end();
    // Slot 32 is Firstpack, as asserted above; its content is not checked either way.
    if (i != 32) {
      EXPECT_EQ(slots[i] == nullptr, expectEmpty) << "slot " << i;
    }
  }
  EXPECT_EQ(wcb.SCgetExtra, &SCgetExtra);
}

TEST(CallbackTableTest, HandlesCountUpByOne) {
  int first = OBJgetNewHandler();
  // The counter belongs to the process and may have been used already, so only its lower bound and
  // its step are fixed.
  EXPECT_GE(first, 1);
  EXPECT_EQ(OBJgetNewHandler(), first + 1);
}

TEST(ExtrasTest, FixedAnswers) {
  EXPECT_EQ(SCgetExtra("GRCreateBitmap"), nullptr);
  EXPECT_EQ(SCgetExtra("windowproc"), nullptr);
  EXPECT_EQ(SCgetExtra("scexesearch"), reinterpret_cast<void*>(&SCexeSearch));
  EXPECT_EQ(SCgetExtra("SPstorepack"), nullptr);
  EXPECT_EQ(SCgetExtra("no such name"), nullptr);
  EXPECT_EQ(SCgetExtra(nullptr), nullptr);
  EXPECT_EQ(SCgetExtra("3dhardware"), static_cast<void*>(hardware3d));
  EXPECT_EQ(SCgetExtra("HTTPproxy"), static_cast<void*>(HTTPproxy));
  EXPECT_EQ(SCgetExtra("zelmExecDir"), static_cast<void*>(execpath));
  EXPECT_EQ(SCgetExtra("userFilesDir"), static_cast<void*>(mydcmtspath));
  EXPECT_EQ(SCgetExtra("mt_start"), reinterpret_cast<void*>(&mt_start));
  EXPECT_EQ(SCgetExtra("MX3registerDevice"), reinterpret_cast<void*>(&MX3registerDevice));
  // The registry hands out functions as void*, so the caller must cast back to the exact signature
  // before calling.
  auto background = reinterpret_cast<int (*)()>(SCgetExtra("isBackgroundTask"));
  ASSERT_NE(background, nullptr);
  // The flag is shared by the process; it is saved here and put back after the check.
  unsigned char saved = ZelmBackgroundTask;
  ZelmBackgroundTask = 1;
  EXPECT_EQ(background(), 1);
  ZelmBackgroundTask = saved;
}

TEST(ExtrasTest, OnlyTheFiveSettableNamesKeepAValueAndNamesAreCaseSensitive) {
  int window = 0, context = 0;
  EXPECT_EQ(SCgetExtra("glContext"), nullptr);
  SCsetExtra("nativeWindow", &window);
  SCsetExtra("glContext", &context);
  // "free" is not a settable name, so this call must leave its answer as it was.
  SCsetExtra("free", &window);
  EXPECT_EQ(SCgetExtra("nativeWindow"), &window);
  EXPECT_EQ(SCgetExtra("nativewindow"), nullptr);
  EXPECT_EQ(SCgetExtra("glContext"), &context);
  EXPECT_NE(SCgetExtra("free"), &window);
  // The stored pointers lead to local variables of this test and would dangle after it returns.
  SCsetExtra("nativeWindow", nullptr);
  SCsetExtra("glContext", nullptr);
}

// Each hook writes its own cell, so a hook that was not called shows up by its index.
intptr_t configurationCodes[2];
int configurationHook0(Mmachine*, intptr_t window) {
  configurationCodes[0] = window;
  return 0;
}
int configurationHook1(Mmachine*, intptr_t window) {
  configurationCodes[1] = window;
  return 0;
}

TEST(ExtrasTest, SendWinEventCallsEveryConfigurationHook) {
  windowConfigurationDll[0] = configurationHook0;
  windowConfigurationDll[1] = configurationHook1;
  // The count has to cover both slots, because it tells how many hook slots are in use.
  idll = 2;
  auto send = reinterpret_cast<void (*)(intptr_t)>(SCgetExtra("sendWinEvent"));
  send(7);
  EXPECT_EQ(configurationCodes[0], 7);
  EXPECT_EQ(configurationCodes[1], 7);
  // Undone by hand, as this test has no fixture; the EXPECT checks above do not leave the test
  // early, so these lines are reached even when one fails.
  idll = 0;
  windowConfigurationDll[0] = windowConfigurationDll[1] = nullptr;
}

// The 2D plugin sends the address of its window: no bit of it may be lost on the way.
TEST(ExtrasTest, SendWinEventHandsTheHooksTheWholePointerWideValue) {
  windowConfigurationDll[0] = configurationHook0;
  idll = 1;
  // The value needs 47 bits. Passed through a 32-bit int it would arrive as 0x12345678 and the
  // comparison would fail.
  const intptr_t window = static_cast<intptr_t>(0x7f5a12345678LL);
  auto send = reinterpret_cast<void (*)(intptr_t)>(SCgetExtra("sendWinEvent"));
  send(window);
  EXPECT_EQ(configurationCodes[0], window);
  idll = 0;
  windowConfigurationDll[0] = nullptr;
}

}  // namespace
