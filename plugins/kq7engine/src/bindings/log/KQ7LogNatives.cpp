// The natives, listener, event and object type of "KQ7Log.pkg" (see KQ7LogNatives.h).
#include "KQ7LogNatives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "KQ7BindingValues.h"
#include "KQ7ZELM.h"

namespace KQ7 {

int KQ7LOGS = -1;
int KQ7_LOGS_MSG = -1;

namespace {

ZelmLogEventsListener* listener = nullptr;

int KQ7CbLogs(Mmachine* m) {
  const int32_t level = ww->MMpull(m);
  // Channel, function and user value stay on the stack, where a collection keeps them current, while
  // the object may be made.
  const bool delivering = ww->MMget(m, 1) != NIL;
  SRoot* root = SRoot::getSingletonPtr();
  if (ww->MMget(m, 2) == NIL || !root) return leaveResult(m, 3, NIL);
  const int32_t base = ww->MMgetPP(m) + 2;
  const int32_t record = ww->OBJfindTH(m, KQ7LOGS, reinterpret_cast<intptr_t>(root));
  if (record >= 0) {
    ww->MMset(m, 2, ww->MMfetch(m, record, 0));
  } else {
    // Channel, function, user: the object is made from a copy of the channel on top.
    if (const int k = ww->MMpush(m, ww->MMget(m, 2))) return k;
    int k = zelm::pushPointer(m, root);
    if (!k) k = ww->OBJcreate(m, KQ7LOGS, reinterpret_cast<intptr_t>(root), -1, 0);
    if (k) {
      ww->MMsetPP(m, base);
      ww->MMset(m, 0, NIL);
      return k;
    }
    const int32_t object = ww->MMpull(m);
    ww->MMset(m, 2, object);
  }
  // 1 trivial ... 4 critical; a NIL level is the normal one.
  const int mask = level == NIL ? Ogre::LML_NORMAL : std::min(std::max(intArg(level), 1), 4);
  root->SetLogMask(static_cast<Ogre::LogMessageLevel>(mask));
  root->SetLogEnable(delivering);
  if (const int k = ww->OBJaddreflex(m, KQ7LOGS, 0)) return k;
  ww->MMset(m, 0, ITOO(1));
  return 0;
}

}  // namespace

void ZelmLogEventsListener::messageLogged(const std::string& line) {
  char* copy = static_cast<char*>(std::malloc(line.size() + 1));
  if (!copy) return;
  std::memcpy(copy, line.c_str(), line.size() + 1);
  if (ww->OBJpostEvent(KQ7_LOGS_MSG, reinterpret_cast<intptr_t>(SRoot::getSingletonPtr()),
                       reinterpret_cast<intptr_t>(copy)) != 0) {
    std::free(copy);
  }
}

int getLogCallback(Mmachine* m, intptr_t root, intptr_t copy) {
  std::unique_ptr<char, decltype(&std::free)> line(reinterpret_cast<char*>(copy), &std::free);
  if (!root || !line) return -1;
  // The kernel pushes channel, function, object and user value with the record held in place; the
  // function takes the line where the object stands.
  if (ww->OBJbeginreflex(m, KQ7LOGS, root, 0)) return -1;
  if (zelm::pushString(m, line.get())) return -1;
  ww->MMset(m, 2, ww->MMget(m, 0));
  ww->MMpull(m);
  line.reset();
  return ww->OBJcallreflex(m, 0);
}

int destroyLogs(Mmachine* m, intptr_t handle, int32_t value) {
  if (SRoot* root = reinterpret_cast<SRoot*>(handle)) root->SetLogEnable(false);
  zelm::clearPointer(m, value);
  return 0;
}

const NativeDefinition natKQ7Log[] = {
    {"KQ7Logs", NATIVE_TYPE, nullptr, 0},
    {"KQ7CbLogs", 4, "fun [Chn fun [S u0] u1 u0 I] I", NATIVE_FUNCTION(KQ7CbLogs)},
};
const size_t natKQ7LogCount = sizeof natKQ7Log / sizeof natKQ7Log[0];

int ZELMloadLogs(Mmachine* m, CBmachine*) {
  if (SRoot* root = SRoot::getSingletonPtr()) {
    listener = new ZelmLogEventsListener();
    root->AddLogListener(listener);
  }
  KQ7LOGS = ww->OBJregister(1, 1, destroyLogs, "KQ7_LOGS");
  KQ7_LOGS_MSG = ww->OBJgetUserEvent();
  ww->OBJdefEvent(KQ7_LOGS_MSG, getLogCallback);
  return ww->PKhardpak2(m, "KQ7Log.pkg", static_cast<int32_t>(natKQ7LogCount), natKQ7Log);
}

int ZELMfreeLogs() {
  if (SRoot* root = SRoot::getSingletonPtr(); root && listener) {
    try {
      root->RemoveLogListener(listener);
    } catch (const Ogre::Exception&) {
      // Not registered: nothing to remove.
    }
  }
  delete listener;
  listener = nullptr;
  return 0;
}

}  // namespace KQ7
