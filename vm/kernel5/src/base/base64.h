// Base64 coding (RFC 4648 alphabet, '=' padding, no line breaks) as buffer routines, and the two
// natives that the system package "zelmsys.pkg" registers as "base64_encode" and "base64_decode".
#pragma once

struct Mmachine;

// Both routines take the capacity of `out` in *length and leave the length written there; they
// write no NUL. 0 on success; 1 for a null or empty source (length 0) or a capacity below the
// length needed (length = that need); base64_decode gives 2 when size is not a multiple of 4.
int base64_encode(char* out, int* length, const char* source, int size);
int base64_decode(char* out, int* length, const char* source, int size);

int _base64_getEncodedSize(int n);
int _base64_getDecodedSize(int s);

// Characters to their 6-bit values ('=' is 64; other characters keep their code), and back.
void _8bits26bits(unsigned char* out, const unsigned char* source, int n);
void _6bits28bits(unsigned char* out, const unsigned char* source, int n);

int SCbase64_encode(Mmachine* m);
int SCbase64_decode(Mmachine* m);
