// Natives of the system package over packs, the files that scripts reach through the partitions:
// read (P) and write (W) references, reading, storing, appending, deleting, measuring and dating
// them, signed names and the cookie text. Scripts call them.
#pragma once

#include "natives.h"

struct Mmachine;

// The error code of a write without any writable partition.
constexpr int SC_ERR_CANNOT_WRITE = -11;

int SCcheckpack(Mmachine* m);
int SCgetpack(Mmachine* m);
int SCstorepack(Mmachine* m);
int SCstorepack2(Mmachine* m);
int SCgetmodifypack(Mmachine* m);
int SCcreatepack(Mmachine* m);
int SCappendpack(Mmachine* m);
int SCdeletepack(Mmachine* m);
int SCWtoP(Mmachine* m);
int SCPtoS(Mmachine* m);
int SCgetlongname(Mmachine* m);
int SCfileSize(Mmachine* m);
int SCgetmodifdate(Mmachine* m);
int SCsetCookies(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_PACK_NATIVE_COUNT = 14;
extern const NativeDefinition SCpackNatives[SC_PACK_NATIVE_COUNT];
