// The natives mzip and munzip of the base package, over the machine stack (the argument on top is
// replaced by the result), and the reading of a string argument they share with zip and unzip.
#pragma once

#include <cstdint>
#include <vector>

struct Mmachine;

// The bytes and length of the string value `ref`; false when MBstring refuses it (not a raw block
// whose stored length and closing NUL fit inside it). The bytes stay valid until the next allocation.
bool MZstringValue(const Mmachine* m, int32_t ref, const unsigned char** bytes, int32_t* length);

// Pushes a new string of these bytes (the empty string for none): 0, or -1 when memory runs out.
int MZpushBytes(Mmachine* m, const std::vector<unsigned char>& bytes);

int MZcompress(Mmachine* m);
int MZuncompress(Mmachine* m);
