// The kit against the fake portal (tests/portal/filechooser_template.py) on a private session bus
// of each test: what each chooser call sends, the answers it reads, cancelling, a missing portal
// or bus, and dialogs of several threads at once.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "nfd.h"

// Runs the dialog calls of nfd.h against a D-Bus daemon and a python-dbusmock process that plays
// the portal, both private to one test. SetUp starts the daemon and exports its address, so it has
// to come before startPortal and NFD_Init, which find the bus through the environment. startPortal
// hands the fake its scripted answers, and the test then makes its dialog calls in its own
// process. What the calls return is compared with the script, and what they sent is read back from
// the JSON lines in the calls file.
extern char** environ;

namespace {

std::string sourceDir() { return ZELM_NFD_SOURCE_DIR; }

// Starts words[0] with the whole list as its arguments and returns the pid, or -1 on failure.
// words[0] has to be a path, because posix_spawn does not search PATH. A negative `out` leaves the
// child on the caller's stdout.
pid_t spawn(const std::vector<std::string>& words, int out) {
  // argv needs writable, null-terminated strings, so it points into this copy, which has to live
  // until posix_spawn returns.
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (auto& w : copy) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits after SIGTERM so that no zombie stays behind, and sets the pid to -1 so that a second call
// does nothing.
void stopChild(pid_t& pid) {
  // kill() with 0 or -1 would signal the whole process group or every process of the user, so a
  // child that never started must stop here.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Holds the bus, the fake portal and the scratch directory of one test. It changes the environment
// of the process, so two such tests cannot run at once in one process.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/nfd-kit-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    calls_ = dir_ + "/calls.jsonl";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // --nofork keeps the daemon as the direct child, so that bus_ is the pid stopChild can signal
    // and wait for.
    bus_ = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, fds[1]);
    // With the parent's write end closed, a daemon that dies before it prints its address gives
    // end of file instead of a read that blocks for good.
    close(fds[1]);
    ASSERT_GT(bus_, 0);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    ASSERT_FALSE(address.empty());
    // Replaces the address of the user's own session bus for this process and for the portal
    // spawned later.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Close-on-exec applies to this descriptor alone. The duplicate that spawn makes as the
    // child's stdout lacks the flag and stays open.
    quiet_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
  }

  // GoogleTest runs this even after a fatal failure in SetUp, so each step copes with members
  // still at -1. The calls file goes first because rmdir removes only an empty directory.
  void TearDown() override {
    stopChild(portal_);
    stopChild(bus_);
    if (quiet_ >= 0) close(quiet_);
    unlink(calls_.c_str());
    rmdir(dir_.c_str());
  }

  // The fake portal with its parameters (JSON members beside "calls"); returns once it answers.
  void startPortal(const std::string& parameters) {
    // The parameters are pasted in as raw JSON members. The comma is added only when there are
    // some, since JSON allows no trailing comma.
    std::string json = "{\"calls\": \"" + calls_ + "\"" + (parameters.empty() ? "" : ", " + parameters) + "}";
    portal_ = spawn({"/usr/bin/python3", "-m", "dbusmock", "--template", sourceDir() + "/../../tests/portal/filechooser_template.py",
                     "-p", json},
                    quiet_);
    ASSERT_GT(portal_, 0);
    DBusError error;
    dbus_error_init(&error);
    // The probe is a private connection because libdbus forbids closing a shared one.
    DBusConnection* probe = dbus_connection_open_private(getenv("DBUS_SESSION_BUS_ADDRESS"), &error);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(dbus_bus_register(probe, &error));
    bool up = false;
    // Polls up to 200 times, 50 ms apart, about ten seconds in all. A running process is not
    // enough: the name has an owner only once Python has loaded the mock and connected.
    for (int i = 0; i < 200 && !up; i++) {
      up = dbus_bus_name_has_owner(probe, "org.freedesktop.portal.Desktop", nullptr);
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    dbus_connection_close(probe);
    dbus_connection_unref(probe);
    ASSERT_TRUE(up) << "the fake portal did not start";
  }

  // Reads the file afresh on each call. A file that does not exist yet gives an empty list, so
  // "nothing was called" needs no special case.
  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    std::ifstream in(calls_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Waits (bounded) until the fake has recorded `count` lines.
  bool waitCalls(size_t count) {
    // 200 rounds of 25 ms bound the wait to about five seconds.
    for (int i = 0; i < 200; i++) {
      if (calls().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  std::string dir_, calls_;
  pid_t bus_ = -1, portal_ = -1;
  int quiet_ = -1;  // the fake's log of calls goes nowhere
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The second item has no extensions and so no pattern; the tests expect it to be left out of what
// is sent.
const nfdu8filteritem_t imageFilters[] = {{"Img", "png,jpg"}, {"None", ""}};

TEST_F(KitTest, OpenSendsFiltersAndReadsTheDecodedPath) {
  startPortal(R"("answers": [["ok", ["file:///tmp/d/a%20b/%C3%A9.png"]]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdopendialogu8args_t args{imageFilters, 2, "/start", {}};
  nfdu8char_t* path = nullptr;
  ASSERT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_OKAY);
  EXPECT_STREQ(path, "/tmp/d/a b/\xC3\xA9.png");
  NFD_FreePathU8(path);
  NFD_Quit();
  ASSERT_EQ(calls().size(), 1u);
  std::string call = calls()[0];
  // The array closes right after "Img", which also shows that "None" was dropped. The 0 before
  // each pattern is the portal's mark for a glob, as opposed to a MIME type.
  EXPECT_TRUE(has(call, R"("filters": [["Img", [[0, "*.png"], [0, "*.jpg"]]]])")) << call;
  EXPECT_TRUE(has(call, R"("title": "Open File")")) << call;
  EXPECT_TRUE(has(call, R"("parent": "")")) << call;
  EXPECT_TRUE(has(call, R"("modal": true)")) << call;
  // Version 3 takes no start folder for opening.
  EXPECT_FALSE(has(call, "current_folder")) << call;
}

TEST_F(KitTest, VersionFourGetsTheStartFolderAndTheParent) {
  startPortal(R"("version": 4, "answers": [["cancel"]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdpickfolderu8args_t args{"/start", {NFD_WINDOW_HANDLE_TYPE_X11, reinterpret_cast<void*>(0x2a00005)}};
  nfdu8char_t* path = nullptr;
  EXPECT_EQ(NFD_PickFolderU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_CANCEL);
  EXPECT_EQ(path, nullptr);
  NFD_Quit();
  ASSERT_EQ(calls().size(), 1u);
  std::string call = calls()[0];
  EXPECT_TRUE(has(call, R"("current_folder": "/start\u0000")")) << call;
  EXPECT_TRUE(has(call, R"("directory": true)")) << call;
  EXPECT_TRUE(has(call, R"("parent": "x11:2a00005")")) << call;
  EXPECT_TRUE(has(call, R"("title": "Select Folder")")) << call;
}

TEST_F(KitTest, SaveSendsNameAndFolderWithoutFiltersOfNoPattern) {
  startPortal(R"("answers": [["ok", ["file:///tmp/out.txt"]]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  const nfdu8filteritem_t none[] = {{"None", ""}};
  nfdsavedialogu8args_t args{none, 1, "/start", "out.txt", {}};
  nfdu8char_t* path = nullptr;
  ASSERT_EQ(NFD_SaveDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_OKAY);
  EXPECT_STREQ(path, "/tmp/out.txt");
  NFD_FreePathU8(path);
  NFD_Quit();
  std::string call = calls().at(0);
  EXPECT_TRUE(has(call, R"("method": "SaveFile")")) << call;
  EXPECT_TRUE(has(call, R"("current_name": "out.txt")")) << call;
  EXPECT_TRUE(has(call, R"("current_folder": "/start\u0000")")) << call;
  // The only filter has no pattern, so the whole option has to be missing, not sent as an empty
  // list.
  EXPECT_FALSE(has(call, "filters")) << call;
  EXPECT_FALSE(has(call, "multiple")) << call;
}

TEST_F(KitTest, MultipleSelectionKeepsTheChoosersOrder) {
  // The answer is deliberately unsorted, so a path set that sorted its entries would fail the
  // comparison below.
  startPortal(R"("answers": [["ok", ["file:///c", "file:///a", "file:///b"]]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  const nfdpathset_t* set = nullptr;
  ASSERT_EQ(NFD_OpenDialogMultipleU8_With_Impl(NFD_INTERFACE_VERSION, &set, &args), NFD_OKAY);
  nfdpathsetsize_t count = 0;
  ASSERT_EQ(NFD_PathSet_GetCount(set, &count), NFD_OKAY);
  ASSERT_EQ(count, 3u);
  std::vector<std::string> paths;
  for (nfdpathsetsize_t i = 0; i < count; i++) {
    nfdu8char_t* p = nullptr;
    ASSERT_EQ(NFD_PathSet_GetPathU8(set, i, &p), NFD_OKAY);
    paths.push_back(p);
    NFD_PathSet_FreePathU8(p);
  }
  nfdu8char_t* beyond = nullptr;
  // With three paths the last valid index is 2, so 3 is the first one out of range.
  EXPECT_EQ(NFD_PathSet_GetPathU8(set, 3, &beyond), NFD_ERROR);
  NFD_PathSet_Free(set);
  NFD_Quit();
  EXPECT_EQ(paths, (std::vector<std::string>{"/c", "/a", "/b"}));
  EXPECT_TRUE(has(calls().at(0), R"("multiple": true)"));
}

TEST_F(KitTest, BadAnswersAreErrors) {
  startPortal(R"("answers": [["ok", ["http://example.org/x"]], ["nouris"], ["other"]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  // The fake's answers are used up one per call, so the reasons have to stand in the order of the
  // script: the http URI, the answer without URIs, then the failed response.
  for (const char* reason : {"no local file", "no uris", "reported an error"}) {
    nfdu8char_t* path = nullptr;
    EXPECT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_ERROR) << reason;
    EXPECT_EQ(path, nullptr);
    ASSERT_NE(NFD_GetError(), nullptr);
    EXPECT_TRUE(has(NFD_GetError(), reason)) << NFD_GetError();
  }
  NFD_Quit();
}

TEST_F(KitTest, CancelFromAnotherThreadClosesTheRequest) {
  startPortal(R"("answers": [["hold"]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdcancel_t* handle = NFD_GetCancelHandle();
  ASSERT_NE(handle, nullptr);
  // The dialog call blocks this thread, so another one has to cancel it. It waits for the first
  // recorded call, so that the cancel arrives after the request has reached the portal.
  std::thread canceller([&] {
    if (waitCalls(1)) NFD_Cancel(handle);
  });
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  nfdu8char_t* path = nullptr;
  EXPECT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_CANCEL);
  canceller.join();
  NFD_Quit();
  // The fake records the Close in its own process, possibly after the dialog call has returned, so
  // the second line has to be waited for.
  ASSERT_TRUE(waitCalls(2));
  EXPECT_TRUE(has(calls()[1], R"("method": "Close")")) << calls()[1];
}

TEST_F(KitTest, CancelBeforeTheDialogAnswersAtOnce) {
  startPortal("");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  // No dialog is open yet. The cancel has to be remembered and end the next call before anything
  // is sent, hence the empty list of calls below.
  NFD_Cancel(NFD_GetCancelHandle());
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  nfdu8char_t* path = nullptr;
  EXPECT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_CANCEL);
  NFD_Quit();
  EXPECT_TRUE(calls().empty());
}

TEST_F(KitTest, AnotherRequestPathIsSubscribedAgain) {
  // The fake answers from a request path of its own instead of the predicted one, so the answer is
  // seen only if the kit listens on the path that the call returned.
  startPortal(R"("own_paths": true, "answers": [["ok", ["file:///moved"]]])");
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  nfdu8char_t* path = nullptr;
  ASSERT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_OKAY);
  EXPECT_STREQ(path, "/moved");
  NFD_FreePathU8(path);
  NFD_Quit();
}

TEST_F(KitTest, MissingPortalIsAReadableError) {
  // The bus is there but nobody owns the portal's name. Init is still expected to succeed, and the
  // error to come with the first dialog.
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  nfdu8char_t* path = nullptr;
  EXPECT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_ERROR);
  ASSERT_NE(NFD_GetError(), nullptr);
  EXPECT_TRUE(has(NFD_GetError(), "FileChooser is not available")) << NFD_GetError();
  NFD_Quit();
}

TEST_F(KitTest, NoBusFailsTheInitWithoutLaunchingOne) {
  // Copied into a string, because changing the environment can invalidate the pointer that getenv
  // returned.
  std::string address = getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::string runtimeCopy = runtime ? runtime : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Without an address libdbus tries the socket "bus" in XDG_RUNTIME_DIR. The scratch directory
  // has none, so the user's real bus is not found that way.
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(NFD_Init(), NFD_ERROR);
  ASSERT_NE(NFD_GetError(), nullptr);
  EXPECT_TRUE(has(NFD_GetError(), "no D-Bus session bus")) << NFD_GetError();
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  nfdu8char_t* path = nullptr;
  EXPECT_EQ(NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args), NFD_ERROR);
  // "autolaunch:" is the libdbus address that asks for a new daemon to be started; Init has to
  // fail on it too.
  setenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:", 1);
  EXPECT_EQ(NFD_Init(), NFD_ERROR);
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  // `runtime` is only tested for null here, to tell a variable that was unset from one that was
  // empty; the value comes from the copy.
  if (runtime) {
    setenv("XDG_RUNTIME_DIR", runtimeCopy.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST_F(KitTest, SeveralThreadsAtOnce) {
  startPortal(R"("answers": [["ok", ["file:///1"]], ["ok", ["file:///2"]], ["ok", ["file:///3"]], ["ok", ["file:///4"]]])");
  // Sized before the threads start, so each one writes its own element and no lock is needed.
  std::vector<std::string> got(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++) {
    threads.emplace_back([&got, i] {
      if (NFD_Init() != NFD_OKAY) return;
      nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
      nfdu8char_t* path = nullptr;
      if (NFD_OpenDialogU8_With_Impl(NFD_INTERFACE_VERSION, &path, &args) == NFD_OKAY) {
        got[i] = path;
        NFD_FreePathU8(path);
      }
      NFD_Quit();
    });
  }
  for (auto& t : threads) t.join();
  // Which thread gets which answer is open, so sets are compared. A thread that failed leaves ""
  // and one answer missing, and two threads with the same answer also leave one missing.
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), (std::set<std::string>{"/1", "/2", "/3", "/4"}));
}

TEST_F(KitTest, WrongInterfaceVersionIsRefused) {
  ASSERT_EQ(NFD_Init(), NFD_OKAY);
  nfdopendialogu8args_t args{nullptr, 0, nullptr, {}};
  nfdu8char_t* path = nullptr;
  EXPECT_EQ(NFD_OpenDialogU8_With_Impl(2, &path, &args), NFD_ERROR);
  NFD_Quit();
}

}  // namespace
