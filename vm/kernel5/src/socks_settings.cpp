// The SOCKS 5 credentials set by the configuration reader and the proxy natives.
#include "socks_settings.h"

#include <cstring>

char socks5Uname[SOCKS_CREDENTIAL_SIZE];
char socks5Pword[SOCKS_CREDENTIAL_SIZE];

static int setCredential(char* field, const char* text) {
  if (!text) {
    memset(field, 0, SOCKS_CREDENTIAL_SIZE);
    return 0;
  }
  size_t n = strlen(text);
  if (n >= SOCKS_CREDENTIAL_SIZE) return -1;
  memcpy(field, text, n + 1);
  return 0;
}

int SOCKSsetUsername(const char* text) { return setCredential(socks5Uname, text); }

int SOCKSsetPassword(const char* text) { return setCredential(socks5Pword, text); }
