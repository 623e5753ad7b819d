// The gate of the text options that name local files: such a file must lie inside the partitions
// (a cookie jar inside a writable one). Called by the option natives on the VM thread.
#pragma once

#include <string>

#include "plugin_kernel.h"

// True when the option may be stored with `value`, which then holds the host path libcurl opens.
// A script's text is a name for the kernel's file lookup (`isReference` false); a file reference's
// text is already a host path. A refusal logs the option's name, never its value.
bool curlAdmitFile(Mmachine* m, int option, std::string& value, bool isReference);
