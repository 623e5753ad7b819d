// Machine set-up and boot on the VM thread: the machine of the process, the system packages in
// their fixed order, the machine globals, the boot script of the supervisor, and the death test.
// The service runs ZELMload as its load step; the channels and plugins read the globals here.
#pragma once

#include <cstddef>
#include <cstdint>

struct Mmachine;

extern Mmachine* mm;              // the machine that callbacks without a machine argument use
extern int32_t ZelmMemoryLength;  // tape words given to the machine
extern int ZelmSuper;             // 1 once the machine has booted the supervisor script
extern unsigned char bAlreadyDead;

constexpr int32_t ZELM_BOOT_TAPE_WORDS = 0x40000;
// The code the death test gets right after the boot.
constexpr int ZELM_BOOT_DEATH_CODE = 34;

// The boot sequence (VM thread, VM lock held): network, machine, system packages, first channel.
// A failure marks the exit status and asks the process to end.
void ZELMload();
// Builds the machine: tape, objects, globals and system packages. 0 or the failing step's code.
int SCinit(Mmachine* m, int32_t words);
// Registers the system packages and the requested plugins in their fixed order. 0 or a code.
int SCinitsyspack(Mmachine* m);
// Opens the first channel with the supervisor's boot script. 0, or -1 when the text would not fit.
int loadZelmApp();
// Writes the supervisor's boot script for the port into `buffer`; its length, or -1 when it would
// not fit.
int SCbootScript(char* buffer, size_t size, int port);
// Opens a channel without an address on the system environment, running `script` in it. 0 or a code.
int SCcreateappli(Mmachine* m, const char* name, const char* script);
// The machine's death: its error field, else 0 while it has a server, else 1 without a channel.
int SCisdead(Mmachine* m);
// Ends the process, once, when the machine is dead. 0.
int tstzelmdead(int code);
int ZELMloadSYS(Mmachine* m);
int ZELMloadDebug(Mmachine* m);
int DBGInit(Mmachine* m);
