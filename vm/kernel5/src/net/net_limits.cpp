// The network limits' values (see net_limits.h).
#include "net/net_limits.h"

#include "settings.h"

NetLimits netLimits;

int64_t NLhttpBodyBudget() {
  if (netLimits.httpBodyBudgetBytes >= 0) return netLimits.httpBodyBudgetBytes;
  // The tape's maximum is counted in four-byte words: a quarter of it in bytes is the word count.
  return static_cast<int64_t>(MAX_TAPE_SIZE);
}
