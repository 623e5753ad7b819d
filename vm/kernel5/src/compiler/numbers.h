// Number conversions and character tests shared by the lexer, the compiler and the natives:
// text to integer or float and back, with the language's own prefix and exponent rules.
#pragma once

#include <cstdint>

// Room a caller gives to i2a, i2h and f2a: enough for any 32-bit integer or any float in "%f".
constexpr int NUMBER_TEXT_SIZE = 64;

bool isDigit(int c, int base);
bool isBaseSpecifier(int c);
// 2, 8 or 16 for the specifier after a leading 0 (b, o, x in either case).
int baseOfSpecifier(int c);
bool isSpecial(int c);

// Each returns true when the whole text was a number; value holds what was read either way.
bool a2i(const char* text, int32_t* value);
bool a2i10(const char* text, int32_t* value);
bool h2i(const char* text, int32_t* value);
bool a2f(const char* text, float* value);

// Write into a buffer of at least NUMBER_TEXT_SIZE bytes. i2a and i2h return the length of the
// text, f2a always 1.
int i2a(int32_t n, char* buffer);
int i2h(int32_t n, char* buffer);
int f2a(float x, char* buffer);
