// The user and resource settings files ("vbquser.ini", "vbqress.ini") and the machine's list of
// named resources: the system natives that hand the files' whole text to scripts and write back a
// whole text, and the resource lookups on machine global 2.
#pragma once

#include <cstdint>
#include <string>

#include "natives.h"

struct Mmachine;

constexpr int32_t GLOBAL_RESOURCES = 2;
extern const char SC_DEFAULT_RESS_TEXT[];  // written when the resource file is missing
extern const char SC_DEFAULT_USER_TEXT[];  // written when "vbquser.ini" is missing

// Where the files lie: beside the executable in stand-alone mode, else in the documents directory.
std::string SCsettingsPath(const char* fileName);
std::string SCressPath();  // the resource file
std::string SCuserPath();  // "vbq.ini" in stand-alone mode, else "vbquser.ini"

// Pushes the whole text of the settings file, or NIL when it can't be opened. 0, or -1.
int NSCloadfile(Mmachine* m, const char* fileName);
// Supervisor only: writes the string on top as the file's whole content; the stack is unchanged.
int NSCsavefile(Mmachine* m, const char* fileName);
// 1 when the file exists or was created with its default text, 0 when it could not be created.
int SCcheckressini();
int SCcheckuserini();
// Index of the first cell of the resource list whose entry is named `name`, or -1; `previous`
// gets the cell before it, or -1 for the head.
int32_t SCfindress(Mmachine* m, const char* name, int32_t* previous);

int SCgetress(Mmachine* m);       // fun [S] S
int SCsetress(Mmachine* m);       // fun [S S] S
int SCloadressini(Mmachine* m);   // fun [] S
int SCsaveressini(Mmachine* m);   // fun [S] S
int SCloadvbqini(Mmachine* m);    // fun [S] S
int SCsavevbqini(Mmachine* m);    // fun [S] S
int SCsetuser(Mmachine* m);       // fun [S] I

// Rows in the order of the system package.
constexpr int SC_SETTINGS_NATIVE_COUNT = 7;
extern const NativeDefinition SCsettingsNatives[SC_SETTINGS_NATIVE_COUNT];
