// Command scripts: lines that each call a function of the current channel's environment with literal
// arguments. Run for received commands, channel callbacks, initial scripts, the boot script and the
// script natives.
#pragma once

#include <cstdint>

struct Mmachine;

class Script {
 public:
  Script(Mmachine* machine, const char* text);
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Runs every line; 0, or the negative VM error code that stopped the run. Without dropResults,
  // each line leaves its command's value on the stack (NIL for a skipped line).
  int execute(bool dropResults);

 private:
  Mmachine* machine;
  char* text;
};

// Runs a text in the current channel with the results dropped; execute's code.
int SCexeccomm(Mmachine* m, const char* text);
// Runs a command received from a peer: its first line only; later lines are logged and dropped.
int SCexecreceived(Mmachine* m, const char* text);
