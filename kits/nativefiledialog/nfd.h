// Our file-chooser layer, shaped like nativefiledialog's UTF-8 interface, over the desktop portal's
// FileChooser on D-Bus. The 2D plugin's dialog workers call it, one kit instance per thread.
#pragma once

#include <cstddef>

extern "C" {

typedef char nfdu8char_t;
typedef unsigned int nfdfiltersize_t;
typedef unsigned long nfdpathsetsize_t;
typedef void nfdpathset_t;

typedef enum { NFD_ERROR = 0, NFD_OKAY = 1, NFD_CANCEL = 2 } nfdresult_t;

// name: what the chooser shows; extensions: the extensions, without "*.", separated by ",".
typedef struct {
  const nfdu8char_t* name;
  const nfdu8char_t* extensions;
} nfdu8filteritem_t;

enum { NFD_WINDOW_HANDLE_TYPE_UNSET = 0, NFD_WINDOW_HANDLE_TYPE_X11 = 3 };
typedef struct {
  size_t type;
  void* handle;  // the X11 window id for NFD_WINDOW_HANDLE_TYPE_X11
} nfdwindowhandle_t;

#define NFD_INTERFACE_VERSION 1

typedef struct {
  const nfdu8filteritem_t* filterList;
  nfdfiltersize_t filterCount;
  const nfdu8char_t* defaultPath;
  nfdwindowhandle_t parentWindow;
} nfdopendialogu8args_t;

typedef struct {
  const nfdu8filteritem_t* filterList;
  nfdfiltersize_t filterCount;
  const nfdu8char_t* defaultPath;
  const nfdu8char_t* defaultName;
  nfdwindowhandle_t parentWindow;
} nfdsavedialogu8args_t;

typedef struct {
  const nfdu8char_t* defaultPath;
  nfdwindowhandle_t parentWindow;
} nfdpickfolderu8args_t;

// Opens this thread's kit instance: a private connection to the session bus. NFD_ERROR with
// NFD_GetError's text when there is no bus (an absent bus is never launched).
nfdresult_t NFD_Init(void);
void NFD_Quit(void);

// The answer's path (NFD_OKAY only) is freed with NFD_FreePathU8, the set with NFD_PathSet_Free.
nfdresult_t NFD_OpenDialogU8_With_Impl(size_t version, nfdu8char_t** outPath, const nfdopendialogu8args_t* args);
nfdresult_t NFD_OpenDialogMultipleU8_With_Impl(size_t version, const nfdpathset_t** outPaths,
                                               const nfdopendialogu8args_t* args);
nfdresult_t NFD_SaveDialogU8_With_Impl(size_t version, nfdu8char_t** outPath, const nfdsavedialogu8args_t* args);
nfdresult_t NFD_PickFolderU8_With_Impl(size_t version, nfdu8char_t** outPath, const nfdpickfolderu8args_t* args);

nfdresult_t NFD_PathSet_GetCount(const nfdpathset_t* pathSet, nfdpathsetsize_t* count);
nfdresult_t NFD_PathSet_GetPathU8(const nfdpathset_t* pathSet, nfdpathsetsize_t index, nfdu8char_t** outPath);
void NFD_PathSet_FreePathU8(const nfdu8char_t* path);
void NFD_PathSet_Free(const nfdpathset_t* pathSet);
void NFD_FreePathU8(nfdu8char_t* path);

// The text of this thread's last error, or null.
const char* NFD_GetError(void);

// Ours: the dialog this thread's instance shows, which another thread may cancel. The handle is
// valid from NFD_Init to NFD_Quit of its thread; a cancel before the dialog starts makes the next
// dialog answer NFD_CANCEL at once.
typedef struct nfdcancel nfdcancel_t;
nfdcancel_t* NFD_GetCancelHandle(void);
void NFD_Cancel(nfdcancel_t* handle);
}
