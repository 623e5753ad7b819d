// The plugin fixture (see plugin_fixture.h).
#include "plugin_fixture.h"

#include <thread>

#include "environments.h"
#include "machine_setup.h"
#include "objects.h"
#include "package_loader.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "service.h"
#include "string_values.h"
#include "variables.h"
#include "vm/interpreter.h"

void PluginTest::boot(const char* key) {
  requestedPlugins.clear();
  loadedPlugins.clear();
  SCiniDLLs();
  SCregistStaticPlugin(key);
  ASSERT_EQ(SCinit(m, 0x40000), 0) << log->text();
  mm = m;
  booted_ = true;
  ASSERT_TRUE(loadedPlugins.count(key)) << "plugin " << key << " is not linked into this test program";
  ASSERT_EQ(MMpush(m, MMgetglobal(m, GLOBAL_SYSTEM_ENV)), 0);
  envSlot_ = m->pp;
}

void PluginTest::TearDown() {
  if (!booted_) return;
  runEventsFor(0);
  // The test's objects belong to no channel: deleting them is what closing a channel does.
  OBJdelChn(m, NIL);
  SCfreeDLLs(m);
  mm = nullptr;
  requestedPlugins.clear();
  loadedPlugins.clear();
  booted_ = false;
}

int PluginTest::compile(const std::string& text) {
  MMsetPP(m, envSlot_);
  return VRK_PKloaderS(m, text.c_str(), ("test" + std::to_string(++counter_) + ".pkg").c_str());
}

int PluginTest::evaluate(const std::string& expression) {
  const std::string name = "evaluated" + std::to_string(++counter_);
  int k = compile("fun " + name + "() = " + expression + ";;");
  if (k) return k;
  int32_t record = Msearchinpak(m, MMget(m, 0), name.c_str());
  if (record < 0) return -100;
  if (MMpush(m, MMfetch(m, record, VAR_VALUE))) return -1;
  k = Minterpreter(m);
  result_ = k == 1 ? MMget(m, 0) : NIL;
  // The value stays on the stack above the environment until the next compile or evaluation.
  return k;
}

int PluginTest::resultInt() const {
  EXPECT_EQ(result_ & 1, 0) << "not an integer: " << result_;
  return OTOI(result_);
}

std::string PluginTest::resultString() const {
  if (!ISREF(result_)) return "nil";
  int32_t block = OTOP(result_);
  return std::string(MMstartstr(m, block), static_cast<size_t>(MMsizestr(m, block)));
}

bool PluginTest::runEventsUntil(const std::function<bool()>& condition, int ms) {
  auto& queue = ZelmService::GetInstance()->GetEventQueue();
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // One handler at a time: the condition is asked after each, so that work posted while the queue
  // runs (a worker handed its next chunk by the handler before) cannot all run past it.
  while (!condition() && std::chrono::steady_clock::now() < end) {
    queue.restart();
    if (queue.poll_one() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

void PluginTest::runEventsFor(int ms) {
  auto& queue = ZelmService::GetInstance()->GetEventQueue();
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    queue.restart();
    if (queue.poll() == 0 && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < end);
}
