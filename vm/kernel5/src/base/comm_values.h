// Channel command values (`Comm`): the writers behind the interpreter's `com` and `comv` opcodes,
// and the natives "mkscript" and "_isCommTooBig" that look into a command.
#pragma once

#include <cstdint>

struct Mmachine;

// Staging buffer of one command text, and the most bytes a command value holds (count, text, NUL).
constexpr int32_t COMM_BUFFER_SIZE = 32784;
constexpr int32_t COMM_LIMIT = 32767;

// [tuple prototype] -> [command]; on failure both become NIL and the code is returned.
int MBcom(Mmachine* m);
// [name tuple prototype] -> [command]; on failure the three become NIL and the code is returned.
int MBcomv(Mmachine* m);
// The writers themselves: on failure they return the code and leave the stack to their wrapper.
int MBcom2(Mmachine* m);
int MBcomv2(Mmachine* m);
// Bytes that `length` bytes of `text` take once escaped; a length of 0 or less unchanged.
int NMBsizetext(const char* text, int length);
// fun [Comm] S: the command text with a line feed in place of its NUL.
int MBmkscript(Mmachine* m);
// fun [Comm] I: 1 for the too-big value, else 0.
int isCommTooBig(Mmachine* m);
