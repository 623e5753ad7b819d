// The SOCKS 5 credentials that the configuration sets and the SOCKS 5 client sends. They are kept in
// memory only and never logged.
#pragma once

constexpr int SOCKS_CREDENTIAL_SIZE = 255;  // 254 characters and the terminating zero

extern char socks5Uname[SOCKS_CREDENTIAL_SIZE];
extern char socks5Pword[SOCKS_CREDENTIAL_SIZE];

// Copy a text of at most 254 characters and return 0; a longer one returns -1 and changes nothing;
// null empties the field.
int SOCKSsetUsername(const char* text);
int SOCKSsetPassword(const char* text);
