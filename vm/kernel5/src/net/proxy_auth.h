// The HTTP proxy authentication hooks: the points where the HTTP client and the kernel's channel
// reader would ask for, keep and apply proxy credentials. None is kept on this platform: every hook
// answers "no" and changes nothing.
#pragma once

struct Mmachine;
class SSocket;

int PROXYHTTP_Authorization(Mmachine* m, SSocket*& socket);
int _PROXYHTTP_AccessDenied(Mmachine* m, SSocket* socket);
int PROXYHTTP_SetAuthInfos(Mmachine* m, const char* message);
int _PROXYHTTP_SendAuthInfos(Mmachine* m, int a, int b, int c, int d);
void PROXYHTTP_ProcessAuthInfos();
int PROXYHTTP_GetAuthInfos(Mmachine* m, const char* message);
int PROXYHTTP_AskAuthInfos(Mmachine* m, int code, int socketId, int rejected);
int PROXYHTTP_IsAuthorized();
int PROXYHTTP_IsAuthorizationRejected(const char* request);
int PROXYHTTP_IsAuthenticated(const char* header, int length);
const char* PROXYHTTP_GetUname();
const char* PROXYHTTP_GetPword();
const char* PROXYHTTP_GetUserID();
