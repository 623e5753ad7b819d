// The dialog worker (Dialog::run): file choosers through the nativefiledialog kit, message boxes
// through a child `zelmvm --message-box`, whose SDL box then has a main thread of its own. The
// worker touches nothing but its record and posts the dialog's one event.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dialog.h"
#include "utf8_text.h"

// Runs a dialog off the VM thread and turns its outcome into a result code and a list of paths.
// run() picks the file chooser or the message box; both block until the user answers or orphan()
// stops them, then call finish() once. The record's mutex covers the orphan mark and the handle or
// pid that orphan() uses, and it is not held while waiting for the user. After finish() the record
// may already be deleted, so only local variables can be used from there on.
extern char** environ;

// Walks the text pair by pair and builds the comma-separated extension lists the chooser takes.
// "Img", NUL, "*.png;*.jpg", NUL first becomes "*.png,*.jpg" and then "png,jpg". An empty text, or
// one starting with a NUL, gives no items.
std::vector<std::pair<std::string, std::string>> filterItems(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> items;
  if (filter.empty() || filter[0] == '\0') return items;
  size_t at = 0;
  while (at < filter.size()) {
    size_t descriptionEnd = filter.find('\0', at);
    if (descriptionEnd == std::string::npos) break;
    size_t patternEnd = filter.find('\0', descriptionEnd + 1);
    // The last pattern may lack its NUL; it then runs to the end of the text.
    if (patternEnd == std::string::npos) patternEnd = filter.size();
    std::string pattern = filter.substr(descriptionEnd + 1, patternEnd - descriptionEnd - 1);
    // An empty pattern ends the whole list, not just this pair.
    if (pattern.empty()) break;
    std::replace(pattern.begin(), pattern.end(), ';', ',');
    // A plain "*.*" adds no item, but the walk goes on to the next pair.
    if (pattern != "*.*") {
      pattern.erase(std::remove_if(pattern.begin(), pattern.end(), [](char c) { return c == '*' || c == '.'; }),
                    pattern.end());
      // A pattern such as "*.b;" has become "b," by now, and the last comma would stand for an
      // empty extension.
      if (!pattern.empty() && pattern.back() == ',') pattern.pop_back();
      items.emplace_back(textForSdl(filter.substr(at, descriptionEnd - at)), pattern);
    }
    at = patternEnd + 1;
    // A NUL where a description should start is the double NUL that closes a filter.
    if (at >= filter.size() || filter[at] == '\0') break;
  }
  return items;
}

void Dialog::run() {
  if (kind == KindMessageBox) {
    runMessageBox();
  } else {
    runFileDialog();
  }
}

// Blocks until the chooser closes, so it is called without the mutex; otherwise orphan() could not
// get in to cancel it. Only a multiple open fills `set`, the other calls fill `path`, and the
// caller tells them apart by which is not null.
nfdresult_t Dialog::showChooser(const std::vector<nfdu8filteritem_t>& items, nfdu8char_t** path,
                                const nfdpathset_t** set) {
  nfdwindowhandle_t parent{};
  if (parentWindow) parent = {NFD_WINDOW_HANDLE_TYPE_X11, reinterpret_cast<void*>(parentWindow)};
  const nfdu8filteritem_t* list = items.empty() ? nullptr : items.data();
  auto count = static_cast<nfdfiltersize_t>(items.size());
  switch (kind) {
    case KindOpenFile: {
      nfdopendialogu8args_t args{list, count, directory.c_str(), parent};
      return multiple ? NFD_OpenDialogMultipleU8_With_Impl(NFD_INTERFACE_VERSION, set, &args)
                      : NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, path, &args);
    }
    case KindSaveFile: {
      nfdsavedialogu8args_t args{list, count, directory.c_str(), defaultName.c_str(), parent};
      return NFD_SaveDialogU8_With_Impl(NFD_INTERFACE_VERSION, path, &args);
    }
    default: {
      nfdpickfolderu8args_t args{directory.c_str(), parent};
      return NFD_PickFolderU8_With_Impl(NFD_INTERFACE_VERSION, path, &args);
    }
  }
}

void Dialog::runFileDialog() {
  std::vector<std::pair<std::string, std::string>> texts = filterItems(filter);
  std::vector<nfdu8filteritem_t> items;
  // The items borrow the character pointers of `texts`, which must therefore stay alive and
  // unchanged until the chooser has returned.
  for (const auto& text : texts) items.push_back({text.first.c_str(), text.second.c_str()});
  paths.clear();
  nfdu8char_t* path = nullptr;
  const nfdpathset_t* set = nullptr;
  nfdresult_t outcome = NFD_Init();
  if (outcome == NFD_OKAY) {
    bool wanted;
    {
      std::lock_guard<std::mutex> hold(mutex);
      // The mark is read and the cancel handle published under one lock. An orphan() that came
      // earlier is seen here and no chooser opens; one that comes later finds the handle and
      // cancels.
      wanted = !orphaned_;
      cancel_ = NFD_GetCancelHandle();
    }
    outcome = wanted ? showChooser(items, &path, &set) : NFD_CANCEL;
    std::lock_guard<std::mutex> hold(mutex);
    // From here orphan() has nothing to cancel.
    cancel_ = nullptr;
  }
  if (outcome == NFD_OKAY && set) {
    nfdpathsetsize_t count = 0;
    NFD_PathSet_GetCount(set, &count);
    for (nfdpathsetsize_t i = 0; i < count; i++) {
      nfdu8char_t* entry = nullptr;
      if (NFD_PathSet_GetPathU8(set, i, &entry) != NFD_OKAY) continue;
      paths.push_back(entry);
      NFD_PathSet_FreePathU8(entry);
    }
    result = 0;
  } else if (outcome == NFD_OKAY) {
    // An empty path isn't stored. The result is still 0, and the handlers answer NIL for an empty
    // list.
    if (path && *path) paths.push_back(path);
    result = 0;
  } else if (outcome == NFD_CANCEL) {
    result = -1;
  } else {
    ww->MMechostr(16, "\nNFD error!\n");
    // An error is logged, but reaches the script side as a cancel.
    result = -1;
  }
  ww->MMechostr(16, "\nfree filter const char*\n");
  // Hands the record over, so paths and result had to be complete before. The cleanup below
  // touches only locals.
  finish();
  if (set) NFD_PathSet_Free(set);
  if (path) NFD_FreePathU8(path);
  NFD_Quit();
}

namespace {

// Reads both pipes to their end, without spinning.
void readAll(int out, int err, std::string& outText, std::string& errText) {
  // Both pipes are watched together: reading one to its end first could leave the child blocked on
  // the other once that is full.
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* texts[2] = {&outText, &errText};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[512];
      // Reading goes on past the 4096-byte limit even though the text is no longer kept, so the
      // child isn't blocked by a full pipe.
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        // A child that writes without end is cut off: its answer is one short line.
        if (texts[i]->size() < 4096) texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        open--;
      }
    }
  }
}

}  // namespace

void Dialog::runMessageBox() {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  std::string outText, errText;
  bool started = false;
  {
    // Held across the whole spawn: orphan() comes either before it, and no child is started, or
    // after it, and finds child_ set.
    std::lock_guard<std::mutex> hold(mutex);
    std::string set = std::to_string(buttonSet);
    std::string parent = std::to_string(parentWindow);
    char exe[] = "/proc/self/exe";
    char mode[] = "--message-box";
    // The entries point into local strings and the record's texts, which stay alive until the
    // spawn has returned. An empty text still yields a valid pointer, to its closing NUL.
    std::vector<char*> argv = {exe, mode, &set[0], &title[0], &message[0]};
    if (parentWindow) argv.push_back(&parent[0]);
    argv.push_back(nullptr);
    // Close-on-exec keeps the pipe ends out of the new program; the copies that dup2 makes as
    // descriptors 1 and 2 don't carry the flag and stay open.
    if (!orphaned_ && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_t actions;
      posix_spawnattr_t attr;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      posix_spawn_file_actions_adddup2(&actions, err[1], 2);
      posix_spawnattr_init(&attr);
      sigset_t none, defaults;
      sigemptyset(&none);
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGTERM);
      sigaddset(&defaults, SIGINT);
      sigaddset(&defaults, SIGPIPE);
      // The signal mask and ignored signals are inherited through exec, so the child is given an
      // empty mask and default handling of these three.
      posix_spawnattr_setsigmask(&attr, &none);
      posix_spawnattr_setsigdefault(&attr, &defaults);
      // Group 0 makes the child leader of a new group numbered like its pid, which is what the
      // kill of -child_ in orphan() relies on. The flags on the next line are what put these
      // attributes into effect.
      posix_spawnattr_setpgroup(&attr, 0);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
      pid_t pid = 0;
      int k = posix_spawn(&pid, exe, &actions, &attr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attr);
      if (k == 0) {
        child_ = pid;
        started = true;
      } else {
        // posix_spawn returns its error number instead of setting errno.
        errText = strerror(k);
      }
    } else if (!orphaned_) {
      errText = strerror(errno);
    }
  }
  // The parent must close its copies of the write ends, or readAll() would never see the end of
  // the pipes. A descriptor still at -1 was never opened.
  for (int fd : {out[1], err[1]}) {
    if (fd >= 0) close(fd);
  }
  if (started) {
    readAll(out[0], err[0], outText, errText);
    int status = 0;
    pid_t pid;
    {
      std::lock_guard<std::mutex> hold(mutex);
      pid = child_;
    }
    // The child is collected after its output has ended; a wait cut short by a signal is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> hold(mutex);
    child_ = 0;
  }
  for (int fd : {out[0], err[0]}) {
    if (fd >= 0) close(fd);
  }
  char* end = nullptr;
  long button = strtol(outText.c_str(), &end, 10);
  // Only a number followed by a newline or the end of the text counts: "2" and a newline gives 2,
  // while an empty output or "2x" counts as failure.
  if (started && end != outText.c_str() && (*end == '\n' || *end == '\0')) {
    result = static_cast<int32_t>(button);
  } else {
    // A child killed by orphan() has no answer either, but that was wanted and isn't reported.
    if (!orphaned()) {
      while (!errText.empty() && (errText.back() == '\n' || errText.back() == '\r')) errText.pop_back();
      ww->MMechostr(2, "\nError showing message box %s\n", errText.c_str());
    }
    result = -1;
  }
  finish();
}
