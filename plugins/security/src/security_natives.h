// The natives of "SecurityEngine.pkg-1.0", registered by the security plugin's load function and
// timed by the digest benchmark.
#pragma once

struct Mmachine;

int RSAgetKeyPair(Mmachine* m);
int RSAencryptMessage(Mmachine* m);
int RSAdecryptMessage(Mmachine* m);
int AESgetKey(Mmachine* m);
int AESencryptMessage(Mmachine* m);
int AESdecryptMessage(Mmachine* m);
int MD5value(Mmachine* m);
int SHA256value(Mmachine* m);
int SHA512value(Mmachine* m);
int LoadSecurity(Mmachine* m);
