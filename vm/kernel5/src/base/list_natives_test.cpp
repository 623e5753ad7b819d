// Tests of the list, array and tuple natives.
#include "base/native_test_support.h"
#include "base/zelm_natives.h"
#include "record_sizes.h"
#include "vm/interpreter_records.h"

namespace {

using ListNatives = NativeTest;

TEST_F(ListNatives, ListextrRule) {
  struct {
    int32_t first, last;
    std::vector<int32_t> result;
  } cases[] = {{1, 3, {1, 2, 3}}, {0, -1, {0, 1, 2, 3}}, {-2, -1, {2, 3}}, {3, 10, {3, 4}}, {7, 9, {}}, {0, 0, {0}}};
  for (const auto& c : cases) {
    pushIntList({0, 1, 2, 3, 4});
    pushInt(c.first);
    pushInt(c.last);
    EXPECT_EQ(ints(call(ZELMlistextr, 3)), c.result) << c.first << " " << c.last;
  }
  LogCapture log(ERROR_LOG_MASK);
  pushIntList({0, 1, 2, 3, 4});
  pushInt(3);
  pushInt(1);
  EXPECT_EQ(call(ZELMlistextr, 3), NIL);
  pushNil();
  pushInt(0);
  pushInt(1);
  EXPECT_EQ(call(ZELMlistextr, 3), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"ZELMlistextr error : bad indices, first index > second index\n",
                                                       "ZELMlistextr error : list is nil\n"}));
}

TEST_F(ListNatives, HeadsTailsAndIndexes) {
  pushIntList({5, 6, 7});
  int32_t list = slot();
  pushWord(at(list));
  EXPECT_EQ(OTOI(call(MBhd, 1)), 5);
  pushWord(at(list));
  EXPECT_EQ(ints(call(MBtl, 1)), (std::vector<int32_t>{6, 7}));
  pushWord(at(list));
  EXPECT_EQ(OTOI(call(MBsizelist, 1)), 3);
  pushNil();
  EXPECT_EQ(OTOI(call(MBsizelist, 1)), 0);
  pushNil();
  EXPECT_EQ(call(MBhd, 1), NIL);
  struct {
    NativeFunction f;
    int32_t n;
  } nils[] = {{MBnth_list, 3}, {MBnth_list, -1}, {MBendlist, 3}, {MBendlist, -1}};
  for (const auto& c : nils) {
    pushWord(at(list));
    pushInt(c.n);
    EXPECT_EQ(call(c.f, 2), NIL) << c.n;
  }
  pushWord(at(list));
  pushInt(1);
  EXPECT_EQ(OTOI(call(MBnth_list, 2)), 6);
  pushWord(at(list));
  pushInt(1);
  EXPECT_EQ(call(MBendlist, 2), field(at(list), 1));  // the shared tail
  pushWord(at(list));
  pushInt(0);
  EXPECT_EQ(call(MBendlist, 2), at(list));
}

TEST_F(ListNatives, ConcatenationAndArrays) {
  pushIntList({1, 2});
  pushIntList({3});
  EXPECT_EQ(ints(call(MBlcat, 2)), (std::vector<int32_t>{1, 2, 3}));
  pushIntList({1});
  int32_t one = slot();
  pushWord(at(one));
  pushNil();
  int32_t copy = call(MBlcat, 2);
  EXPECT_EQ(ints(copy), (std::vector<int32_t>{1}));
  EXPECT_NE(copy, at(one));
  pushIntList({1, 2, 3});
  call(MBlisttotab, 1);
  int32_t tab = slot();
  EXPECT_EQ(MMsize(&m, OTOP(at(tab))), 3);
  EXPECT_EQ(field(at(tab), 0), ITOO(1));
  pushWord(at(tab));
  EXPECT_EQ(ints(call(MBtabtolistR, 1)), (std::vector<int32_t>{3, 2, 1}));
  pushWord(at(tab));
  EXPECT_EQ(ints(call(MBtabtolist, 1)), (std::vector<int32_t>{1, 2, 3}));
  pushIntList({1, 2, 3});
  EXPECT_EQ(field(call(MBlisttotabR, 1), 0), ITOO(3));
  pushNil();
  call(MBlisttotab, 1);
  int32_t empty = slot();
  EXPECT_EQ(MMsize(&m, OTOP(at(empty))), 0);
  pushWord(at(empty));
  EXPECT_EQ(call(MBtabtolist, 1), NIL);
}

TEST_F(ListNatives, TupleAccess) {
  pushInt(1);
  pushInt(2);
  pushInt(3);
  pushTuple(3);
  int32_t t = slot();
  pushWord(at(t));
  pushInt(2);
  pushNil();
  EXPECT_EQ(OTOI(call(ZELMtupleGet, 3)), 3);
  pushWord(at(t));
  pushInt(0);
  pushInt(9);
  EXPECT_EQ(call(ZELMtupleSet, 3), at(t));
  EXPECT_EQ(field(at(t), 0), ITOO(9));
  pushWord(at(t));
  EXPECT_EQ(OTOI(call(ZELMtupleSize, 1)), 3);

  LogCapture log(ERROR_LOG_MASK);
  pushWord(at(t));
  pushInt(3);
  pushNil();
  EXPECT_EQ(call(ZELMtupleGet, 3), NIL);
  pushStr("not a tuple");
  pushInt(0);
  pushNil();
  EXPECT_EQ(call(ZELMtupleGet, 3), NIL);
  pushInt(4);
  pushInt(0);
  pushInt(1);
  EXPECT_EQ(call(ZELMtupleSet, 3), NIL);
  pushNil();
  pushInt(0);
  pushInt(1);
  EXPECT_EQ(call(ZELMtupleSet, 3), NIL);
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"ZELMtupleGet error : index out of range\n", "ZELMtupleGet error : incorrect tuple\n",
                                      "ZELMtupleSet error : incorrect tuple\n", "ZELMtupleSet error : bad(s) argument(s)\n"}));
}

// A function record is no tuple to these natives, though its block has a tuple's kind and a
// 5-field tuple's size: its words would run as another code or set of globals. A tuple of the same
// size stays one.
TEST_F(ListNatives, FunctionRecordsAreNoTuples) {
  ASSERT_EQ(MMpushNativeFunction(&m, ZELMtupleSize, 1), 0);
  int32_t f = slot();
  for (int32_t i = 0; i < SIZEPROG; i++) pushInt(i);
  pushTuple(SIZEPROG);
  int32_t t = slot();
  const std::vector<int32_t> words(MMstart(&m, OTOP(at(f))), MMstart(&m, OTOP(at(f))) + SIZEPROG);
  LogCapture log(ERROR_LOG_MASK);
  pushWord(at(f));
  pushInt(FUN_CODE);
  pushStr("abcd");
  EXPECT_EQ(call(ZELMtupleSet, 3), NIL);
  pushWord(at(f));
  pushInt(FUN_CODE);
  pushNil();
  EXPECT_EQ(call(ZELMtupleGet, 3), NIL);
  pushWord(at(f));
  EXPECT_EQ(call(ZELMtupleSize, 1), NIL);
  EXPECT_EQ(std::vector<int32_t>(MMstart(&m, OTOP(at(f))), MMstart(&m, OTOP(at(f))) + SIZEPROG), words);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"ZELMtupleSet error : incorrect tuple\n",
                                                       "ZELMtupleGet error : incorrect tuple\n"}));
  pushWord(at(t));
  pushInt(FUN_CODE);
  pushInt(9);
  EXPECT_EQ(call(ZELMtupleSet, 3), at(t));
  EXPECT_EQ(field(at(t), FUN_CODE), ITOO(9));
  pushWord(at(t));
  EXPECT_EQ(OTOI(call(ZELMtupleSize, 1)), SIZEPROG);
}

TEST_F(ListNatives, TupleNewSizes) {
  pushInt(256);
  pushInt(7);
  pushNil();
  int32_t t = call(ZELMtupleNew, 3);
  EXPECT_EQ(MMsize(&m, OTOP(t)), 256);
  EXPECT_EQ(field(t, 255), ITOO(7));
  pushInt(0);
  pushInt(7);
  pushNil();
  EXPECT_EQ(MMsize(&m, OTOP(call(ZELMtupleNew, 3))), 0);
  LogCapture log(ERROR_LOG_MASK);
  for (int32_t size : {257, -1}) {
    pushInt(size);
    pushInt(7);
    pushNil();
    EXPECT_EQ(call(ZELMtupleNew, 3), NIL);
  }
  pushNil();
  pushInt(7);
  pushNil();
  EXPECT_EQ(call(ZELMtupleNew, 3), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"ZELMtupleNew error : size is bad\n", "ZELMtupleNew error : size is bad\n",
                                                       "ZELMtupleNew error : size is nil\n"}));
}

TEST_F(ListNatives, EnvironmentEntries) {
  pushStrList({"entry"});
  int32_t entries = slot();
  pushStr("package");
  pushWord(at(entries));
  pushInt(0);
  pushTuple(3);  // package record {name, variables, 0}
  pushNil();
  pushTuple(2);  // environment cell {package, next}
  EXPECT_EQ(strs(call(FUNlist, 1)), (std::vector<std::string>{"entry"}));
  pushNil();
  EXPECT_EQ(call(FUNlist, 1), NIL);
}

}  // namespace
