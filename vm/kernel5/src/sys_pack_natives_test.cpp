// Pack natives on real partitions: rights, lowercased and case-keeping stores, signed names and
// tampered packs, modify references with create and append, deletion inside the partitions only,
// sizes, dates, cookies, and a store that hits the file-size limit.
#include "sys_pack_natives.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/native_test_support.h"
#include "partitions.h"
#include "rights.h"
#include "signatures.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the pack natives on real partitions in a temporary folder and checks both the word they
// answer and the files left on disk. Tests push arguments through the fixture's helpers and narrow
// ZelmRights to find out which right a native depends on. The partition list and the rights are
// global, so the fixture sets them up and puts them back around each test. The file-size limit is
// tried in a forked child, since it would otherwise bind the whole test process.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds three partitions for each test: the cache, disk A, where stores land, and disk B, which
// refuses deletion. The helpers turn native calls into plain strings and words that the
// expectations can compare.
class PackNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    // The list is global, so it is emptied before this test registers its own partitions.
    SPdesallocpackdir();
    savedRights = ZelmRights;
    // The user folders are looked up under HOME; this keeps "%documents%" inside the temporary
    // folder.
    setenv("HOME", folder.at("home").c_str(), 1);
    fs::create_directories(folder.at("home/Documents"));
    fs::create_directories(folder.at("b"));
    // cache, then the writable user disk A, then the read-only application disk B.
    SPregistPart(folder.at("cache").c_str(), "0", 0);
    SPregistPart(folder.at("a").c_str(), "0", 1);
    SPregistPart(folder.at("b").c_str(), "", 2);
    // Comes after the registrations, which it turns into the partition list.
    SPinitpack();
  }
  void TearDown() override {
    ZelmRights = savedRights;
    SPdesallocpackdir();
    NativeTest::TearDown();
  }
  void pushText(const std::string* s) {
    if (s) {
      pushStr(*s);
    } else {
      pushNil();
    }
  }
  int32_t one(NativeFunction f, const std::string& a) {
    pushStr(a);
    return call(f, 1);
  }
  // The first argument is pushed first, so the second one ends on top of the stack, where natives
  // read it at index 0.
  int32_t two(NativeFunction f, const std::string& a, const std::string& b) {
    pushStr(a);
    pushStr(b);
    return call(f, 2);
  }
  int32_t store(const std::string& content, const std::string& name) { return two(SCstorepack, content, name); }
  // NIL becomes the text "NIL", so found and missing packs can be compared as strings. A found
  // pack gives its full path.
  std::string check(const std::string& name) {
    int32_t p = one(SCcheckpack, name);
    return p == NIL ? "NIL" : str(p);
  }
  std::string modify(const std::string& name) {
    int32_t w = one(SCgetmodifypack, name);
    return w == NIL ? "NIL" : str(w);
  }
  // With "model#" as third argument the native answers the base, "#" and the signature of the
  // content. A third argument such as "plain" gives the base back unsigned.
  std::string signedName(const std::string& content, const std::string& base) {
    pushStr(content);
    pushStr(base);
    pushStr("model#");
    return str(call(SCgetlongname, 3));
  }
  // Only builds the path on disk A. Callers spell the name as it should be on disk, which is
  // lowercase after SCstorepack.
  std::string a(const std::string& name) const { return folder.at("a/" + name); }

  TempFolder folder;
  ScopedEnv home{"HOME", nullptr};
  uint32_t savedRights = 0;
};

TEST_F(PackNatives, PlainNamesNeedTheirRights) {
  // Clears one right and leaves the others set, so a refusal can only come from this right.
  ZelmRights = ~W_RIGHT;
  EXPECT_EQ(store("hello", "Data.txt"), NIL);
  EXPECT_FALSE(fs::exists(a("data.txt")));
  ZelmRights = ~0u;
  EXPECT_EQ(store("hello", "Data.txt"), ITOO(0));
  EXPECT_EQ(slurp(a("data.txt")), "hello") << "stored lowercased in the first writable partition";
  EXPECT_EQ(check("DATA.TXT"), a("data.txt"));
  ZelmRights = ~R_RIGHT;
  EXPECT_EQ(check("DATA.TXT"), "NIL");
  ZelmRights = ~0u;
  EXPECT_EQ(check("missing.txt"), "NIL");
  EXPECT_EQ(check("a<b"), "NIL");

  // Reading and measuring take the full path that a check answers, not the name a script would
  // look up.
  EXPECT_EQ(str(one(SCgetpack, a("data.txt"))), "hello");
  EXPECT_EQ(one(SCgetpack, a("missing.txt")), NIL);
  EXPECT_EQ(one(SCfileSize, a("data.txt")), ITOO(5));
  EXPECT_EQ(one(SCfileSize, a("missing.txt")), NIL);
  EXPECT_EQ(check("notadir/.."), "NIL");
  fs::create_directories(a("folder"));
  EXPECT_EQ(check("Folder"), a("folder")) << "a directory is found";
  EXPECT_EQ(one(SCgetpack, a("folder")), NIL) << "but holds nothing to read";
  EXPECT_EQ(one(SCfileSize, a("folder")), NIL);
  EXPECT_EQ(str(one(SCPtoS, a("data.txt"))), a("data.txt"));
  EXPECT_EQ(str(one(SCWtoP, a("data.txt"))), a("data.txt"));

  // The length is given because the literal would otherwise end at its NUL byte and store only
  // "a".
  EXPECT_EQ(two(SCstorepack2, std::string("a\0b", 3), "Keep/Case.TXT"), ITOO(0));
  EXPECT_EQ(slurp(a("Keep/Case.TXT")), std::string("a\0b", 3)) << "every byte, in the name's case";
  EXPECT_EQ(store("x", "%documents%/../evil.txt"), NIL) << "a user folder can't be left";
  EXPECT_EQ(store("x", "../evil.txt"), NIL);
  EXPECT_FALSE(fs::exists(folder.at("home/evil.txt")));
  // The prefix selects the user folder and the rest of the name is lowercased, so Notes.txt lands
  // as notes.txt.
  EXPECT_EQ(store("mine", "%documents%/Notes.txt"), ITOO(0));
  EXPECT_EQ(slurp(folder.at("home/Documents/notes.txt")), "mine");
  pushNil();
  pushStr("x.txt");
  EXPECT_EQ(call(SCstorepack, 2), NIL);
}

TEST_F(PackNatives, SignedNamesRoundTripAndTamperedPacksAreRefused) {
  const std::string content = "signed content";
  std::string name = signedName(content, "img");
  char expected[SC_SIGN_LENGTH + 1];
  // The expected signature is computed apart from the native. The init has to come before the
  // signing, and the buffer has one byte more than the signature for its terminator.
  SCincSignInit();
  SCincSign(content.data(), static_cast<int>(content.size()), expected);
  EXPECT_EQ(name, std::string("img#") + expected);
  pushStr(content);
  pushStr("img");
  pushStr("plain");
  EXPECT_EQ(str(call(SCgetlongname, 3)), "img");

  ZelmRights = ~K_RIGHT;
  EXPECT_EQ(store(content, name), NIL) << "a signed name needs the K right";
  // Without W and R, only the matching signature can let the store and the check below succeed.
  ZelmRights = ~(W_RIGHT | R_RIGHT);
  EXPECT_EQ(store("other", name), NIL) << "content must sign as the name";
  EXPECT_EQ(store(content, name), ITOO(0));
  EXPECT_EQ(check(name), a(name)) << "found without the R right";
  // The stream is a temporary that closes at the end of the statement, so the changed bytes are on
  // disk before the next check.
  std::ofstream(a(name), std::ios::binary | std::ios::trunc) << "tampered";
  EXPECT_EQ(check(name), "NIL");
}

TEST_F(PackNatives, ModifyReferencesCreateAndAppend) {
  std::string w = modify("Notes/Log.txt");
  EXPECT_EQ(w, a("notes/log.txt"));
  EXPECT_EQ(two(SCcreatepack, "abc", w), ITOO(0));
  EXPECT_EQ(two(SCappendpack, "def", w), ITOO(0));
  EXPECT_EQ(slurp(w), "abcdef");
  EXPECT_EQ(two(SCcreatepack, "new", w), ITOO(0));
  EXPECT_EQ(slurp(w), "new") << "create replaces";
  EXPECT_EQ(two(SCcreatepack, "x", a("notes/")), NIL) << "a directory";
  EXPECT_EQ(two(SCappendpack, "x", a("notes/.")), NIL);
  EXPECT_EQ(two(SCcreatepack, "deep", a("x/y/z.txt")), ITOO(0)) << "parents are made";
  EXPECT_EQ(slurp(a("x/y/z.txt")), "deep");
  // The reference w was made while W was still held. The append has to look at the rights again
  // rather than rely on the reference.
  ZelmRights = ~W_RIGHT;
  EXPECT_EQ(modify("other.txt"), "NIL");
  EXPECT_EQ(two(SCappendpack, "more", w), NIL) << "rights dropped since the W was made hold";
  EXPECT_EQ(slurp(w), "new");
}

TEST_F(PackNatives, SignedModifyReferencesOnlyTakeMatchingContent) {
  const std::string content = "abc";
  std::string name = signedName(content, "sig");
  ZelmRights = ~K_RIGHT;
  EXPECT_EQ(modify(name), "NIL");
  // For signed names K takes the place of W: the reference is refused without K and given without
  // W.
  ZelmRights = ~W_RIGHT;
  std::string w = modify(name);
  ASSERT_EQ(w, a(name));
  EXPECT_EQ(two(SCcreatepack, "abd", w), NIL);
  EXPECT_FALSE(fs::exists(w));
  EXPECT_EQ(two(SCcreatepack, content, w), ITOO(0));
  // The signature is tested over the whole resulting file, here "abcmore". The empty append that
  // follows leaves "abc", which still matches.
  EXPECT_EQ(two(SCappendpack, "more", w), NIL) << "the result would not sign as the name";
  EXPECT_EQ(two(SCappendpack, "", w), ITOO(0));
  EXPECT_EQ(slurp(w), content);
  EXPECT_EQ(check(name), w);

  // This name signs "ab", so neither a create nor an append may leave just "a" on disk. The
  // content has to arrive in one piece.
  std::string split = signedName("ab", "two");
  EXPECT_EQ(two(SCcreatepack, "a", a(split)), NIL);
  EXPECT_EQ(two(SCappendpack, "a", a(split)), NIL);
  EXPECT_EQ(two(SCstorepack, "ab", split), ITOO(0));
  EXPECT_EQ(slurp(a(split)), "ab");
}

TEST_F(PackNatives, WithoutAWritablePartitionModifyFails) {
  // Builds the list again without disk A, leaving the cache and the read-only disk.
  SPdesallocpackdir();
  SPregistPart(folder.at("cache").c_str(), "0", 0);
  SPregistPart(folder.at("b").c_str(), "", 2);
  SPinitpack();
  pushStr("x.txt");
  int32_t pp = m.pp;
  // Called directly because its return code matters here. The NIL answer must also have taken the
  // place of the argument on the stack.
  EXPECT_EQ(SCgetmodifypack(&m), SC_ERR_CANNOT_WRITE);
  EXPECT_EQ(m.pp, pp);
  EXPECT_EQ(top(), NIL);
  // Created just before the store, so the message of the failed modify above isn't counted.
  LogCapture log(0);
  EXPECT_EQ(store("x", "x.txt"), NIL);
  EXPECT_EQ(log.messages().size(), 1u) << "the store failure only, outside cache mode";
}

TEST_F(PackNatives, DeletionStaysInsideThePartitionsAndUserFolders) {
  folder.write("a/gone.txt", "1");
  folder.write("b/kept.txt", "1");
  folder.write("home/Documents/doc.txt", "1");
  folder.write("home/secret", "1");
  folder.write("outside/f", "1");
  // Both links lead to a folder outside the partitions and user folders. A path through them looks
  // as if it were inside until links are resolved.
  fs::create_symlink(folder.at("outside"), folder.at("home/Documents/link"));
  fs::create_symlink(folder.at("outside"), folder.at("a/link"));

  ZelmRights = ~W_RIGHT;
  // SCdeletepack answers its own argument when it refuses and NIL when the file is gone.
  EXPECT_EQ(str(one(SCdeletepack, a("gone.txt"))), a("gone.txt")) << "the W right is needed";
  ZelmRights = ~0u;
  EXPECT_EQ(one(SCdeletepack, a("gone.txt")), NIL);
  EXPECT_FALSE(fs::exists(a("gone.txt")));
  EXPECT_EQ(one(SCdeletepack, folder.at("home/Documents/doc.txt")), NIL);
  EXPECT_FALSE(fs::exists(folder.at("home/Documents/doc.txt")));

  const std::string refused[] = {
      folder.at("b/kept.txt"),                   // read-only partition
      folder.at("home/Documents/../secret"),     // out of a user folder
      a("../home/secret"),                       // out of a partition
      folder.at("home/Documents/link/f"),        // through a link
      a("link/f"),
      a("nothing.txt"),
      folder.at("outside/f"),
  };
  // A refusal hands back exactly the path that was given, not a resolved form of it.
  for (const std::string& p : refused) EXPECT_EQ(str(one(SCdeletepack, p)), p);
  EXPECT_TRUE(fs::exists(folder.at("b/kept.txt")));
  EXPECT_TRUE(fs::exists(folder.at("home/secret")));
  EXPECT_TRUE(fs::exists(folder.at("outside/f")));

  folder.write("a/later.txt", "1");
  // Cache mode is the state where both anchors are equal, so it is set by hand. The old head is
  // put back afterwards, or the partitions before the cache would be lost from the list.
  Packdir* head = Firstpack;
  Firstpack = Cachepack;
  EXPECT_EQ(str(one(SCdeletepack, a("later.txt"))), a("later.txt")) << "nothing is deleted in cache mode";
  Firstpack = head;
  EXPECT_TRUE(fs::exists(a("later.txt")));
}

TEST_F(PackNatives, ModificationDatesAndCookies) {
  folder.write("a/dated", "1");
  struct tm t = {};
  // tm_year counts from 1900 and tm_mon from 0, so these lines mean 2 January 2024.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  // A negative value lets mktime find out whether daylight saving applies.
  t.tm_isdst = -1;
  struct utimbuf times = {mktime(&t), mktime(&t)};
  ASSERT_EQ(utime(a("dated").c_str(), &times), 0);
  int32_t date = one(SCgetmodifdate, a("dated"));
  std::vector<int32_t> got;
  for (int i = 0; i < 8; i++) got.push_back(OTOI(field(date, i)));
  // Months count from 1 here. The day of the month and the weekday are both 2, as that date was a
  // Tuesday and Sunday counts as 0.
  EXPECT_EQ(got, (std::vector<int32_t>{2024, 1, 2, 2, 3, 4, 5, 0}));
  EXPECT_EQ(one(SCgetmodifdate, a("none")), NIL);

  EXPECT_EQ(str(one(SCsetCookies, "first")), "first");
  EXPECT_STREQ(cookies, "first");
  // The argument is answered even when it isn't kept: the first text stays until SPinitpack runs
  // again.
  EXPECT_EQ(str(one(SCsetCookies, "second")), "second");
  EXPECT_STREQ(cookies, "first");
  SPinitpack();
  one(SCsetCookies, std::string(63, 'c'));
  EXPECT_STREQ(cookies, "") << "63 characters do not fit";
  // The text refused for its length hasn't used up the single setting, so this one is still taken.
  one(SCsetCookies, std::string(62, 'c'));
  EXPECT_EQ(std::string(cookies), std::string(62, 'c'));
}

TEST_F(PackNatives, AStoreBeyondTheFileSizeLimitKeepsThePreviousFile) {
  EXPECT_EQ(store("previous content", "big.txt"), ITOO(0));
  // A lowered hard limit can't be raised again without privileges, so a child process takes it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The signal would end the child by default. When it is ignored, the write fails with an error
    // the native can handle.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 8192 bytes exceed the limit of 4096, so the write breaks off partway and the old file must
    // survive.
    bool refused = store(std::string(8192, 'z'), "big.txt") == NIL;
    pushStr(std::string(8192, 'z'));
    pushStr(a("big.txt"));
    // The file already holds 16 bytes, so an append in place has room for 4080 more before it
    // fails and has to be undone.
    bool appendRefused = SCappendpack(&m) == 0 && top() == NIL;
    // _exit runs no destructors or exit handlers, so the child leaves the parent's folder alone.
    // The status carries its verdict.
    _exit(refused && appendRefused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp(a("big.txt")), "previous content");
  int files = 0;
  // The iterator also lists names that begin with a dot, so a forgotten temporary would be
  // counted.
  for (const auto& entry : fs::directory_iterator(folder.at("a"))) {
    (void)entry;
    files++;
  }
  EXPECT_EQ(files, 1) << "no temporary is left behind";
}

}  // namespace
