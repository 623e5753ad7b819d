// The process log: every diagnostic of the system goes through MMechostr into one file, filtered by
// the echo mask; also the natives' failure helper that leaves NIL as a result.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

struct Mmachine;

// Worker threads log while the VM thread opens, swaps or closes the log: the switch and the file
// are read whole.
extern std::atomic<int> flaglog;  // logging enabled
extern std::atomic<FILE*> flog;   // the open log file, or null
extern uint32_t MaskEcho;         // level bits that pass; levels 0 and 2 always do

constexpr int MM_LOG_BUFFER = 65535;

int MMechostr(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void MMputs(int level, const char* text);
// The full name of the open log file, or null when the machine keeps none; plugins that keep a
// log of their own put it beside this one (the extra "logFilePath").
const char* SClogFilePath();

struct ScErrRecord {
  int32_t code;
  int32_t line;
  char file[4096];
  char function[64];
};
extern ScErrRecord scErrLast;

// Mode 1 pushes NIL, mode 2 overwrites the stack top with NIL, mode 0 only returns `result`.
int _scErrSet(Mmachine* m, int code, int line, const char* file, const char* function, int level, int mode,
              int result);
void _scErrReset();
int _scErrGetLast();
