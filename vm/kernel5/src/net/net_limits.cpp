// The network limits' values (see net_limits.h).
#include "net/net_limits.h"

#include "settings.h"

// One shared set of limits; a negative byte budget becomes a quarter of the memory maximum at each
// call.
NetLimits netLimits;

int64_t NLhttpBodyBudget() {
  return netLimits.httpBodyBudgetBytes >= 0 ? netLimits.httpBodyBudgetBytes : SCquarterOfMemoryMax();
}

int64_t NLchannelBudget() {
  return netLimits.channelBudgetBytes >= 0 ? netLimits.channelBudgetBytes : SCquarterOfMemoryMax();
}
