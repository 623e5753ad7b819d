// Packages of natives: registration of native tables as packages in front of an environment, and
// the building of package records that the package loaders share. Machine set-up, the plugins and
// the loaders call these.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

// Packages made since the process started: the next package's id, which developer-mode package
// records carry; machine set-up reports it as the number of packages registered.
extern int32_t pakID;

// Each takes the environment on top of the stack and, on success, replaces it by the environment
// with the new package in front.
//
// Registers `count` rows as the package `name`. 0, -1 when memory runs out, -2 for a name repeated
// in the table (the stack then as on entry). A row whose type text does not read is logged and
// left out; the rest of the table is registered and the type reader's code is answered.
int PKhardpak2(Mmachine* m, const char* name, int32_t count, const NativeDefinition* rows);
// The same from parallel columns: names, functions or constant words, kinds, type texts.
int PKhardpak(Mmachine* m, const char* name, int32_t count, const char* const* names, const intptr_t* values,
              const int32_t* kinds, const char* const* types);
// With a package record on top and an environment under it, replaces both by the environment cell
// {package, environment}. 0, or -1 when memory runs out.
int PKaddpak(Mmachine* m);
// Replaces the variable list on top by a package record named `name`; in developer mode each
// variable record then names its package. 0, or -1 when memory runs out.
int PKmakepak(Mmachine* m, const char* name);
