// The inert HTTP proxy authentication hooks (see proxy_auth.h).
#include "net/proxy_auth.h"

// Constant answers stand in for every hook: the integer ones return 0, the three text getters
// return a null pointer, and no argument is read or written. Callers must test a getter's result
// before using it as a string.
int PROXYHTTP_Authorization(Mmachine*, SSocket*&) { return 0; }
int _PROXYHTTP_AccessDenied(Mmachine*, SSocket*) { return 0; }
int PROXYHTTP_SetAuthInfos(Mmachine*, const char*) { return 0; }
int _PROXYHTTP_SendAuthInfos(Mmachine*, int, int, int, int) { return 0; }
void PROXYHTTP_ProcessAuthInfos() {}
int PROXYHTTP_GetAuthInfos(Mmachine*, const char*) { return 0; }
int PROXYHTTP_AskAuthInfos(Mmachine*, int, int, int) { return 0; }
int PROXYHTTP_IsAuthorized() { return 0; }
int PROXYHTTP_IsAuthorizationRejected(const char*) { return 0; }
int PROXYHTTP_IsAuthenticated(const char*, int) { return 0; }
const char* PROXYHTTP_GetUname() { return nullptr; }
const char* PROXYHTTP_GetPword() { return nullptr; }
const char* PROXYHTTP_GetUserID() { return nullptr; }
