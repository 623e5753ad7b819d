// The network limits' values (see net_limits.h).
#include "net/net_limits.h"

#include "settings.h"

NetLimits netLimits;

namespace {

// The tape's maximum is counted in four-byte words: a quarter of it in bytes is the word count.
int64_t quarterOfMemory() { return static_cast<int64_t>(MAX_TAPE_SIZE); }

}  // namespace

int64_t NLhttpBodyBudget() {
  return netLimits.httpBodyBudgetBytes >= 0 ? netLimits.httpBodyBudgetBytes : quarterOfMemory();
}

int64_t NLchannelBudget() { return netLimits.channelBudgetBytes >= 0 ? netLimits.channelBudgetBytes : quarterOfMemory(); }
