// Partitions and file lookup: the ordered list of root directories that virtual file names resolve
// against, the user-folder tags, the name grammar, the read lookup, the write resolution and the
// small file helpers every file native uses. Plugins reach the lookup through the callback table.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

constexpr int SP_PATH_SIZE = 1024;      // lookup and write path buffers, a record's root
constexpr int SP_DIR_BUFFER = 2060;     // the directory creator's copy of a path
constexpr int SP_MAX_PARTITIONS = 32;
constexpr int SP_COOKIE_SIZE = 64;

// The path comes first, so a record pointer doubles as its root directory text.
struct Packdir {
  char path[SP_PATH_SIZE];  // root on disk, ending in "/" (or "\")
  char name[SP_PATH_SIZE];  // the directory text as registered
  int kind;                 // 0 cache, 1 user disk, 2 application disk
  int capacity;             // -1 read-only, 0 unlimited, else bytes (megabytes << 20, 32-bit)
  Packdir* next;
};

extern Packdir* Firstpack;  // head of every lookup and write
extern Packdir* Cachepack;  // the first record built: the cache partition
// The registration table, in registration order; the list is always rebuilt from it.
extern std::string namepart[SP_MAX_PARTITIONS];
extern std::string parampart[SP_MAX_PARTITIONS];
extern int typepart[SP_MAX_PARTITIONS];
extern int ipart;  // entries in use
extern char cookies[SP_COOKIE_SIZE];

int SPregistPart(const char* directory, const char* capacity, int kind);
int SPunRegistPart();
Packdir* SPinitpack();
Packdir* SPcreatedir(const char* directory, const char* capacity, int kind, Packdir* previous);
int SPdesallocpackdir();
Packdir* SPallocpackdir();

// 0 with the file's size and path (each may be null; path holds SP_PATH_SIZE bytes), or -1.
int SPfindfile(Packdir* head, const char* name, int* size, char* path);
// 0 with where to write in path (may be null), -1 for an invalid name, -2 with no writable partition.
int SPaddfile(Packdir* head, const char* name, int length, char* path);
int SPaddfile2(Packdir* head, const char* name, int length, char* path);
int SPcheckdirandcreate(const char* path);

int SPgettypsign(const char* name);
int SPgetname(const char* name, char* out);
int SPisname(int c, int previous);

int IsZelmSystemDir(const char* name, int* kind);
int IsZelmAccesGranted(const char* name);
// The folder kind (1 to 4) with the expanded path in `out` (SP_PATH_SIZE bytes), 0 for a name
// without a tag, -1 when the expansion would not fit. The caller's name is never changed: the
// lowercasing applies to the expanded copy.
int GetSystemFileFromZelmPath(const char* name, char* out, int lowercase);
int GetSystemDirFromZelmPath(const char* name, char* out);

int SPrefinePack(Packdir* record, const char* subdirectory);

int SPslashtoback(char* text);
int VRK_SlashToBackslash(char* text);
int VRK_BackslashToSlash(char* text);
int SPkillmaj(char* text);
const char* SCGetName(const char* path);
int SPtestfilename(const char* name);

FILE* zelm_fopen(const char* path, const char* mode);
bool zelm_getstream(const char* path, std::stringstream& stream);
