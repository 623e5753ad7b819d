// What plugins take back from script values: tuples of enough fields and never a function record,
// objects only as the kind they were pushed as, and closed objects told from words that never were.
#include "plugin_kernel.h"

#include <cstring>

#include "callback_table.h"
#include "testsupport/machine_fixture.h"
#include "vm/interpreter_records.h"

namespace {

struct Sound {};
struct Picture {};

int nothing(Mmachine*) { return 0; }

class PluginKernel : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SCinitCBm(&wcb);
    zelm::keepKernel(&m, &wcb);
  }
  int32_t tuple(int32_t fields) {
    const int32_t block = MMmallocCLR(&m, fields, TYPETAB);
    EXPECT_GE(block, 0);
    return PTOO(block);
  }
};

TEST_F(PluginKernel, ATupleIsABlockOfEnoughValuesAndNeverAFunctionRecord) {
  ASSERT_EQ(MMpushNativeFunction(&m, nothing, 1), 0);
  const int32_t function = MMget(&m, 0);
  EXPECT_EQ(wcb.MMtype(&m, OTOP(function)), 2);
  EXPECT_EQ(MMtype(&m, OTOP(function)), TYPETAB);
  EXPECT_LT(zelm::tupleBlock(&m, function, 1), 0);
  const int32_t pair = tuple(2);
  EXPECT_EQ(zelm::tupleBlock(&m, pair, 2), OTOP(pair));
  EXPECT_LT(zelm::tupleBlock(&m, pair, 3), 0);
  EXPECT_LT(zelm::tupleBlock(&m, NIL, 0), 0);
  EXPECT_LT(zelm::tupleBlock(&m, ITOO(4), 0), 0);
  pushString("abcdefgh");
  EXPECT_LT(zelm::tupleBlock(&m, MMget(&m, 0), 1), 0);
}

TEST_F(PluginKernel, AnObjectIsTakenBackOnlyAsItsKindUntilItIsCleared) {
  Sound sound;
  Picture picture;
  ASSERT_EQ(zelm::pushPointer(&m, &sound), 0);
  const int32_t soundValue = MMget(&m, 0);
  ASSERT_EQ(zelm::pushPointer(&m, &picture), 0);
  const int32_t pictureValue = MMget(&m, 0);
  EXPECT_EQ(zelm::objectOf<Sound>(&m, soundValue), &sound);
  EXPECT_EQ(zelm::objectOf<Picture>(&m, soundValue), nullptr);
  EXPECT_EQ(zelm::objectOf<const Picture>(&m, pictureValue), &picture);
  // A block whose words spell a picture's address is no sound, nor is a tuple holding it.
  const int32_t spelled = MMmallocPointer(&m, &picture);
  ASSERT_GE(spelled, 0);
  EXPECT_EQ(zelm::objectOf<Sound>(&m, PTOO(spelled)), nullptr);
  const int32_t holder = tuple(MM_POINTER_WORDS);
  const Picture* address = &picture;
  std::memcpy(MMstart(&m, OTOP(holder)), &address, sizeof address);
  EXPECT_EQ(zelm::objectOf<Picture>(&m, holder), nullptr);
  EXPECT_FALSE(zelm::closedObject(&m, soundValue));
  zelm::clearPointer(&m, soundValue);
  EXPECT_EQ(zelm::objectOf<Sound>(&m, soundValue), nullptr);
  EXPECT_TRUE(zelm::closedObject(&m, soundValue));
  EXPECT_FALSE(zelm::closedObject(&m, NIL));
  EXPECT_FALSE(zelm::closedObject(&m, tuple(2)));
}

}  // namespace
