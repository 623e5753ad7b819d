// The zip text: "_ZIP", the source length (32 bits, little-endian), then a zlib stream as zlib's
// compress writes it; and the natives zip and unzip of the base package over it.
#pragma once

#include <cstdint>
#include <vector>

struct Mmachine;

constexpr int ZIP_HEADER = 8;
// Largest length unzip accepts: a stated length above it, or above what deflate can expand the
// stream to, is refused before anything is allocated.
constexpr int64_t ZIP_MAX_TEXT = int64_t{1} << 28;
constexpr int64_t ZIP_MAX_RATIO = 1032;

enum ZipResult { ZIP_OK = 0, ZIP_NO_MEMORY = -1, ZIP_FAILED = 1, ZIP_AS_IS = 2 };

// ZIP_OK with the zip text in `out`, ZIP_NO_MEMORY, or ZIP_FAILED (logged with zlib's code).
int MGzipBytes(const unsigned char* src, int32_t length, std::vector<unsigned char>& out);
// ZIP_OK with the decoded bytes in `out`; ZIP_AS_IS for a text of 7 bytes or fewer, which is its
// own result; ZIP_FAILED (logged) for a text that is not a zip text or does not decode;
// ZIP_NO_MEMORY.
int MGunzipBytes(const unsigned char* text, int32_t length, std::vector<unsigned char>& out);

// The natives: the string on top of the stack is replaced by its zip text or its decoded bytes.
int MGzip(Mmachine* m);
int MGunzip(Mmachine* m);
