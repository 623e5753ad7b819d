// The dialogs of "DLG.pkg": the record that a dialog's native shares with its worker thread, the
// object type and events that ZELMloadDialog registers, and the pieces the natives and the worker
// compute (initial directory, filter items). dialog.cpp holds the natives, dialog_worker.cpp the
// worker, message_box_child.cpp the child process that shows a message box.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

#include "natives.h"
#include "nfd.h"
#include "plugin_kernel.h"

struct SDL_Window;

enum DialogKind : int32_t { KindOpenFile = 0, KindSaveFile = 1, KindOpenDirectory = 2, KindMessageBox = 3 };

class Dialog {
 public:
  Dialog();
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  std::thread thread;
  std::string message;  // UTF-8
  std::string title;    // UTF-8
  int32_t buttonSet = 0;
  DialogKind kind = KindOpenFile;
  int32_t result = -1;
  std::atomic<bool> running{false};
  std::mutex mutex;
  bool multiple = false;
  std::string filter;  // pairs of description and pattern, each ended by a NUL
  std::string directory;
  std::string defaultName;
  std::vector<std::string> paths;
  SDL_Window* sdlWindow = nullptr;
  // The parent window's X11 id (0 for none): the portal's parent, or the message box's.
  uintptr_t parentWindow = 0;

  // Starts the worker; false when no thread could be started.
  bool start();
  // The worker's body.
  void run();
  // The destroy callback's part: the dialog is no longer wanted. A dialog still on screen is
  // cancelled; the record stays until the handler of its event frees it.
  void orphan();
  bool orphaned();

  static std::string ReplacePlaceholdersWithSystemPaths(const std::string& text);
  static std::string GetSystemPath(const std::string& word);

 private:
  void runFileDialog();
  void runMessageBox();
  nfdresult_t showChooser(const std::vector<nfdu8filteritem_t>& items, nfdu8char_t** path,
                          const nfdpathset_t** set);
  // Posts the event of the kind; the record belongs to the handler from here on.
  void finish();

  // Under `mutex`: the orphan mark, and what orphan() stops.
  bool orphaned_ = false;
  nfdcancel_t* cancel_ = nullptr;
  pid_t child_ = 0;
  bool workerDone_ = false;
  friend class DialogRegistry;
};

extern int OBJTYPDIAL;
extern int WM_OPENFILENAME, WM_SAVEFILENAME, WM_OPENDIRECTORY, WM_MBOX;
extern const NativeDefinition base_dlg[];
extern const int base_dlg_count;

int ZELMloadDialog(Mmachine* m);
// The plugin's unload: cancels the dialogs still shown and waits at most a second for their workers.
void unloadDialogs();

// The initial directory from the first partition's text and the script's argument.
std::string initialDirectory(const std::string& partition, const std::string& argument);
// The filter items of a filter (pairs of description and pattern, each ended by a NUL).
std::vector<std::pair<std::string, std::string>> filterItems(const std::string& filter);

// The internal mode `zelmvm --message-box SET TITLE MESSAGE [PARENT_X11_ID]`.
extern "C" int lib2dMessageBoxMain(int argc, char** argv);
