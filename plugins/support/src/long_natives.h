// What bounds a native that can run long (a query, a parse, a synchronous request): whether the
// program was asked to end, and the kernel's limits of "vbq.ini". Any thread may ask.
#pragma once

namespace zelm {

// True once the program was asked to end (SIGTERM, SIGINT, the end of the machine).
bool machineClosing();
// The kernel's whole-number limit of that name ("sqlitemaxms"), or `fallback` without one.
int kernelLimit(const char* name, int fallback);

}  // namespace zelm
