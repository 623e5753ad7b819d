// Tests of the ObjZipArchive natives on the machine the object events run on: refusals and their
// messages, the write and extraction callbacks through the service's event queue, destinations
// kept under a writable partition, and archives checked by Info-ZIP's zip and unzip.
#include "base/zip_natives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/mzip_natives.h"
#include "base/zelm_package.h"
#include "base/zip_archive.h"
#include "base/zlib_natives.h"
#include "kits/libzippp/libzippp.h"
#include "machine.h"
#include "natives.h"
#include "objects.h"
#include "partitions.h"
#include "rights.h"
#include "service.h"
#include "string_values.h"
#include "testsupport/event_machine.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"
#include "vm/interpreter.h"

namespace {

namespace fs = std::filesystem;

// Callbacks are the integers 1 (write: one argument after the user value) and 2 (extraction: two).
constexpr int32_t WRITE_CALLBACK = ITOO(1);
// recordCallback reads this integer as the number of arguments pushed after the user value: the
// entry's name, then the percentage.
constexpr int32_t EXTRACT_CALLBACK = ITOO(2);
constexpr int32_t CHANNEL = ITOO(5);

// One reflex call as the stub saw it. The object and user fields keep the raw machine words, so
// tests compare them with ITOO values, while the last field is already decoded to a plain integer.
struct Call {
  int32_t object;
  int32_t user;
  std::string name;  // extraction only
  // The write result, or for an extraction the percentage or ZIP_JOB_FAILED.
  int32_t value;
};
// Global because the interpreter hook is a plain function. SetUp empties it, and within a test it
// only grows.
std::vector<Call> calls;

// Stands in for the interpreter: records the callback's arguments and answers 0.
int recordCallback(Mmachine* m) {
  // The callback itself lies on top of the stack, and its integer value doubles as the argument
  // count. Below it come the arguments, last one first, then the user value, then the object. For
  // an extraction that is callback 0, percentage 1, name 2, user 3, object 4.
  int32_t extra = OTOI(MMget(m, 0));
  Call c{MMget(m, extra + 2), MMget(m, extra + 1), "", OTOI(MMget(m, 1))};
  if (extra == 2) {
    int32_t s = OTOP(MMget(m, 2));
    c.name.assign(MMstartstr(m, s), static_cast<size_t>(MMsizestr(m, s)));
  }
  calls.push_back(c);
  // Of the extra + 3 words one slot must remain for the answer. An extraction has 5 words, so pp
  // rises by 4 and the object's slot receives the 0.
  m->pp += extra + 2;
  MMset(m, 0, ITOO(0));
  return 1;
}

// Runs the natives on the real machine with only the interpreter replaced. What a worker posts
// waits in the service's queue until the test polls it, so each test decides when the handlers
// run.
class ZipArchiveNativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setUpEventMachine());
    ZELMregisterZipArchive();
    calls.clear();
    // The tests' callbacks are integers, not compiled functions, so reflex calls must land in the
    // stub. TearDown puts the real interpreter back.
    MinterpreterHook = recordCallback;
    SPdesallocpackdir();
    // This partition is registered ahead of "part", yet the tests expect extracted files under
    // "part": the first writable partition counts, not the first registered one.
    SPregistPart(folder.at("ro").c_str(), "", 1);
    SPregistPart(folder.at("part").c_str(), "0", 1);
    fs::create_directories(folder.at("part"));
    fs::create_directories(folder.at("ro"));
    SPinitpack();
  }
  void TearDown() override {
    // Must precede the poll: while a worker still runs it could post another event after the queue
    // was drained.
    OBJdelChn(m, CHANNEL);
    // The destroyed archives' workers are joined: what they posted finds no object and is freed.
    queue().poll();
    // queue() goes through the service instance, so the last poll has to come before this.
    ZelmService::Kill();
    MinterpreterHook = Minterpreter;
    // The rights are a global, and one test clears W_RIGHT. Without this the tests after it would
    // have their extractions refused.
    ZelmRights = savedRights;
    SPdesallocpackdir();
    MMfreemachine(&mzelm);
  }

  static boost::asio::io_context& queue() { return ZelmService::GetInstance()->GetEventQueue(); }
  // Runs posted events until `n` callbacks came.
  bool waitCalls(size_t n) {
    // The count runs from the start of the test, not from this wait: after one write callback, an
    // extraction with three records needs n = 4.
    return pollUntil(&queue(), [n] { return calls.size() >= n; });
  }

  // A failed ASSERT leaves only this helper, not the test that called it.
  void pushStr(const std::string& s) { ASSERT_EQ(Mpushstrblocn(m, s.data(), static_cast<int32_t>(s.size())), 0); }
  void push(int32_t w) { ASSERT_EQ(MMpush(m, w), 0); }
  // Runs the native on the topmost nargs values and answers its one result.
  int32_t run(NativeFunction f, int32_t nargs) {
    int32_t pp = m->pp;
    // Zero is expected for refusals too; a caller recognises those by the NIL result.
    EXPECT_EQ(f(m), 0);
    // The stack grows downwards, and a native swaps its arguments for one result. Four arguments
    // therefore raise pp by 3, and a single one leaves it unchanged. The result stays on the stack
    // until the caller drops it with m->pp++.
    EXPECT_EQ(m->pp, pp + nargs - 1);
    return MMget(m, 0);
  }
  // A new archive object at `path`, left on top of the stack.
  int32_t create(const std::string& path) {
    push(CHANNEL);
    pushStr(path);
    return run(ZELMCRzipArchive, 2);
  }
  // Answers the archive value itself on success and NIL on refusal.
  int32_t add(int32_t archive, const std::string& file, const std::string& entry) {
    push(archive);
    pushStr(file);
    pushStr(entry);
    return run(ZELMADDzipArchiveFile, 3);
  }
  int32_t write(int32_t archive, int32_t user) {
    push(archive);
    push(WRITE_CALLBACK);
    push(user);
    return run(ZELMWRITEzipArchive, 3);
  }
  // The arguments go up as object, destination, callback, user. The native overwrites the
  // destination with the object before it stores the reflex, which is why the object comes back as
  // the result.
  int32_t extract(int32_t archive, const std::string& destination, int32_t user) {
    push(archive);
    pushStr(destination);
    push(EXTRACT_CALLBACK);
    push(user);
    return run(ZELMEXTRACTzipArchive, 4);
  }
  std::vector<std::string> list(NativeFunction f, int32_t archive, const char* prefix) {
    push(archive);
    if (prefix) {
      pushStr(prefix);
    } else {
      push(NIL);
    }
    std::vector<std::string> names;
    // A list cell holds the name in field 0 and the rest in field 1, and NIL ends the chain, so a
    // NIL result gives an empty vector. The native runs once, and its list stays on the stack
    // until the names are copied.
    for (int32_t l = run(f, 2); l != NIL; l = MMfetch(m, OTOP(l), 1)) {
      int32_t s = OTOP(MMfetch(m, OTOP(l), 0));
      names.emplace_back(MMstartstr(m, s), static_cast<size_t>(MMsizestr(m, s)));
    }
    m->pp++;
    return names;
  }
  // A missing file reads as an empty string, so comparing with non-empty content also proves that
  // the file exists.
  std::string file(const std::string& relative) const {
    std::ifstream in(folder.at(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The command runs in a child shell, so a cd inside it leaves the test's own working directory
  // alone.
  static int shell(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()); }

  // The archive of the usual example written by the natives: a.txt, d/ and d/b.txt.
  int32_t example(const std::string& path) {
    folder.write("src/a", "alpha\n");
    folder.write("src/b", std::string(5000, 'b'));
    int32_t archive = create(path);
    EXPECT_NE(archive, NIL);
    EXPECT_EQ(add(archive, folder.at("src/a"), "a.txt"), archive);
    m->pp++;
    EXPECT_EQ(add(archive, folder.at("src/b"), "d/b.txt"), archive);
    m->pp++;
    EXPECT_EQ(write(archive, ITOO(7)), archive);
    m->pp++;
    // Once the callback has come the worker has finished writing, and the file can be checked by
    // other tools. The archive value is left on top of the stack.
    EXPECT_TRUE(waitCalls(1));
    return archive;
  }

  Mmachine* m = &mzelm;
  TempFolder folder;
  // Taken when the fixture object is built, before SetUp or a test can change the rights.
  uint32_t savedRights = ZelmRights;
};

TEST_F(ZipArchiveNativesTest, WriteThenExtractCallsTheReflexesWithProgress) {
  int32_t archive = example(folder.at("ex.zip"));
  // Remembers the slot that holds the archive. Later lines read the value from there, so the slot
  // must not be popped before the test ends.
  int32_t s = m->pp;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].object, archive);
  EXPECT_EQ(calls[0].user, ITOO(7));
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(shell("unzip -t '" + folder.at("ex.zip") + "'"), 0);

  EXPECT_EQ(extract(m->tapeEnd[s], "out", ITOO(8)), m->tapeEnd[s]);
  m->pp++;
  // One write callback plus three extraction records.
  ASSERT_TRUE(waitCalls(4));
  std::vector<std::pair<std::string, int32_t>> progress;
  for (size_t i = 1; i < calls.size(); i++) {
    EXPECT_EQ(calls[i].object, m->tapeEnd[s]);
    EXPECT_EQ(calls[i].user, ITOO(8));
    progress.emplace_back(calls[i].name, calls[i].value);
  }
  // The archive has three entries, as d/ counts in the total but gets no record of its own: 1 *
  // 100 / 3 = 33 and 2 * 100 / 3 = 66. The closing record carries the archive's path and 100.
  EXPECT_EQ(progress, (std::vector<std::pair<std::string, int32_t>>{
                          {"a.txt", 33}, {"d/b.txt", 66}, {folder.at("ex.zip"), 100}}));
  EXPECT_EQ(file("part/out/a.txt"), "alpha\n");
  EXPECT_EQ(file("part/out/d/b.txt"), std::string(5000, 'b'));

  EXPECT_EQ(list(ZELMLISTzipArchiveSubdir, m->tapeEnd[s], ""), std::vector<std::string>{"d/"});
  EXPECT_EQ(list(ZELMLISTzipArchiveFiles, m->tapeEnd[s], nullptr), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(list(ZELMLISTzipArchiveFiles, m->tapeEnd[s], "d/"), std::vector<std::string>{"d/b.txt"});
  // The prefix needs its trailing slash; "d" alone names no folder and lists nothing.
  EXPECT_TRUE(list(ZELMLISTzipArchiveFiles, m->tapeEnd[s], "d").empty());

  // Pushes a copy for the destroy to consume, so the original slot still holds the value for the
  // last check.
  push(m->tapeEnd[s]);
  EXPECT_EQ(run(ZELMDSzipArchive, 1), ITOO(0));
  m->pp++;
  EXPECT_EQ(OBJcountT(m, OBJ_ZIPARCHIVE_ZELM), 0);
  // The value outlives its object: the natives see an empty pointer.
  LogCapture log(16);
  EXPECT_EQ(add(m->tapeEnd[s], folder.at("src/a"), "x"), NIL);
  EXPECT_TRUE(log.contains("\n_ADDzipArchiveFile error : obj is null...\n"));
}

TEST_F(ZipArchiveNativesTest, InfoZipArchiveIsListedAndExtractedByteForByte) {
  std::string binary(70000, '\0');
  // As 251 is prime, each run of 251 bytes holds every value from 0 to 250 once, starting 0, 131,
  // 11. Zero bytes and bytes above 127 would expose any handling of the data as text.
  for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<char>(i * 131 % 251);
  folder.write("iz/a.txt", "from info-zip\n");
  folder.write("iz/d/e/b.bin", binary);
  ASSERT_EQ(shell("cd '" + folder.at("iz") + "' && zip -r ../iz.zip a.txt d"), 0);
  int32_t archive = create(folder.at("iz.zip"));
  EXPECT_EQ(list(ZELMLISTzipArchiveSubdir, archive, "d/"), std::vector<std::string>{"d/e/"});
  EXPECT_EQ(list(ZELMLISTzipArchiveFiles, archive, "d/e/"), std::vector<std::string>{"d/e/b.bin"});
  extract(archive, "x/y", ITOO(0));
  m->pp++;
  // Two files and the closing record; the folders d/ and d/e/ report nothing.
  ASSERT_TRUE(waitCalls(3));
  EXPECT_EQ(calls.back().name, folder.at("iz.zip"));
  EXPECT_EQ(calls.back().value, 100);
  EXPECT_EQ(file("part/x/y/a.txt"), "from info-zip\n");
  EXPECT_EQ(file("part/x/y/d/e/b.bin"), binary);
}

TEST_F(ZipArchiveNativesTest, NothingIsWrittenOutsideTheDestination) {
  libzippp::ZipArchive evil(folder.at("evil.zip"));
  ASSERT_TRUE(evil.open(libzippp::ZipArchive::New));
  folder.write("payload", "bad");
  for (const char* name : {"../evil", "ok.txt", "/tmp/zip_natives_abs_evil"}) {
    ASSERT_TRUE(evil.addFile(name, folder.at("payload")));
  }
  // The kit added the parents' directory entries too; they count in the progress.
  int total = static_cast<int>(evil.getEntries().size());
  // The entries are counted before this, while the archive is still open.
  ASSERT_EQ(evil.close(), 0);
  int32_t archive = create(folder.at("evil.zip"));
  extract(archive, "dest", ITOO(0));
  m->pp++;
  ASSERT_TRUE(waitCalls(4));
  EXPECT_EQ(calls[0].name, "../evil");
  EXPECT_EQ(calls[0].value, ZIP_JOB_FAILED);
  EXPECT_EQ(calls[1].name, "ok.txt");
  // The refused first entry still counts as processed, so this is the second of total; a total of
  // 6 would give 33.
  EXPECT_EQ(calls[1].value, 2 * 100 / total);
  EXPECT_EQ(calls[2].value, ZIP_JOB_FAILED);
  EXPECT_EQ(calls[3].name, folder.at("evil.zip"));
  // One refused entry turns the closing record into a failure, although the other entries were
  // still extracted.
  EXPECT_EQ(calls[3].value, ZIP_JOB_FAILED);
  EXPECT_EQ(file("part/dest/ok.txt"), "bad");
  // Where "../evil" would land when resolved from part/dest.
  EXPECT_FALSE(fs::exists(folder.at("part/evil")));
  EXPECT_FALSE(fs::exists("/tmp/zip_natives_abs_evil"));

  // Destinations that leave the partition, and a machine without the right to write.
  fs::create_directories(folder.at("elsewhere"));
  // "link/out" looks like a path inside the partition but resolves to the elsewhere folder, so
  // checking the text for ".." would not catch it.
  fs::create_directory_symlink(folder.at("elsewhere"), folder.at("part/link"));
  LogCapture log(16);
  for (const char* destination : {"../out", "a/../../out", "link/out", "bad|name"}) {
    EXPECT_EQ(extract(archive, destination, ITOO(0)), NIL) << destination;
    m->pp++;
  }
  ZelmRights &= ~W_RIGHT;
  // An acceptable destination, so only the missing right can cause this refusal.
  EXPECT_EQ(extract(archive, "fine", ITOO(0)), NIL);
  m->pp++;
  // Four bad destinations and one missing right.
  EXPECT_EQ(log.messages().size(), 5u);
  EXPECT_TRUE(log.contains("\nZELMEXTRACTzipArchive error : destination is not writable...\n"));
  // Would deliver anything a refused extraction had started; the count must stay at the four calls
  // of the first one.
  queue().poll();
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_FALSE(fs::exists(folder.at("out")));
  EXPECT_FALSE(fs::exists(folder.at("elsewhere/out")));
  EXPECT_FALSE(fs::exists(folder.at("part/fine")));
}

TEST_F(ZipArchiveNativesTest, RefusalsLogAndLeaveNil) {
  int32_t archive = create(folder.at("r.zip"));
  int32_t s = m->pp;
  LogCapture log(16);
  struct Case {
    NativeFunction f;
    // Listed in push order, so the last one ends on top of the stack.
    std::vector<int32_t> args;  // 0 stands for the archive, 1 for "s", 2 for the directory name "s/"
    const char* message;
  } cases[] = {
      {ZELMCRzipArchive, {CHANNEL, NIL}, "\n_CRzipArchive error : file is nil...\n"},
      {ZELMCRzipArchive, {NIL, 1}, "\n_CRzipArchive error : channel is nil...\n"},
      {ZELMDSzipArchive, {NIL}, "_DSzipArchive : object is NIL\n"},
      {ZELMADDzipArchiveFile, {NIL, 1, 1}, "\n_ADDzipArchiveFile error : object is nil...\n"},
      {ZELMADDzipArchiveFile, {0, NIL, 1}, "\n_ADDzipArchiveFile error : file is nil...\n"},
      {ZELMADDzipArchiveFile, {0, 1, NIL}, "\n_ADDzipArchiveFile error : destination is nil...\n"},
      {ZELMADDzipArchiveFile, {0, 1, 2}, "\n_ADDzipArchiveFile error : could not add the file s to s/\n"},
      {ZELMWRITEzipArchive, {NIL, WRITE_CALLBACK, 0}, "\n_WRITEzipArchive error : object is nil...\n"},
      {ZELMWRITEzipArchive, {0, NIL, 0}, "\n_WRITEzipArchive error : callback is nil...\n"},
      {ZELMEXTRACTzipArchive, {NIL, 1, EXTRACT_CALLBACK, 0}, "\nZELMEXTRACTzipArchive error : object is nil...\n"},
      {ZELMEXTRACTzipArchive, {0, NIL, EXTRACT_CALLBACK, 0},
       "\nZELMEXTRACTzipArchive error : destination is nil...\n"},
      {ZELMEXTRACTzipArchive, {0, 1, NIL, 0}, "\nZELMEXTRACTzipArchive error : callback is nil...\n"},
      {ZELMLISTzipArchiveSubdir, {NIL, 1}, "\nZELMLISTzipArchiveSubdir error : object is nil...\n"},
      {ZELMLISTzipArchiveFiles, {NIL, 1}, "\nZELMLISTzipArchiveFiles error : object is nil...\n"},
  };
  for (const Case& c : cases) {
    for (int32_t a : c.args) {
      if (a == 0) {
        push(m->tapeEnd[s]);
      } else if (a == 1 || a == 2) {
        pushStr(a == 1 ? "s" : "s/");
      } else {
        push(a);
      }
    }
    EXPECT_EQ(run(c.f, static_cast<int32_t>(c.args.size())), NIL) << c.message;
    m->pp++;
    std::vector<std::string> messages = log.messages();
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(messages.empty());
    // The capture spans all cases, so only the newest message belongs to this one.
    EXPECT_EQ(messages.back(), c.message);
  }
  // Nothing was queued by the refusals, and no callback is ever called for them.
  EXPECT_EQ(queue().poll(), 0u);
  EXPECT_EQ(m->tapeEnd[s], archive);
}

TEST_F(ZipArchiveNativesTest, EventsOfADestroyedArchiveAreDroppedAndPendingFilesWritten) {
  folder.write("f", "kept");
  int32_t archive = create(folder.at("kept.zip"));
  add(archive, folder.at("f"), "f.txt");
  m->pp++;
  write(archive, ITOO(1));
  m->pp++;
  // Added after the write was requested and never written explicitly, so only the destroy can
  // bring it into the file.
  add(archive, folder.at("f"), "late.txt");
  m->pp++;
  // The write's event is still queued when the object goes; the destroy joins the worker and
  // writes the late addition.
  push(archive);
  run(ZELMDSzipArchive, 1);
  m->pp++;
  int32_t pp = m->pp;
  // Runs the write's event with the address of an archive that is gone. The lookup finds no
  // object, so no callback runs and the stack is left as it was.
  queue().poll();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(m->pp, pp);
  libzippp::ZipArchive check(folder.at("kept.zip"));
  ASSERT_TRUE(check.open());
  EXPECT_EQ(check.getEntries().size(), 2u);

  // A handler given no object, or a record for an object that is gone, frees the record only.
  EXPECT_EQ(getUnZipArchiveCb(m, 0, reinterpret_cast<intptr_t>(new SArchiveRecord{"x", 1})), 0);
  // The number belongs to no archive. The handler only passes it on as a lookup key and does not
  // dereference it.
  EXPECT_EQ(getUnZipArchiveCb(m, 0x1234, reinterpret_cast<intptr_t>(new SArchiveRecord{"x", 1})), 0);
  EXPECT_EQ(getZipArchiveCb(m, 0x1234, 0), 0);
  EXPECT_EQ(m->pp, pp);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ZipArchiveNativesTest, RegistrationOrderAndAnArchiveOnAnExistingFile) {
  EXPECT_EQ(OBJtypebyname("ObjZipArchive"), OBJ_ZIPARCHIVE_ZELM);
  EXPECT_EQ(OBJnbreflexByType(OBJ_ZIPARCHIVE_ZELM), 2);
  // Registration asks for the two event numbers back to back, the write's first.
  EXPECT_EQ(OBJ_UNZIPARCHIVE_ZELM_CB, OBJ_ZIPARCHIVE_ZELM_CB + 1);

  folder.write("iz/a.txt", "a");
  ASSERT_EQ(shell("cd '" + folder.at("iz") + "' && zip ../old.zip a.txt"), 0);
  folder.write("n", "new");
  // The file exists, so the native picks the Write mode instead of New.
  int32_t archive = create(folder.at("old.zip"));
  add(archive, folder.at("n"), "n.txt");
  m->pp++;
  write(archive, ITOO(0));
  m->pp++;
  ASSERT_TRUE(waitCalls(1));
  // Opened for writing, not truncated: the old entry stays beside the new one.
  EXPECT_EQ(list(ZELMLISTzipArchiveFiles, archive, ""), (std::vector<std::string>{"a.txt", "n.txt"}));
  EXPECT_EQ(shell("unzip -t '" + folder.at("old.zip") + "'"), 0);
}

// Needs no machine, as it only reads the package table.
TEST(ZelmPackageRows, CompressionAndArchiveRowsNameTheirNatives) {
  const struct {
    const char* name;
    NativeFunction f;
  } rows[] = {
      {"mzip", MZcompress},
      {"munzip", MZuncompress},
      {"zip", MGzip},
      {"unzip", MGunzip},
      {"_CRzipArchive", ZELMCRzipArchive},
      {"_DSzipArchive", ZELMDSzipArchive},
      {"_ADDzipArchiveFile", ZELMADDzipArchiveFile},
      {"_WRITEzipArchive", ZELMWRITEzipArchive},
      {"_ExtractzipArchive", ZELMEXTRACTzipArchive},
      {"_ListzipArchiveSubDirs", ZELMLISTzipArchiveSubdir},
      {"_ListzipArchiveFiles", ZELMLISTzipArchiveFiles},
  };
  for (const auto& r : rows) {
    const NativeDefinition* row = nullptr;
    for (const NativeDefinition& d : base) {
      // The search does not stop at a match, so with duplicate names the last row would be the one
      // compared.
      if (strcmp(d.name, r.name) == 0) row = &d;
    }
    // Must be fatal, since the next line dereferences the row.
    ASSERT_NE(row, nullptr) << r.name;
    EXPECT_EQ(row->value, NATIVE_FUNCTION(r.f)) << r.name;
  }
}

}  // namespace
