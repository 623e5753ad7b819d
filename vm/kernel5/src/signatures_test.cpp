// The signature mixer's vectors, its block-splitting rule, signed names, and the natives that sign
// environments, the machine's channels and files or digest a file.
#include "signatures.h"

#include <gtest/gtest.h>

#include <string>

#include "channels.h"
#include "environments.h"
#include "machine.h"
#include "packages.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

static std::string signOf(std::initializer_list<std::string> calls) {
  SCincSignInit();
  for (const std::string& c : calls) SCincSign(c.data(), static_cast<int>(c.size()), nullptr);
  char out[SC_SIGN_LENGTH + 1];
  SCincSign(nullptr, 0, out);
  return out;
}

TEST(Signature, KnownVectors) {
  EXPECT_EQ(signOf({}), "0000000000000000");
  EXPECT_EQ(signOf({"abc"}), "ft1qssce7m8351gq");
  EXPECT_EQ(signOf({"a", "bc"}), "nflq15dgf8s4aarh");
}

TEST(Signature, BlocksOfSixteenBytesSignLikeOneCall) {
  std::string data;
  for (int i = 0; i < 2500; i++) data += static_cast<char>(i * 31 + 7);
  EXPECT_EQ(signOf({data.substr(0, 1024), data.substr(1024, 1024), data.substr(2048)}), signOf({data}));
  EXPECT_EQ(signOf({data.substr(0, 16), data.substr(16)}), signOf({data}));
  EXPECT_NE(signOf({data.substr(0, 15), data.substr(15)}), signOf({data}));
}

TEST(Signature, PackageNamesContributeTheirBaseNameAndNul) {
  SCincSignInit();
  SCincSignPackageName("lib/util.pkg");
  char withDir[SC_SIGN_LENGTH + 1];
  SCincSign(nullptr, 0, withDir);
  EXPECT_EQ(withDir, signOf({std::string("util.pkg", 9)}));
  SCincSignInit();
  SCincSignPackageName("other\\util.pkg");
  char other[SC_SIGN_LENGTH + 1];
  SCincSign(nullptr, 0, other);
  EXPECT_STREQ(other, withDir);
}

TEST(Signature, SignedNamesOnAPrivateState) {
  char out[64];
  SCincSignInit();
  SCincSign("x", 1, nullptr);
  ASSERT_EQ(SCsign(nullptr, "abc", 3, "pack", 1, out, sizeof out), 0);
  EXPECT_STREQ(out, "pack#ft1qssce7m8351gq");
  char shared[SC_SIGN_LENGTH + 1];
  SCincSign(nullptr, 0, shared);
  EXPECT_EQ(shared, signOf({"x"}));
  ASSERT_EQ(SCsign(nullptr, "", 0, "pack", 1, out, sizeof out), 0);
  EXPECT_STREQ(out, "pack#0000000000000000");
  ASSERT_EQ(SCsign(nullptr, "abc", 3, "plain", 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "plain");
  strcpy(out, "untouched");
  EXPECT_EQ(SCsign(nullptr, "abc", 3, "a<b", -1, out, sizeof out), -1);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(SCsign(nullptr, "abc", 3, "pack", 1, out, 21), -1);
  EXPECT_STREQ(out, "untouched");
}

class FileNatives : public MachineTest {
 protected:
  // Runs a native on one P argument (a path, or NIL) and returns the text result, or "NIL".
  std::string run(int (*native)(Mmachine*), const std::string* path) {
    if (path) {
      pushString(*path);
    } else {
      MMpush(&m, NIL);
    }
    int32_t before = MMgetPP(&m);
    EXPECT_EQ(native(&m), 0);
    EXPECT_EQ(MMgetPP(&m), before);
    int32_t w = MMpull(&m);
    return w == NIL ? "NIL" : stringAt(OTOP(w));
  }
  TempFolder folder;
};

TEST_F(FileNatives, FileSignature) {
  setUpGlobals();
  std::string data;
  for (int i = 0; i < 3000; i++) data += static_cast<char>(i % 251);
  folder.write("empty", "");
  folder.write("data", data);
  std::string empty = folder.at("empty"), full = folder.at("data"), missing = folder.at("missing");
  EXPECT_EQ(run(SCfileSign, &empty), "#0000000000000000");
  EXPECT_EQ(run(SCfileSign, &full), "#" + signOf({data}));
  EXPECT_EQ(run(SCfileSign, &missing), "NIL");
  EXPECT_EQ(run(SCfileSign, nullptr), "NIL");
}

TEST_F(FileNatives, FileDigest) {
  setUpGlobals();
  folder.write("empty", "");
  folder.write("abc", "abc");
  std::string empty = folder.at("empty"), abc = folder.at("abc"), missing = folder.at("missing");
  EXPECT_EQ(run(SCfilemd5, &empty), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(run(SCfilemd5, &abc), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(run(SCfilemd5, &missing), "NIL");
  EXPECT_EQ(run(SCfilemd5, nullptr), "NIL");
}

class EnvironmentSignatures : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    // A package chain of its own stands in for the system table: the walks must stop at it.
    ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(PKhardpak2(&m, "lib/system.pkg", 0, nullptr), 0);
    MMsetglobal(&m, GLOBAL_SYSTEM_ENV, MMpull(&m));
  }

  int32_t systemEnv() const { return MMgetglobal(&m, GLOBAL_SYSTEM_ENV); }

  // Pushes the chain of packages `names` (the first one newest) in front of `base`.
  void pushChain(int32_t base, std::initializer_list<const char*> names) {
    ASSERT_EQ(MMpush(&m, base), 0);
    for (auto it = std::rbegin(names); it != std::rend(names); ++it) ASSERT_EQ(PKhardpak2(&m, *it, 0, nullptr), 0);
  }

  // Puts a channel whose environment is that chain at the head of the channel list.
  void listChannel(int32_t base, std::initializer_list<const char*> names) {
    ASSERT_EQ(MMpush(&m, NIL), 0);
    pushChain(base, names);
    ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(MMpush(&m, ITOO(0)), 0);
    ASSERT_GE(pushTuple(CHN_FIELDS), 0);
    ASSERT_EQ(MMpush(&m, MMgetglobal(&m, GLOBAL_CHANNELS)), 0);
    ASSERT_GE(pushTuple(2), 0);
    MMsetglobal(&m, GLOBAL_CHANNELS, MMpull(&m));
  }

  // Runs a native that takes `nargs` words and checks that it leaves one string in their place.
  std::string run(int (*native)(Mmachine*), int nargs) {
    int32_t before = MMgetPP(&m) + nargs - 1;
    SCincSignInit();
    SCincSign("stale", 5, nullptr);
    EXPECT_EQ(native(&m), 0);
    EXPECT_EQ(MMgetPP(&m), before);
    int32_t w = MMpull(&m);
    return ISREF(w) ? stringAt(OTOP(w)) : "NIL";
  }
  std::string signEnv() { return run(SCsignenv, 1); }
};

const std::string kUtil("util.pkg", 9), kB("b.pkg", 6), kA("a.pkg", 6), kC("c.pkg", 6);

TEST_F(EnvironmentSignatures, PackagesSignNewestFirstUpToTheSystemTable) {
  pushChain(systemEnv(), {"dir/b.pkg", "lib/util.pkg"});
  EXPECT_EQ(signEnv(), signOf({kB, kUtil}));
  pushChain(systemEnv(), {"b.pkg", "other\\util.pkg"});
  EXPECT_EQ(signEnv(), signOf({kB, kUtil}));
  pushChain(systemEnv(), {"util.pkg", "b.pkg"});
  EXPECT_EQ(signEnv(), signOf({kUtil, kB}));
  EXPECT_NE(signOf({kUtil, kB}), signOf({kB, kUtil}));
}

TEST_F(EnvironmentSignatures, ChainsWithoutPackagesSignAsNothing) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(signEnv(), "0000000000000000");
  ASSERT_EQ(MMpush(&m, systemEnv()), 0);
  EXPECT_EQ(signEnv(), "0000000000000000");
  // A chain that never reaches the system table is signed to its end.
  pushChain(NIL, {"a.pkg", "x/c.pkg"});
  EXPECT_EQ(signEnv(), signOf({kA, kC}));
}

TEST_F(EnvironmentSignatures, TheMachineSignsEveryChannelInListOrder) {
  EXPECT_EQ(run(SCsignmachine, 0), "0000000000000000");
  listChannel(systemEnv(), {"b.pkg"});
  listChannel(NIL, {});
  listChannel(systemEnv(), {});
  listChannel(systemEnv(), {"lib/a.pkg", "c.pkg"});
  EXPECT_EQ(run(SCsignmachine, 0), signOf({kA, kC, kB}));
}
