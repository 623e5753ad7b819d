// The engine log package "KQ7Log.pkg": OGRE's log lines delivered to a script function. Its
// table, loader and unloader (KQ7LogNatives.cpp) are called by the plugin entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "KQ7Root.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

// The object type of the one log channel and the event that carries a line; -1 until loaded.
extern int KQ7LOGS;
extern int KQ7_LOGS_MSG;

// The root's listener of these bindings: each line it is given is copied and posted, nothing more.
// The root calls it on the VM thread only.
class ZelmLogEventsListener : public SLogListener {
 public:
  void messageLogged(const std::string& line) override;
};

extern const NativeDefinition natKQ7Log[];
extern const size_t natKQ7LogCount;
int ZELMloadLogs(Mmachine* m, CBmachine* table);
int ZELMfreeLogs();

// The event handler: calls the log object's function with the posted line and frees the copy.
int getLogCallback(Mmachine* m, intptr_t root, intptr_t copy);
int destroyLogs(Mmachine* m, intptr_t handle, int32_t value);

}  // namespace KQ7
