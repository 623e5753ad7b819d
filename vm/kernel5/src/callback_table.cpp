// Filling of the plugins' callback table (see callback_table.h); the plugin loader calls it.
#include "callback_table.h"

#include "extras.h"

CBmachine wcb = {};

namespace {
int handleCounter = 0;

// The kind of a block as plugins see it: 0 for raw bytes, 1 for a block of values, and 2 for a
// function record. A function record has a tuple's kind bit, but its words are the code and globals
// a call runs with; a plugin that took it for one of its records would read or write them.
int32_t pluginBlockKind(const Mmachine* m, int32_t block) {
  return static_cast<uint32_t>(m->tape[block]) & MM_FUNCTION_MARK ? 2 : MMtype(m, block);
}
}  // namespace

int OBJgetNewHandler() { return ++handleCounter; }

int SCinitCBm(CBmachine* t) {
  *t = CBmachine{};
  t->MMpush = &MMpush;
  t->MMpushNoGC = &MMpushNoGC;
  t->MMpull = &MMpull;
  t->MMgetPP = &MMgetPP;
  t->MMsetPP = &MMsetPP;
  t->MMget = &MMget;
  t->MMset = &MMset;
  t->MMgetglobal = &MMgetglobal;
  t->MMsetglobal = &MMsetglobal;
  t->MMgetbase = &MMgetbase;
  t->MMsetbase = &MMsetbase;
  t->MMfetch = &MMfetch;
  t->MMstore = &MMstore;
  t->MMstart = &MMstart;
  t->MMsize = &MMsize;
  t->MMtype = &pluginBlockKind;
  t->MMstartstr = &MMstartstr;
  t->MMsizestr = &MMsizestr;
  t->MMsetsizestr = &MMsetsizestr;
  t->MMmalloc = &MMmalloc;
  t->MMmallocCLR = &MMmallocCLR;
  t->Mpushstrbloc = &Mpushstrbloc;
  t->MBdeftab = &MBdeftab;
  t->MBstrcat = &MBstrcat;
  t->PKhardpak = &PKhardpak;
  t->PKloader = &PKloader;
  t->SPfindfile = &SPfindfile;
  t->SPaddfile = &SPaddfile;
  t->SCgetsrvsocket = &SCgetsrvsocket;
  t->SCgetsocket = &SCgetsocket;
  t->Mcutting = &Mcutting;
  t->MMechostr = &MMechostr;
  t->Firstpack = Firstpack;
  t->OBJcreate = &OBJcreate;
  t->OBJaddreflex = &OBJaddreflex;
  t->OBJbeginreflex = &OBJbeginreflex;
  t->OBJdel = &OBJdel;
  t->OBJdestroy = &OBJdestroy;
  t->OBJdelTH = &OBJdelTH;
  t->OBJcallreflex = &OBJcallreflex;
  t->OBJregister = &OBJregister;
  t->OBJtypebyname = &OBJtypebyname;
  t->OBJdefEvent = &OBJdefEvent;
  t->OBJpostEvent = &OBJpostEvent;
  t->OBJgetUserEvent = &OBJgetUserEvent;
  t->SCgetExtra = &SCgetExtra;
  t->SCsetExtra = &SCsetExtra;
  t->OBJdelTM = &OBJdelTM;
  t->OBJsetHandsys = &OBJsetHandsys;
  t->OBJfindTH = &OBJfindTH;
  t->OBJfindTM = &OBJfindTM;
  t->Mpushstrblocn = &Mpushstrblocn;
  t->Minterpreter = &Minterpreter;
  t->Msearchinsyspak = &Msearchinsyspak;
  t->MBstrcatn = &MBstrcatn;
  t->MMputs = &MMputs;
  t->OBJgetNewHandler = &OBJgetNewHandler;
  t->PKhardpak2 = &PKhardpak2;
  t->_scErrReset = &_scErrReset;
  t->_scErrSet = &_scErrSet;
  t->_scErrGetLast = &_scErrGetLast;
  return 0;
}
