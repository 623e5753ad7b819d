// Environments: chains of packages, newest first, ending at the system table (a hash table of
// every system package's variables, built once at boot) or at NIL. Name lookup for the compiler,
// the loaders, channels and natives.
#pragma once

#include <cstdint>

struct Mmachine;

// Fields of a package record (SIZEPAK fields; the last two only in developer mode).
enum PackageField : int32_t { PAK_NAME = 0, PAK_VARS = 1, PAK_FLAGS = 2, PAK_ID = 3, PAK_SPARE = 4 };
// Fields of an environment cell and of a bucket cell.
enum EnvCellField : int32_t { ENV_PACKAGE = 0, ENV_NEXT = 1, ENV_CELL_SIZE = 2 };
enum BucketCellField : int32_t { BUCKET_VAR = 0, BUCKET_NEXT = 1 };

// Globals 5 and 6 both hold the system table.
constexpr int32_t GLOBAL_SYSTEM_ENV = 6;
constexpr int32_t SYS_BUCKETS = 1000;

// Bucket of a name in the system table: the characters after the first, as signed bytes.
int32_t MsysBucket(const char* name);

// Block index of the first package named `name` in the environment, or -1.
int32_t Msearchpak(const Mmachine* m, int32_t env, const char* name);
// Block index of the variable record that `name` means in the environment, or -1. A package
// shadows the older ones and the system table; built-in operators are not in the system table.
int32_t Msearchinpak(const Mmachine* m, int32_t env, const char* name);
// Value of the record that `name` means in the system table (global 6), or NIL.
int32_t Msearchinsyspak(const Mmachine* m, const char* name);
// As Msearchinpak, for type declarations only.
int32_t Msearchtypinpak(const Mmachine* m, int32_t env, const char* name);
// A type declaration of the first package of the environment only (of the system table when env
// is the system table), or -1.
int32_t Msearchtypinthispak(const Mmachine* m, int32_t env, const char* name);
// Replaces the chain of system packages on top of the stack by the system table built from it
// (NIL when there are no variables). 0, or -1 when memory runs out.
int createInitialEnvironment(Mmachine* m);
