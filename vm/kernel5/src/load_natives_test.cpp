// Tests of the package loading natives on a machine with one channel, and of the tick count.
#include <gtest/gtest.h>

#include "load_natives.h"
#include "natives.h"
#include "packages.h"
#include "testsupport/machine_fixture.h"

namespace {

// Runs the package natives against a bare machine whose global 5 holds one native package and
// whose global 0 gets a channel when a test opens one. Each call goes through a helper that pushes
// the argument, checks the stack depth and pulls the answer, so tests compare both the return code
// and the answer word.
int answerSeven(Mmachine* m) { return MMpush(m, ITOO(7)) ? -1 : 0; }

const NativeDefinition hardRows[] = {
    {"_seven", 0, "fun [] I", NATIVE_FUNCTION(answerSeven)},
};

class LoadNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    // Global 5: the chain of native packages.
    ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(PKhardpak2(&m, "Hard", 1, hardRows), 0);
    MMsetglobal(&m, 5, MMpull(&m));
  }
  // A channel [record env spare number] with no environment becomes the current channel.
  void openChannel() {
    // Four NIL words become the channel tuple, which leaves its environment, word 1, empty until a
    // load fills it.
    for (int i = 0; i < 4; i++) MMpush(&m, NIL);
    pushTuple(4);
    MMsetglobal(&m, 0, MMpull(&m));
  }
  int32_t channelEnv() const { return field(MMgetglobal(&m, 0), 1); }
  int run(int (*native)(Mmachine*), const char* text, int32_t* result) {
    if (text) {
      pushString(text);
    } else {
      MMpush(&m, NIL);
    }
    int32_t pp = m.pp;
    int k = native(&m);
    // The native must replace its argument in place: one word went in, and one word must remain
    // for the pull below.
    EXPECT_EQ(m.pp, pp) << text;
    *result = MMpull(&m);
    return k;
  }
};

TEST_F(LoadNativesTest, NilArgumentsGiveNil) {
  openChannel();
  int32_t r;
  for (auto native : {SCload, SCloadS, SCtestpak, SCtestpakS, SCtest_exist}) {
    EXPECT_EQ(run(native, nullptr, &r), 0);
    EXPECT_EQ(r, NIL);
  }
  // SCloadhard is kept out of the loop because it answers its code as an integer, here 0, and not
  // NIL.
  EXPECT_EQ(run(SCloadhard, nullptr, &r), 0);
  EXPECT_EQ(r, ITOO(0));
}

TEST_F(LoadNativesTest, WithoutAChannelTheLoadersFail) {
  LogCapture log;
  int32_t r;
  EXPECT_EQ(run(SCload, "a.pkg", &r), -2);
  EXPECT_EQ(r, NIL);
  EXPECT_EQ(run(SCloadS, "fun f() = 0;;", &r), -2);
  EXPECT_EQ(run(SCtestpakS, "fun f() = 0;;", &r), -2);
  // The two checks differ without a channel: SCtestpak answers NIL with code 0, while SCtestpakS
  // returns -2.
  EXPECT_EQ(run(SCtestpak, "a.pkg", &r), 0);
  EXPECT_EQ(r, NIL);
  EXPECT_EQ(run(SCtest_exist, "_seven", &r), 0);
  EXPECT_EQ(r, ITOO(0));
  EXPECT_EQ(run(SCloadhard, "Hard", &r), 0);
  EXPECT_EQ(r, ITOO(0));
}

TEST_F(LoadNativesTest, AMissingPackageFileIsLoggedAndGivesNil) {
  openChannel();
  // A zero mask still lets the "not found" lines through, since they are logged at level 0.
  LogCapture log(0);
  int32_t r;
  EXPECT_EQ(run(SCload, "missing.pkg", &r), 0);
  EXPECT_EQ(r, NIL);
  EXPECT_EQ(run(SCtestpak, "missing.pkg", &r), 0);
  EXPECT_EQ(r, NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"missing.pkg : not found\n", "missing.pkg : not found\n"}));
  EXPECT_EQ(channelEnv(), NIL);
}

TEST_F(LoadNativesTest, LoadhardAddsARegisteredPackageWhoseNamesThenExist) {
  openChannel();
  int32_t r;
  EXPECT_EQ(run(SCtest_exist, "_seven", &r), 0);
  EXPECT_EQ(r, ITOO(0));
  EXPECT_EQ(run(SCloadhard, "Nobody", &r), -5);
  // The error code is both returned and left on the stack as an integer word.
  EXPECT_EQ(r, ITOO(-5));
  EXPECT_EQ(run(SCloadhard, "Hard", &r), 0);
  EXPECT_EQ(r, ITOO(0));
  EXPECT_NE(channelEnv(), NIL);
  EXPECT_EQ(run(SCtest_exist, "_seven", &r), 0);
  EXPECT_EQ(r, ITOO(1));
  EXPECT_EQ(run(SCtest_exist, "_eight", &r), 0);
  EXPECT_EQ(r, ITOO(0));
}

TEST_F(LoadNativesTest, TheTickCountIsAnIntegerThatDoesNotGoBackWithinARun) {
  ASSERT_EQ(SCtickcount(&m), 0);
  int32_t first = MMpull(&m);
  // A clear low bit marks the word as an integer and not a reference.
  EXPECT_EQ(first & 1, 0);
  int32_t t1 = OTOI(first);
  int32_t t2 = ZELMtickcount();
  EXPECT_GE(t1, 0);
  EXPECT_LE(t1, 1073741822);
  // Both readings lie in the same 2^30 window except across a wrap, which is far apart.
  EXPECT_TRUE(t2 >= t1 || t1 - t2 > 1000000);
}

}  // namespace
