// The log line of an exception stopped at a boundary (see guards.h).
#include "guards.h"

namespace zelm {

void logCaught(const char* where, const char* what) { ww->MMechostr(16, "%s error : %s\n", where, what); }

}  // namespace zelm
