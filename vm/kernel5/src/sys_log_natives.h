// Log natives of the system package (echo mask, log files, the last-error record) and the script
// package "logger.pkg", with which scripts keep log files of their own in the writable partition.
#pragma once

#include "natives.h"

struct Mmachine;

// Splits `text` in place into words: NULs replace the characters at or below the space outside
// double quotes and the quotes themselves (a quote after a backslash stays); a pointer to each
// word's start goes to `pointers`, at most `capacity` of them. Answers the count stored.
int strdecoupe(char* text, char** pointers, int capacity);

int SCsetLogMask(Mmachine* m);  // fun [I] I
int SClogList(Mmachine* m);     // fun [] [S r1]
int SClogClear(Mmachine* m);    // fun [] I
int SClogRead(Mmachine* m);     // fun [S] S
int SCerrGetLast(Mmachine* m);  // fun [] I
int SCerrGetLastEx(Mmachine* m);// fun [] [I S I S]
int SCerrReset(Mmachine* m);    // fun [] I

// Rows in the order of the system package.
constexpr int SC_LOG_NATIVE_COUNT = 7;
extern const NativeDefinition SClogNatives[SC_LOG_NATIVE_COUNT];

// "logger.pkg": fields of the Logfile record and its natives.
enum LogfileField : int32_t { LOG_NAME = 0, LOG_MASK = 1, LOG_PERIOD = 2, LOG_STAMP = 3, LOG_FIELDS = 4 };
int LOGcreate(Mmachine* m);    // _openlog fun [S I I] Logfile
int LOGsetmask(Mmachine* m);   // _setlogmask fun [Logfile I] Logfile
int LOGgetmask(Mmachine* m);   // _getlogmask fun [Logfile] I
int LOGsentence(Mmachine* m);  // _logsentence fun [Logfile S I] I

constexpr int LOGGER_NATIVE_COUNT = 5;
extern const NativeDefinition LoggerNatives[LOGGER_NATIVE_COUNT];
// Registers "logger.pkg" in front of the environment on top of the stack (machine set-up).
int ZELMloadlogger(Mmachine* m);
