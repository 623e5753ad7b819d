// Tests of the sound mixers and of the empty program registry.
#include "sys_registry_natives.h"

#include <functional>

#include "partitions.h"

#include "log.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"

namespace {

struct Buffer {
  int32_t volume;  // NIL stays NIL
  std::string bytes;
};

class RegistryNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
  }
  // Pushes the list of [volume, buffer] elements, then the master volume, and runs the mixer.
  int32_t mix(int (*mixer)(Mmachine*), const std::vector<Buffer>& buffers, int32_t master) {
    MMpush(&m, NIL);
    for (size_t k = buffers.size(); k-- > 0;) {
      MMpush(&m, buffers[k].volume == NIL ? NIL : ITOO(buffers[k].volume));
      pushString(buffers[k].bytes);
      pushTuple(2);
      int32_t element = MMget(&m, 0);
      MMset(&m, 0, MMget(&m, 1));
      MMset(&m, 1, element);
      pushTuple(2);
    }
    MMpush(&m, ITOO(master));
    EXPECT_EQ(mixer(&m), 0);
    return MMpull(&m);
  }
  std::string bytesOf(int32_t result) {
    std::string s;
    EXPECT_TRUE(SCreadString(&m, SCtupleField(&m, result, 0), s));
    return s;
  }
  int32_t clippedOf(int32_t result) { return OTOI(SCtupleField(&m, result, 1)); }
};

TEST_F(RegistryNativesTest, Mix8) {
  const std::string ramp("\x00\x40\x80\xC0\xFF", 5);
  int32_t same = mix(SCmix8, {{256, ramp}}, 256);
  EXPECT_EQ(bytesOf(same), ramp);
  EXPECT_EQ(clippedOf(same), 0);

  const std::string loud(4, '\xFF');
  int32_t clipped = mix(SCmix8, {{256, loud}, {256, loud}}, 256);
  EXPECT_EQ(bytesOf(clipped), loud);
  EXPECT_EQ(clippedOf(clipped), 4);

  int32_t silent = mix(SCmix8, {{256, ramp}}, 0);
  EXPECT_EQ(bytesOf(silent), std::string(5, '\x80'));
  EXPECT_EQ(clippedOf(silent), 0);

  // A shorter second buffer takes no part; half volume halves the distance to silence.
  int32_t shorter = mix(SCmix8, {{128, std::string(2, '\xC0')}, {256, std::string(1, '\xFF')}}, 256);
  EXPECT_EQ(bytesOf(shorter), std::string(2, '\xA0'));
  // A negative or NIL volume counts as 0.
  int32_t muted = mix(SCmix8, {{-5, loud}, {NIL, loud}}, 256);
  EXPECT_EQ(bytesOf(muted), std::string(4, '\x80'));

  EXPECT_EQ(mix(SCmix8, {}, 256), NIL);
  EXPECT_EQ(mix(SCmix8, {{256, ""}}, 256), NIL);
}

TEST_F(RegistryNativesTest, Mix16) {
  // Samples 1000 and -32768, little-endian.
  const std::string two("\xE8\x03\x00\x80", 4);
  int32_t same = mix(SCmix16, {{256, two}}, 256);
  EXPECT_EQ(bytesOf(same), two);
  EXPECT_EQ(clippedOf(same), 0);
  int32_t doubled = mix(SCmix16, {{256, two}, {256, two}}, 256);
  EXPECT_EQ(bytesOf(doubled), std::string("\xD0\x07\x00\x80", 4));
  EXPECT_EQ(clippedOf(doubled), 1);
  // Five bytes make two samples: that first buffer is left out, the 4-byte one is mixed.
  int32_t odd = mix(SCmix16, {{256, std::string(5, '\x11')}, {256, two}}, 256);
  EXPECT_EQ(bytesOf(odd), two);
  EXPECT_EQ(mix(SCmix16, {{256, std::string(1, '\x01')}}, 256), NIL);
}

// Partitions as the test wants them: none, or only the cache.
class PartitionsAs {
 public:
  explicit PartitionsAs(Packdir* only) : first_(Firstpack), cache_(Cachepack) { Firstpack = Cachepack = only; }
  ~PartitionsAs() {
    Firstpack = first_;
    Cachepack = cache_;
  }

 private:
  Packdir* first_;
  Packdir* cache_;
};

TEST_F(RegistryNativesTest, CacheModeRefusesRegistryChanges) {
  Packdir cache{};
  PartitionsAs cacheOnly(&cache);
  pushString("name");
  pushString("/bin/true");
  ASSERT_EQ(SCaddExe(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  pushString("");
  ASSERT_EQ(SCgetExe(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
}

TEST_F(RegistryNativesTest, TheRegistryIsEmpty) {
  PartitionsAs none(nullptr);
  MMpush(&m, NIL);
  ASSERT_EQ(SCgetExe(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  pushString(std::string(200, 'g'));
  ASSERT_EQ(SCgetExe(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_EQ(SCexeSearch(nullptr, "editor"), nullptr);

  LogCapture log;
  int32_t group = PTOO(pushString("tools"));
  MMpush(&m, NIL);
  MMpush(&m, NIL);
  ASSERT_EQ(SCstartExe(&m), 0);
  EXPECT_EQ(MMpull(&m), group);
  MMpush(&m, NIL);
  pushString("editor");
  MMpush(&m, NIL);
  ASSERT_EQ(SCstartExe(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);

  pushString("name");
  pushString("/bin/true");
  ASSERT_EQ(SCaddExe(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(0));
  EXPECT_TRUE(log.contains("Not implemented"));
  pushString("name");
  MMpush(&m, NIL);
  ASSERT_EQ(SCdelExe(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  ASSERT_EQ(SCrefreshExe(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(0));
}

}  // namespace
