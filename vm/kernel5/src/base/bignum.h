// Fixed-width big numbers: signed 128-bit integers in 16-byte caller buffers (eight 16-bit limbs,
// least significant first). The BigNum package wraps each routine in a native.
#pragma once

// Words per number and the largest texts the conversions write (with their NUL).
constexpr int CR_LIMBS = 8;
constexpr int CR_BYTES = 16;
constexpr int CR_DEC_TEXT = 41;
constexpr int CR_HEX_TEXT = 33;
constexpr int CR_DEC_DIGITS = 64;

void CRnul(short* out);
void CRcopy(const short* src, short* dst);
void CRadd(const short* a, const short* b, short* out);
void CRsub(const short* a, const short* b, short* out);
void CRneg(const short* a, short* out);
void CRxor(const short* a, const short* b, short* out);
void CRshl(const short* a, short* out);
void CRshr(const short* a, short* out);
void CRsar(const short* a, short* out);
void CRmul(const short* a, const short* b, short* out);
int CRdiv(const short* a, const short* b, short* out);

// Modular routines are meant for a positive modulus; a modulus that is zero or negative gives 0
// (`CRexpn` still gives 1 for a zero exponent, `CRinv` gives 1 for a zero modulus).
void CRmodn(const short* a, const short* m, short* out);
void CRmuln(const short* a, const short* b, const short* m, short* out);
void CRexpn(const short* a, const short* e, const short* m, short* out);
void CRinv(const short* a, const short* m, short* out);
void CRpgcd(const short* a, const short* b, short* out);

int CRcmp(const short* a, const short* b);
int CRe(const short* a, const short* b);
int CRg(const short* a, const short* b);
int CRl(const short* a, const short* b);
int CRgu(const short* a, const short* b);
int CRisone(const short* a);
int CRisminusone(const short* a);
int CRnotnull(const short* a);
int CRpositif(const short* a);
int CRestpair(const short* a);

void CRfromInt(int v, short* out);
int CRtoInt(const short* a);
int CRfromDec(const char* text, short* out);
void CRtoDec(const short* a, char* text);
int CRfromAsc(const char* text, short* out);
char* CRtoAsc(char* text, const short* a);
void CRfromString(const char* bytes, short* out, int length);
void CRtoString(char* bytes, const short* a, int* length);
void CRtoStringn(char* bytes, const short* a, int length);
int CRmul4(char* digits, int carry);

// The random routines draw from the C library's rand(): they are not cryptographic and must not
// be used for keys or anything a third party must not guess.
void CRrand(short* out);
void CRtime(short* out);
void CRrandPrimal(short* out, int bits);
int CRmillerRabin(const short* n);
int CRfindPrimal(short* out, int bits);
