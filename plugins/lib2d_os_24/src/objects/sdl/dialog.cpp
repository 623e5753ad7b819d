// The natives of "DLG.pkg" (see dialog.h): creating the five dialogs, the callback setters,
// _DLGClose, the result handlers that deliver each dialog's one answer on the VM thread, and the
// destroy callback. ZELMload2D calls ZELMloadDialog and registers the table.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "dialog.h"
#include "guards.h"
#include "lib2d.h"
#include "lib2d/window_record.h"
#include "partitions.h"
#include "utf8_text.h"
#include "value_builders.h"
#include "window_object.h"

// Runs the script side of the dialogs, from the native that fills a record to the callback that
// gets the answer. A creator pulls its arguments, fills a Dialog, starts its worker and makes a
// kernel object whose handle is the record's address. The worker ends in finish(), which posts
// that address with a result code, and the event bound to the dialog's kind brings it to
// deliver(), which calls the script and frees the record. Closing a dialog only marks and cancels
// it, so the record outlives its object until the event arrives. DialogRegistry keeps the records
// and the worker count for the unload. ZELMloadDialog must run first, as it fills in the type and
// event numbers.
int OBJTYPDIAL = -1;
int WM_OPENFILENAME = -1, WM_SAVEFILENAME = -1, WM_OPENDIRECTORY = -1, WM_MBOX = -1;

// Every record alive, and the count of workers still running: the unload cancels and waits for
// them, and the records whose events the ended machine never handled go at exit.
class DialogRegistry {
 public:
  static DialogRegistry& instance() {
    static DialogRegistry registry;
    return registry;
  }
  // Deletes the records whose worker has finished but whose event was never handled. A record
  // whose worker still runs is left alone, because that thread goes on writing to it.
  ~DialogRegistry() {
    std::set<Dialog*> left;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (Dialog* d : records_) {
        std::lock_guard<std::mutex> own(d->mutex);
        if (d->workerDone_) left.insert(d);
      }
    }
    // Deleting happens after lock_ is released: ~Dialog calls remove(), which takes the same
    // non-recursive mutex and would deadlock. It would also erase from records_ during the walk
    // over it.
    for (Dialog* d : left) delete d;
  }
  void add(Dialog* d) {
    std::lock_guard<std::mutex> hold(lock_);
    records_.insert(d);
  }
  void remove(Dialog* d) {
    std::lock_guard<std::mutex> hold(lock_);
    records_.erase(d);
  }
  void workerStarted() {
    std::lock_guard<std::mutex> hold(lock_);
    workers_++;
  }
  void workerEnded() {
    std::lock_guard<std::mutex> hold(lock_);
    workers_--;
    // Wakes cancelAllAndWait(), which checks the count again by itself, so waking it while other
    // workers still run does no harm.
    ended_.notify_all();
  }
  // Calls orphan() with lock_ held, so the lock order is registry first, then record. Code that
  // holds a record's mutex must therefore not call the registry. The wait gives lock_ back while
  // it sleeps, which lets workerEnded() get in, and it ends after one second even if a worker is
  // still busy.
  void cancelAllAndWait() {
    std::unique_lock<std::mutex> hold(lock_);
    for (Dialog* d : records_) d->orphan();
    ended_.wait_for(hold, std::chrono::seconds(1), [this] { return workers_ == 0; });
  }

 private:
  std::mutex lock_;
  std::condition_variable ended_;
  std::set<Dialog*> records_;
  // Workers counted in by start() and not yet counted out. Zero is what the unload waits for.
  int workers_ = 0;
};

Dialog::Dialog() { DialogRegistry::instance().add(this); }
Dialog::~Dialog() {
  DialogRegistry::instance().remove(this);
  // Destroying a std::thread that is still joinable ends the process. start() detaches its thread
  // at once, so this only covers a thread left attached.
  if (thread.joinable()) thread.detach();
}

// Every record starts exactly one worker; the count is taken outside the record's lock, which is
// never held while the registry's is taken.
bool Dialog::start() {
  // Counted before the thread exists: a quick worker could otherwise call workerEnded() first and
  // take the count below zero.
  DialogRegistry::instance().workerStarted();
  bool started = true;
  {
    // The worker's finish() needs this same mutex before it posts. The record therefore can't be
    // handed over and deleted while start() is still assigning and detaching the thread member.
    std::lock_guard<std::mutex> hold(mutex);
    running = true;
    try {
      thread = std::thread([this] {
        run();
        DialogRegistry::instance().workerEnded();
      });
      // The record never waits for its worker; the worker's event frees it.
      thread.detach();
    } catch (const std::system_error&) {
      running = false;
      started = false;
    }
  }
  // Takes back the count made above, since no worker will do it. Without this the unload would
  // wait its full second for nothing.
  if (!started) DialogRegistry::instance().workerEnded();
  return started;
}

void Dialog::finish() {
  // Holds the addresses of the event variables, not their numbers, so each lookup reads what
  // ZELMloadDialog stored, whenever this map was built.
  static const std::map<DialogKind, int*> events = {{KindOpenFile, &WM_OPENFILENAME},
                                                    {KindSaveFile, &WM_SAVEFILENAME},
                                                    {KindOpenDirectory, &WM_OPENDIRECTORY},
                                                    {KindMessageBox, &WM_MBOX}};
  int event = *events.at(kind);
  int32_t code = result;
  {
    std::lock_guard<std::mutex> hold(mutex);
    running = false;
    workerDone_ = true;
  }
  // Must be the last use of the record by the worker: once the event is posted, the VM thread may
  // handle it and delete the record. The code travels with the event, so deliver() doesn't read
  // the result field.
  ww->OBJpostEvent(event, reinterpret_cast<intptr_t>(this), code);
}

// Only marks and stops; it never frees. Stopping makes the chooser or the child return early, and
// the worker then posts its event as usual. cancel_ and child_ are set only while there is
// something to stop, so a call before or after that just leaves the mark.
void Dialog::orphan() {
  std::lock_guard<std::mutex> hold(mutex);
  orphaned_ = true;
  if (cancel_) NFD_Cancel(cancel_);
  // The box's process group holds SDL's own helper too.
  if (child_ > 0) kill(-child_, SIGKILL);
}

bool Dialog::orphaned() {
  std::lock_guard<std::mutex> hold(mutex);
  return orphaned_;
}

void unloadDialogs() { DialogRegistry::instance().cancelAllAndWait(); }

// Gives the home folder plus a fixed subfolder for one of three known words, and an empty string
// for another word. HOME is used when set, even if empty; the password database is asked only when
// it is unset. With HOME "/home/u/", "%pictures%" gives "/home/u/Pictures".
std::string Dialog::GetSystemPath(const std::string& word) {
  static const std::map<std::string, std::string> folders = {
      {"%documents%", "/Documents"}, {"%pictures%", "/Pictures"}, {"%downloads%", "/Downloads"}};
  auto found = folders.find(word);
  if (found == folders.end()) return "";
  const char* env = getenv("HOME");
  std::string home;
  if (env) {
    home = env;
  } else {
    struct passwd entry, *result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
      home = result->pw_dir;
  }
  // Removes a single separator, so "/home/u//" still keeps one and gives "/home/u//Documents".
  if (!home.empty() && (home.back() == '/' || home.back() == '\\')) home.pop_back();
  return home + found->second;
}

// Replaces the placeholders wherever they stand in the text, not only at its start. The three
// paths are worked out on the first call and kept, so a later change of HOME has no effect here.
std::string Dialog::ReplacePlaceholdersWithSystemPaths(const std::string& text) {
  static const std::vector<std::pair<std::string, std::string>> placeholders = {
      {"%documents%", GetSystemPath("%documents%")},
      {"%pictures%", GetSystemPath("%pictures%")},
      {"%downloads%", GetSystemPath("%downloads%")}};
  std::string out = text;
  for (const auto& row : placeholders) {
    // From the start each time, as the path put in may itself start a new match.
    for (size_t at = out.find(row.first); at != std::string::npos; at = out.find(row.first))
      out.replace(at, row.first.size(), row.second);
  }
  return out;
}

// An empty argument or "/" means the partition itself. A text starting with "%" passes unchanged,
// for the placeholder step that the creators run afterwards. A drive path needs a letter, a colon
// and a backslash: "C:\x" stays as it is, while "C:" becomes "/part/C:" under partition "/part/".
std::string initialDirectory(const std::string& partition, const std::string& argument) {
  if (argument.empty() || argument == "/") return partition;
  if (argument[0] == '%') return argument;
  bool drive = argument.size() > 2 && isalpha(static_cast<unsigned char>(argument[0])) && argument[1] == ':' &&
               argument[2] == '\\';
  return drive ? argument : partition + argument;
}

namespace {

// The directory of the first partition after the cache, ending in "/"; empty when the kernel has none.
std::string firstPartition() {
  for (auto* p = static_cast<Packdir*>(ww->SCgetExtra("FirstPack")); p; p = p->next) {
    if (p->kind != 0) return p->path;
  }
  return "";
}

// When there is no NUL, find gives npos and substr then takes the whole text.
std::string upToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// A string argument as text up to its first NUL; false for NIL.
bool textArg(Mmachine* m, int32_t value, std::string& out) {
  if (!zelm::stringArg(m, value, out)) return false;
  out = upToNul(out);
  return true;
}

// The same window in three forms: the handle for the kernel's object tree, the SDL window, and the
// X11 id that the chooser or the child process gets. All stay zero for a dialog without a parent.
struct Parent {
  intptr_t handle = 0;
  SDL_Window* sdlWindow = nullptr;
  uintptr_t x11 = 0;
};

// The parent of a dialog: the live window of the value, or none.
Parent parentOf(Mmachine* m, int32_t value) {
  Parent parent;
  if (value == NIL) return parent;
  ZelmSDLWindow* w = getWindowHandle(m, value);
  int32_t record = lib2d::windowRecordBlock(m, value);
  if (!w || record < 0) return parent;
  const int32_t* words = lib2d::windowRecord(m, record);
  parent.handle = reinterpret_cast<intptr_t>(w);
  parent.sdlWindow = static_cast<SDL_Window*>(lib2d::readRecordPointer(words, lib2d::WINREC_SDL_WINDOW));
  parent.x11 = lib2d::readRecordX11Window(words);
  return parent;
}

// Steps shared by every creator once the record is filled: the pointer block, the worker, the
// object. The channel is at the top of the stack and becomes the result.
int createDialog(Mmachine* m, std::unique_ptr<Dialog> d, intptr_t parentHandle) {
  // The unique_ptr still owns the record here, so a failed push frees it on return. The channel's
  // slot is set to NIL in that case.
  if (zelm::pushPointer(m, d.get()) != 0) {
    ww->MMset(m, 0, NIL);
    return -1;
  }
  if (!d->start()) {
    ww->MMechostr(2, "\nDLG : the dialog's worker could not be started\n");
    // Removes the pointer block pushed above, so that the channel is on top again and can be
    // turned into the NIL result. A worker that doesn't start is reported to the script as NIL,
    // not as a machine error.
    ww->MMpull(m);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // Ownership is given up only after start() succeeded: from then on the worker's event carries
  // the raw pointer, and deliver() frees it. The same address is the object's handle, which is how
  // deliver() finds the object again.
  Dialog* record = d.release();
  return ww->OBJcreate(m, OBJTYPDIAL, reinterpret_cast<intptr_t>(record), OBJTYPWINDOW, parentHandle);
}

// Open and save dialogs: (channel, parent, directory, default name, filter).
int createFileDialog(Mmachine* m, DialogKind kind, bool multiple) {
  std::string filter, name, directoryArg;
  // Arguments come off the stack last first: filter, default name, directory, parent. The channel
  // stays in place, since its slot becomes the result.
  bool hasFilter = zelm::stringArg(m, ww->MMpull(m), filter);
  int32_t nameValue = ww->MMpull(m);
  bool hasDirectory = textArg(m, ww->MMpull(m), directoryArg);
  int32_t parentValue = ww->MMpull(m);
  // A NIL channel is checked only after the pulls, so the stack is down to one slot and that NIL
  // is already the answer.
  if (ww->MMget(m, 0) == NIL) return 0;
  auto d = std::make_unique<Dialog>();
  d->kind = kind;
  d->multiple = multiple;
  // The script string's own terminating NUL belongs to the filter.
  d->filter = hasFilter ? filter + '\0' : std::string("All Files (*.*)\0*.*\0\0", 21);
  d->directory = initialDirectory(firstPartition(), hasDirectory ? directoryArg : "");
  // The length is tested before the cut at the NUL. A name over 259 bytes is dropped altogether,
  // not shortened, and the chooser starts with an empty name.
  if (zelm::stringArg(m, nameValue, name) && name.size() <= 259) d->defaultName = upToNul(name);
  Parent parent = parentOf(m, parentValue);
  d->parentWindow = parent.x11;
  d->directory = Dialog::ReplacePlaceholdersWithSystemPaths(d->directory);
  return createDialog(m, std::move(d), parent.handle);
}

int DLGOpenFile(Mmachine* m) {
  return zelm::runGuarded(m, "_DLGOpenFile", 5, [&] { return createFileDialog(m, KindOpenFile, false); });
}
int DLGOpenFileMulti(Mmachine* m) {
  return zelm::runGuarded(m, "_DLGOpenFileMulti", 5, [&] { return createFileDialog(m, KindOpenFile, true); });
}
int DLGSaveFile(Mmachine* m) {
  return zelm::runGuarded(m, "_DLGSaveFile", 5, [&] { return createFileDialog(m, KindSaveFile, false); });
}
int DLGSaveFileEx(Mmachine* m) {
  return zelm::runGuarded(m, "_DLGSaveFileEx", 6, [&] {
    // The flags have no meaning for the portal's chooser.
    ww->MMpull(m);
    return createFileDialog(m, KindSaveFile, false);
  });
}

int DLGOpenDir(Mmachine* m) {
  return zelm::runGuarded(m, "_DLGOpenDir", 4, [&] {
    std::string directoryArg;
    // The topmost string is dropped unread; the directory lies beneath it.
    ww->MMpull(m);
    bool hasDirectory = textArg(m, ww->MMpull(m), directoryArg);
    int32_t parentValue = ww->MMpull(m);
    if (ww->MMget(m, 0) == NIL) return 0;
    auto d = std::make_unique<Dialog>();
    d->kind = KindOpenDirectory;
    d->filter = "*.*";
    d->directory = initialDirectory(firstPartition(), hasDirectory ? directoryArg : "");
    Parent parent = parentOf(m, parentValue);
    d->parentWindow = parent.x11;
    d->directory = Dialog::ReplacePlaceholdersWithSystemPaths(d->directory);
    return createDialog(m, std::move(d), parent.handle);
  });
}

int DLGMessageBox(Mmachine* m) {
  return zelm::runGuarded(m, "_DLGMessageBox", 5, [&] {
    int32_t buttons = ww->MMpull(m);
    // NIL counts as 0, and buttonSet below accepts just 1 to 3: a value of 7 or -1 becomes 0 as
    // well.
    int32_t set = buttons == NIL ? 0 : OTOI(buttons);
    std::string message, title;
    textArg(m, ww->MMpull(m), message);
    textArg(m, ww->MMpull(m), title);
    int32_t parentValue = ww->MMpull(m);
    if (ww->MMget(m, 0) == NIL) return 0;
    auto d = std::make_unique<Dialog>();
    d->kind = KindMessageBox;
    d->buttonSet = set >= 1 && set <= 3 ? set : 0;
    // Converted here, on the VM thread, so the worker can pass both texts on to its child as they
    // are.
    d->message = textForSdl(message);
    d->title = textForSdl(title);
    Parent parent = parentOf(m, parentValue);
    d->sdlWindow = parent.sdlWindow;
    d->parentWindow = parent.x11;
    return createDialog(m, std::move(d), parent.handle);
  });
}

// One native serves the five callback setters. A dialog has a single callback, in slot 0, the slot
// deliver() calls; only the script types in the table differ.
int DLGrfldialog(Mmachine* m) { return ww->OBJaddreflex(m, OBJTYPDIAL, 0); }

// Deletes the object by its script value and answers 1, or leaves NIL for NIL. The record itself
// isn't freed here, since the worker may still be using it.
int DLGClose(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) return 0;
  ww->OBJdelTM(m, OBJTYPDIAL, value);
  ww->MMset(m, 0, ITOO(1));
  return 0;
}

// What a result handler hands to the callback, pushed on the stack. 0 or -1.
using PushAnswer = int (*)(Mmachine* m, Dialog& d, int32_t result);

// A result of 0 means a choice was made. An empty path list is answered with NIL too, just like a
// cancelled dialog.
int pushFirstPath(Mmachine* m, Dialog& d, int32_t result) {
  if (result != 0 || d.paths.empty()) return ww->MMpush(m, NIL);
  return ww->Mpushstrbloc(m, d.paths.front().c_str());
}

int pushOpenAnswer(Mmachine* m, Dialog& d, int32_t result) {
  if (!d.multiple) return pushFirstPath(m, d, result);
  if (result != 0 || d.paths.empty()) return ww->MMpush(m, NIL);
  return zelm::pushList(m, d.paths.size(), [&](size_t i) { return ww->Mpushstrbloc(m, d.paths[i].c_str()); });
}

// A chosen folder is given relative to the first partition only when it lies inside it.
int pushFolder(Mmachine* m, Dialog& d, int32_t result) {
  if (result != 0 || d.paths.empty()) return ww->MMpush(m, NIL);
  std::string folder = d.paths.front();
  std::string partition = firstPartition();
  // With partition "/part/", the folder "/part/docs" is given as "docs", while "/home/u" stays
  // whole. "/part" without its final slash doesn't match either and is given in full.
  if (!partition.empty() && folder.compare(0, partition.size(), partition) == 0) folder.erase(0, partition.size());
  return ww->Mpushstrbloc(m, folder.c_str());
}

int pushButton(Mmachine* m, Dialog&, int32_t result) { return ww->MMpush(m, ITOO(result)); }

// One dialog's answer on the VM thread. The handler owns the record on every path.
int deliver(Mmachine* m, intptr_t handle, intptr_t code, bool callOnCancel, PushAnswer push) {
  if (!handle) return 0;
  std::unique_ptr<Dialog> d(reinterpret_cast<Dialog*>(handle));
  // A closed dialog has no object left to call, so the answer is dropped and the unique_ptr frees
  // the record.
  if (d->orphaned()) return 0;
  int32_t result = static_cast<int32_t>(code);
  // On a cancel that isn't reported, the first test already decides, so no call is prepared that
  // would have to be undone. A dialog without a callback ends the same way: its object is deleted
  // in silence.
  if ((result == -1 && !callOnCancel) || ww->OBJbeginreflex(m, OBJTYPDIAL, handle, 0) != 0) {
    ww->OBJdelTH(m, OBJTYPDIAL, handle);
    return 0;
  }
  if (push(m, *d, result) != 0) {
    ww->OBJdelTH(m, OBJTYPDIAL, handle);
    return -1;
  }
  int k = ww->OBJcallreflex(m, 1);
  // The object goes after the callback, which may still use it. The record must outlive this call,
  // because DlgDestroy may reach it through the object's pointer block; the unique_ptr frees it
  // only on return.
  ww->OBJdelTH(m, OBJTYPDIAL, handle);
  return k;
}

// Open dialogs are the one kind whose callback also runs on cancel, with NIL as the answer.
int DLGGetOpenFile(Mmachine* m, intptr_t handle, intptr_t code) {
  return deliver(m, handle, code, true, pushOpenAnswer);
}
int DLGGetSaveFile(Mmachine* m, intptr_t handle, intptr_t code) {
  return deliver(m, handle, code, false, pushFirstPath);
}
int DLGGetOpenDirectory(Mmachine* m, intptr_t handle, intptr_t code) {
  return deliver(m, handle, code, false, pushFolder);
}
int DLGGetMessageBox(Mmachine* m, intptr_t handle, intptr_t code) {
  return deliver(m, handle, code, false, pushButton);
}

int DlgDestroy(Mmachine* m, intptr_t, int32_t value) {
  Dialog* d = zelm::objectOf<Dialog>(m, value);
  if (!d) return 0;
  // Marks the record and stops what is on screen, but leaves the freeing to deliver(): the
  // worker's event still carries this address.
  d->orphan();
  // Empties the pointer block, so a script value that outlives the object no longer leads to a
  // record about to be freed.
  zelm::clearPointer(m, value);
  return 0;
}

constexpr NativeDefinition type(const char* name) { return {name, NATIVE_TYPE, nullptr, 0}; }
constexpr NativeDefinition constant(const char* name, int32_t value) {
  return {name, NATIVE_CONSTANT, "I", ITOO(value)};
}

}  // namespace

// The number in a function row is its argument count and has to match what the native pulls:
// _DLGSaveFileEx takes 6, being the channel, the parent, three strings and the flags.
const NativeDefinition base_dlg[] = {
    type("OpenBox"),
    type("OpenBoxMulti"),
    type("SaveBox"),
    type("MessageBox"),
    constant("DLGSAVE_OVERWRITEPROMPT", 2),
    constant("DLGSAVE_HIDEREADONLY", 4),
    {"_DLGOpenFile", 5, "fun [Chn ObjWin S S S] OpenBox", NATIVE_FUNCTION(DLGOpenFile)},
    {"_DLGOpenFileMulti", 5, "fun [Chn ObjWin S S S] OpenBoxMulti", NATIVE_FUNCTION(DLGOpenFileMulti)},
    {"_DLGSaveFile", 5, "fun [Chn ObjWin S S S] SaveBox", NATIVE_FUNCTION(DLGSaveFile)},
    {"_DLGSaveFileEx", 6, "fun [Chn ObjWin S S S I] SaveBox", NATIVE_FUNCTION(DLGSaveFileEx)},
    {"_DLGOpenDir", 4, "fun [Chn ObjWin S S] OpenDirBox", NATIVE_FUNCTION(DLGOpenDir)},
    {"_DLGMessageBox", 5, "fun [Chn ObjWin S S I] MessageBox", NATIVE_FUNCTION(DLGMessageBox)},
    {"_DLGClose", 1, "fun [u0] I", NATIVE_FUNCTION(DLGClose)},
    {"_DLGrflopen", 3, "fun [OpenBox fun [OpenBox u0 P] u1 u0] OpenBox", NATIVE_FUNCTION(DLGrfldialog)},
    {"_DLGrflopenMulti", 3, "fun [OpenBoxMulti fun [OpenBoxMulti u0 [P r1]] u1 u0] OpenBoxMulti",
     NATIVE_FUNCTION(DLGrfldialog)},
    {"_DLGrflsave", 3, "fun [SaveBox fun [SaveBox u0 W] u1 u0] SaveBox", NATIVE_FUNCTION(DLGrfldialog)},
    {"_DLGrflopenDir", 3, "fun [OpenDirBox fun [OpenDirBox u0 S] u1 u0] OpenDirBox", NATIVE_FUNCTION(DLGrfldialog)},
    {"_DLGrflmessage", 3, "fun [MessageBox fun [MessageBox u0 I] u1 u0] MessageBox", NATIVE_FUNCTION(DLGrfldialog)},
};
const int base_dlg_count = sizeof base_dlg / sizeof base_dlg[0];

int ZELMloadDialog(Mmachine*) {
  // The type comes first, and DlgDestroy is tied to it as the destroy callback. Each dialog kind
  // then gets an event number of its own, stored in the variable that finish() reads, and bound to
  // its handler.
  OBJTYPDIAL = ww->OBJregister(1, 1, DlgDestroy, "OBJTYPDIAL");
  const std::pair<int*, ObjEventGetter> events[] = {{&WM_OPENFILENAME, DLGGetOpenFile},
                                                    {&WM_SAVEFILENAME, DLGGetSaveFile},
                                                    {&WM_OPENDIRECTORY, DLGGetOpenDirectory},
                                                    {&WM_MBOX, DLGGetMessageBox}};
  for (const auto& row : events) {
    *row.first = ww->OBJgetUserEvent();
    ww->OBJdefEvent(*row.first, row.second);
  }
  return 0;
}
