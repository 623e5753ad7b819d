// The callback table through which every plugin reaches the machine: 63 pointer-sized slots in a
// fixed order, filled once by the plugin loader and handed to each plugin's load function.
#pragma once

#include "base/kernel_text.h"
#include "base/zelm_natives.h"
#include "channels.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "objects.h"
#include "package_loader.h"
#include "packages.h"
#include "partitions.h"
#include "string_values.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"

// Plugins know the entries only by their positions: never reorder, insert or remove a member.
// Slots whose function this run-time does not offer stay null.
struct CBmachine {
  decltype(&::MMpush) MMpush;                    // 0
  decltype(&::MMpushNoGC) MMpushNoGC;            // 1
  decltype(&::MMpull) MMpull;                    // 2
  decltype(&::MMgetPP) MMgetPP;                  // 3
  decltype(&::MMsetPP) MMsetPP;                  // 4
  decltype(&::MMget) MMget;                      // 5
  decltype(&::MMset) MMset;                      // 6
  decltype(&::MMgetglobal) MMgetglobal;          // 7
  decltype(&::MMsetglobal) MMsetglobal;          // 8
  decltype(&::MMgetbase) MMgetbase;              // 9
  decltype(&::MMsetbase) MMsetbase;              // 10
  decltype(&::MMfetch) MMfetch;                  // 11
  decltype(&::MMstore) MMstore;                  // 12
  decltype(&::MMstart) MMstart;                  // 13
  decltype(&::MMsize) MMsize;                    // 14
  decltype(&::MMtype) MMtype;                    // 15
  decltype(&::MMstartstr) MMstartstr;            // 16
  decltype(&::MMsizestr) MMsizestr;              // 17
  decltype(&::MMsetsizestr) MMsetsizestr;        // 18
  decltype(&::MMmalloc) MMmalloc;                // 19
  decltype(&::MMmallocCLR) MMmallocCLR;          // 20
  decltype(&::Mpushstrbloc) Mpushstrbloc;        // 21
  decltype(&::MBdeftab) MBdeftab;                // 22
  decltype(&::MBstrcat) MBstrcat;                // 23
  decltype(&::PKhardpak) PKhardpak;              // 24
  decltype(&::PKloader) PKloader;                // 25
  decltype(&::SPfindfile) SPfindfile;            // 26
  decltype(&::SPaddfile) SPaddfile;              // 27
  decltype(&::SCgetsrvsocket) SCgetsrvsocket;    // 28
  decltype(&::SCgetsocket) SCgetsocket;          // 29
  decltype(&::Mcutting) Mcutting;                // 30
  decltype(&::MMechostr) MMechostr;              // 31
  Packdir* Firstpack;                            // 32: data, the head partition when the table was filled
  decltype(&::OBJcreate) OBJcreate;              // 33
  decltype(&::OBJaddreflex) OBJaddreflex;        // 34
  decltype(&::OBJbeginreflex) OBJbeginreflex;    // 35
  decltype(&::OBJdel) OBJdel;                    // 36
  decltype(&::OBJdestroy) OBJdestroy;            // 37
  decltype(&::OBJdelTH) OBJdelTH;                // 38
  decltype(&::OBJcallreflex) OBJcallreflex;      // 39
  decltype(&::OBJregister) OBJregister;          // 40
  decltype(&::OBJtypebyname) OBJtypebyname;      // 41
  decltype(&::OBJdefEvent) OBJdefEvent;          // 42
  decltype(&::OBJpostEvent) OBJpostEvent;        // 43
  decltype(&::OBJgetUserEvent) OBJgetUserEvent;  // 44
  void* (*SCgetExtra)(const char* name);         // 45
  void (*SCsetExtra)(const char* name, void* value);  // 46
  void* unused47;                                // 47: never filled
  decltype(&::OBJdelTM) OBJdelTM;                // 48
  decltype(&::OBJsetHandsys) OBJsetHandsys;      // 49
  decltype(&::OBJfindTH) OBJfindTH;              // 50
  decltype(&::OBJfindTM) OBJfindTM;              // 51
  decltype(&::Mpushstrblocn) Mpushstrblocn;      // 52
  decltype(&::Minterpreter) Minterpreter;        // 53
  decltype(&::Msearchinsyspak) Msearchinsyspak;  // 54
  decltype(&::MBstrcatn) MBstrcatn;              // 55
  void* unused56;                                // 56: set to null
  decltype(&::MMputs) MMputs;                    // 57
  int (*OBJgetNewHandler)();                     // 58
  decltype(&::PKhardpak2) PKhardpak2;            // 59
  decltype(&::_scErrReset) _scErrReset;          // 60
  decltype(&::_scErrSet) _scErrSet;              // 61
  decltype(&::_scErrGetLast) _scErrGetLast;      // 62
};

constexpr int CB_MACHINE_SLOTS = 63;
static_assert(sizeof(CBmachine) == CB_MACHINE_SLOTS * sizeof(void*), "one pointer per slot");

// The one table of the process, filled by SCinitCBm.
extern CBmachine wcb;

// Fills every slot; slot 32 takes the head partition of this moment. 0.
int SCinitCBm(CBmachine* table);
// A new handle, unique over the life of the process: 1, 2, 3 …
int OBJgetNewHandler();
