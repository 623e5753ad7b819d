// Texts pushed on the machine stack as heap values: bare strings (names, type texts) and string
// values (length word, bytes, NUL); also the decoding of string literal tokens for the compiler.
#pragma once

#include <cstdint>

struct Mmachine;

// Each returns 0, or -1 when memory runs out; a null text pushes NIL.
int Mpushstring(Mmachine* m, const char* text);
int Mpushstrbloc(Mmachine* m, const char* text);
// The first n bytes of buf (NULs included) and a NUL; n = 0 gives the empty string.
int Mpushstrblocn(Mmachine* m, const char* buf, int32_t n);
// The contents of a string literal token, quotes removed and escapes decoded; -2 for a token that
// is not a quoted literal.
int Mpushstrtok(Mmachine* m, const char* token);

// The text of a bare string, or null when `ref` is not one (or has lost its terminator).
const char* Mbarestr(const Mmachine* m, int32_t ref);
// True when `ref` is a bare string holding exactly `name`.
bool Mnameis(const Mmachine* m, int32_t ref, const char* name);
