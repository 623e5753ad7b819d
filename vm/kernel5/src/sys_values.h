// Checked reads of script values for the system natives: string values, tuples and lists that a
// script handed over, and the tuple builder they answer with. Every sys_ natives file uses them.
#pragma once

#include <cstdint>
#include <string>

struct Mmachine;

// The bytes of the string value `word` (length word, bytes, NUL) and its length, or null when the
// word is not a string value lying whole in the heap. Valid until the next allocation.
const char* SCstringBytes(const Mmachine* m, int32_t word, int32_t* length);
// The same as a copy; false (out emptied) when the word is not a string value.
bool SCreadString(const Mmachine* m, int32_t word, std::string& out);
// The payload words of the scanned block `word` refers to, or -1 when it is not one.
int32_t SCtupleSize(const Mmachine* m, int32_t word);
// Field i of a scanned block, NIL when the word is no such block or it is shorter.
int32_t SCtupleField(const Mmachine* m, int32_t word, int32_t i);
// Replaces the n topmost words by one tuple of them (the deepest becomes field 0). 0, or -1.
int SCpushTuple(Mmachine* m, int32_t n);
// Pushes a tuple of n NIL fields. 0, or -1.
int SCpushNilTuple(Mmachine* m, int32_t n);
