// A tiny plugin kept for the tests of plugin linking and support: objects whose worker threads post
// records to the VM thread. It takes the "security" key, and lives only in its test programs.
#pragma once

#include <atomic>

// Records posted and not yet freed, and records whose handler ran the script's callback.
extern std::atomic<int> probeRecordsAlive;
extern std::atomic<int> probeCallbacksRun;
