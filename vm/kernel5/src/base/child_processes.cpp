// Child processes: "ObjSysCommand" objects, the worker that spawns the shell and reads both of its
// pipes together, the line and end handlers that run on the VM thread, and the natives
// callSysCommand and killSysCommand.
#include "base/child_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/base_support.h"
#include "log.h"
#include "machine.h"
#include "objects.h"
#include "rights.h"
#include "string_values.h"

extern char** environ;

int OBJ_SYSCOMMAND_ZELM = -1;
int OBJ_SYSCOMMAND_ZELM_CB = -1;
int OBJ_SYSCOMMAND_ZELM_ERROR_CB = -1;
int OBJ_SYSCOMMAND_ZELM_DESTROY_CB = -1;

namespace {

constexpr size_t READ_BUFFER = 65536;
constexpr int NO_PIDFD_POLL_MS = 10;

std::atomic<uintptr_t> lastSerial{0};
std::atomic<int> liveWorkers{0};

// One line handed from a worker to the VM thread; the handler that takes it frees it.
struct SysCommandLine {
  uintptr_t serial;
  std::string text;
};

// The command behind an event, when its object is still alive and the event is its own.
ZelmSysCommand* liveCommand(Mmachine* m, intptr_t handle, uintptr_t serial) {
  if (handle == 0 || OBJfindTH(m, OBJ_SYSCOMMAND_ZELM, handle) < 0) return nullptr;
  ZelmSysCommand* command = reinterpret_cast<ZelmSysCommand*>(handle);
  return command->ownsEvent(serial) ? command : nullptr;
}

int deliverLine(Mmachine* m, intptr_t handle, intptr_t parameter, int slot) {
  std::unique_ptr<SysCommandLine> line(reinterpret_cast<SysCommandLine*>(parameter));
  if (!line) return 0;
  ZelmSysCommand* command = liveCommand(m, handle, line->serial);
  if (!command) return 0;
  command->lineTaken();
  int32_t pp = m->pp;
  if (OBJbeginreflex(m, OBJ_SYSCOMMAND_ZELM, handle, slot) != 0) {
    if (m->pp < pp) m->pp = pp;
    return 0;
  }
  if (Mpushstrbloc(m, line->text.c_str())) return -1;
  return OBJcallreflex(m, 1);
}

// Drops the n arguments and leaves NIL as the result.
int nilResult(Mmachine* m, int32_t n, int code, int result = 0) {
  m->pp += n - 1;
  return _scErrSet(m, code, __LINE__, __FILE__, "ZELMcallSysCommand", code == 4 ? 2 : 16, 2, result);
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

// The running shell: its process (the leader of its own process group), the reading ends of its
// two pipes and, where the kernel has them, a descriptor that becomes readable when it exits.
struct ZelmSysCommand::Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  int exited = -1;

  ~Child() {
    closeFd(out);
    closeFd(err);
    closeFd(exited);
  }

  // Answers 0, or the error number of the step that failed.
  int spawn(const std::string& commandLine) {
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return errno;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
      int e = errno;
      close(outPipe[0]);
      close(outPipe[1]);
      return e;
    }
    out = outPipe[0];
    err = errPipe[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // Its own process group, so that terminating the command reaches what the shell started; the
    // signal state of the VM's threads is not the child's business.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    char sh[] = "sh";
    char dashC[] = "-c";
    std::string line = commandLine;
    char* argv[] = {sh, dashC, &line[0], nullptr};
    int k = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (k != 0) {
      pid = -1;
      return k;
    }
#ifdef SYS_pidfd_open
    exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    return 0;
  }
};

ZelmSysCommand::ZelmSysCommand(std::string line)
    : serial(++lastSerial), commandLine(std::move(line)), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ZelmSysCommand::~ZelmSysCommand() {
  if (wakeFd >= 0) close(wakeFd);
}

int ZelmSysCommand::LiveWorkers() { return liveWorkers.load(); }

void ZelmSysCommand::start() {
  liveWorkers++;
  try {
    worker = std::thread(&ZelmSysCommand::threadLoop, this);
  } catch (...) {
    liveWorkers--;
    throw;
  }
}

void ZelmSysCommand::release() {
  std::unique_lock<std::mutex> hold(lock);
  stopRequested = true;
  if (!worker.joinable() || finished) {
    hold.unlock();
    // A finished worker is only returning: the join is immediate.
    if (worker.joinable()) worker.join();
    delete this;
    return;
  }
  released = true;
  worker.detach();
  wake();
}

void ZelmSysCommand::lineTaken() {
  if (linesInFlight.fetch_sub(1) == MAX_LINES_IN_FLIGHT) wake();
}

void ZelmSysCommand::wake() {
  uint64_t one = 1;
  // A counter too full to take more has not been read yet: the worker wakes anyway.
  [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
}

void ZelmSysCommand::drainWake() {
  uint64_t count;
  while (read(wakeFd, &count, sizeof count) > 0) {
  }
}

void ZelmSysCommand::postLine(int event, std::string text) {
  linesInFlight++;
  auto* line = new SysCommandLine{serial, std::move(text)};
  OBJpostEvent(event, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(line));
}

void ZelmSysCommand::threadLoop() {
  // The machine is never touched here: lines and the end are events that the VM thread answers.
  {
    Child child;
    int k = child.spawn(commandLine);
    if (k != 0) {
      MMechostr(16, "\ncallSysCommand error : %s\n", strerror(k));
    } else {
      readOutput(child);
      endChild(child);
    }
  }
  if (!stopRequested) {
    OBJpostEvent(OBJ_SYSCOMMAND_ZELM_DESTROY_CB, reinterpret_cast<intptr_t>(this), static_cast<intptr_t>(serial));
  }
  finish();
  liveWorkers--;
}

void ZelmSysCommand::readOutput(Child& child) {
  int fds[2] = {child.out, child.err};
  const int events[2] = {OBJ_SYSCOMMAND_ZELM_CB, OBJ_SYSCOMMAND_ZELM_ERROR_CB};
  std::string partial[2];
  std::unique_ptr<char[]> buffer(new char[READ_BUFFER]);
  while ((fds[0] >= 0 || fds[1] >= 0) && !stopRequested) {
    bool reading = linesInFlight < MAX_LINES_IN_FLIGHT;
    pollfd set[3] = {{wakeFd, POLLIN, 0}, {reading ? fds[0] : -1, POLLIN, 0}, {reading ? fds[1] : -1, POLLIN, 0}};
    if (poll(set, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (set[0].revents) drainWake();
    for (int s = 0; s < 2; s++) {
      if (!set[s + 1].revents || fds[s] < 0) continue;
      ssize_t n = read(fds[s], buffer.get(), READ_BUFFER);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // A last line without a line feed still counts.
        if (!partial[s].empty() && !stopRequested) postLine(events[s], std::move(partial[s]));
        fds[s] = -1;
        continue;
      }
      const char* at = buffer.get();
      const char* end = at + n;
      while (at < end) {
        const char* feed = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!feed) {
          partial[s].append(at, static_cast<size_t>(end - at));
          break;
        }
        partial[s].append(at, static_cast<size_t>(feed - at));
        if (stopRequested) return;
        postLine(events[s], std::move(partial[s]));
        partial[s].clear();
        at = feed + 1;
      }
    }
  }
}

bool ZelmSysCommand::awaitExit(Child& child, int timeoutMs, bool watchStop) {
  int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  for (;;) {
    int status;
    pid_t r = waitpid(child.pid, &status, WNOHANG);
    if (r == child.pid || (r < 0 && errno != EINTR)) {
      // Reaped, or reaped by someone else: either way the process id is no longer ours to signal.
      child.pid = -1;
      return true;
    }
    if (watchStop && stopRequested) return false;
    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - nowMs();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    if (child.exited < 0 && (wait < 0 || wait > NO_PIDFD_POLL_MS)) wait = NO_PIDFD_POLL_MS;
    pollfd set[2] = {{child.exited, POLLIN, 0}, {watchStop ? wakeFd : -1, POLLIN, 0}};
    poll(set, 2, wait);
    if (set[1].revents) drainWake();
  }
}

void ZelmSysCommand::endChild(Child& child) {
  if (!stopRequested && awaitExit(child, -1, true)) return;
  kill(-child.pid, SIGTERM);
  if (awaitExit(child, TERMINATE_GRACE_MS, false)) return;
  kill(-child.pid, SIGKILL);
  awaitExit(child, -1, false);
}

void ZelmSysCommand::finish() {
  bool freeHere;
  {
    std::lock_guard<std::mutex> hold(lock);
    finished = true;
    freeHere = released;
  }
  if (freeHere) delete this;
}

void ZELMregisterSysCommand() {
  OBJ_SYSCOMMAND_ZELM = OBJregister(3, 0, destroyZELMsysCommand, "ObjSysCommand");
  OBJ_SYSCOMMAND_ZELM_CB = OBJgetUserEvent();
  OBJdefEvent(OBJ_SYSCOMMAND_ZELM_CB, getSysCommandCb);
  OBJ_SYSCOMMAND_ZELM_ERROR_CB = OBJgetUserEvent();
  OBJdefEvent(OBJ_SYSCOMMAND_ZELM_ERROR_CB, getSysCommandErrorCb);
  OBJ_SYSCOMMAND_ZELM_DESTROY_CB = OBJgetUserEvent();
  OBJdefEvent(OBJ_SYSCOMMAND_ZELM_DESTROY_CB, getSysCommandDestroyCb);
}

int getSysCommandCb(Mmachine* m, intptr_t handle, intptr_t parameter) {
  return deliverLine(m, handle, parameter, ZELM_OBJ_SYSCOMMAND_ZELM_CB);
}

int getSysCommandErrorCb(Mmachine* m, intptr_t handle, intptr_t parameter) {
  return deliverLine(m, handle, parameter, ZELM_OBJ_SYSCOMMAND_ZELM_ERROR_CB);
}

int getSysCommandDestroyCb(Mmachine* m, intptr_t handle, intptr_t parameter) {
  if (liveCommand(m, handle, static_cast<uintptr_t>(parameter))) OBJdelTH(m, OBJ_SYSCOMMAND_ZELM, handle);
  return 0;
}

int destroyZELMsysCommand(Mmachine* m, intptr_t, int32_t value) {
  if (ZelmSysCommand* command = static_cast<ZelmSysCommand*>(MMtakePointer(m, value))) command->release();
  return 0;
}

int ZELMcallSysCommand(Mmachine* m) {
  bool noChannel = MMget(m, 5) == NIL;
  std::string line;
  bool hasLine = MBreadStringToNul(m, MMget(m, 4), &line);
  if (noChannel) MMechostr(2, "\ncallSysCommand error : channel is nil...\n");
  if (!hasLine) MMechostr(2, "\ncallSysCommand error : command is nil...\n");
  if (noChannel || !hasLine) return nilResult(m, 6, 8);
  // Whether a machine may run commands at all is its rights' business, not a guess at the text.
  if (!SChasRights(X_RIGHT)) {
    MMechostr(2, "\ncallSysCommand error : rm command is forgiven for security...\n");
    return nilResult(m, 6, 22);
  }
  if (line.empty()) {
    MMechostr(2, "\ncallSysCommand error : command is empty...\n");
    return nilResult(m, 6, 22);
  }

  ZelmSysCommand* command = new ZelmSysCommand(line);
  int32_t block = MMstorePointer(m, command);
  if (block < 0) {
    command->release();
    return nilResult(m, 6, 4, -1);
  }
  // Stack: channel, command, output callback and value, error callback and value. The object is
  // made from the channel and the value block, with the callbacks waiting below them.
  int32_t channel = MMget(m, 5);
  for (int32_t depth = 5; depth >= 2; depth--) MMset(m, depth, MMget(m, depth - 2));
  m->pp++;
  MMset(m, 0, channel);
  if (MMpush(m, PTOO(block))) {
    command->release();
    return nilResult(m, 6, 4, -1);
  }
  intptr_t handle = reinterpret_cast<intptr_t>(command);
  int k = OBJcreate(m, OBJ_SYSCOMMAND_ZELM, handle, -1, 0);
  if (k) {
    if (OBJfindTH(m, OBJ_SYSCOMMAND_ZELM, handle) < 0) command->release();
    return k;
  }
  // Stack: output callback and value, error callback and value, object. Each pair goes to its
  // slot with the object below it; a NIL callback leaves its slot empty.
  for (int slot : {ZELM_OBJ_SYSCOMMAND_ZELM_ERROR_CB, ZELM_OBJ_SYSCOMMAND_ZELM_CB}) {
    int32_t object = MMget(m, 0);
    MMset(m, 0, MMget(m, 1));
    MMset(m, 1, MMget(m, 2));
    MMset(m, 2, object);
    if (MMget(m, 1) == NIL) {
      m->pp += 2;
      continue;
    }
    k = OBJaddreflex(m, OBJ_SYSCOMMAND_ZELM, slot);
    if (k) return k;
  }
  try {
    command->start();
  } catch (const std::system_error& e) {
    MMechostr(2, "\ncallSysCommand error : %s\n", e.what());
    OBJdelTM(m, OBJ_SYSCOMMAND_ZELM, MMget(m, 0));
    MMset(m, 0, NIL);
  }
  return 0;
}

int ZELMkillSysCommand(Mmachine* m) {
  return MBdestroyObject(m, OBJ_SYSCOMMAND_ZELM, "killSysCommand", "ZELMkillSysCommand");
}
