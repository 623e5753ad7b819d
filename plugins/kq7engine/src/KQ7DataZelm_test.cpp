// Named data and user bindings of engine objects: fresh bindings, keys, erasure and clearing.
#include "KQ7DataZelm.h"

#include <gtest/gtest.h>

namespace {

TEST(DataTest, NamesAreKeptAndMayRepeat) {
  KQ7::SData a("node"), b("node"), unnamed;
  EXPECT_EQ(a.GetName(), "node");
  EXPECT_EQ(b.GetName(), a.GetName());
  EXPECT_EQ(unnamed.GetName(), "");
}

TEST(DataTest, FreshBindingsAnswerTheSharedEmptyValue) {
  KQ7::SUserObjectBindings bindings;
  // The addresses are compared because a missing key must answer the static msEmptyAny itself. A
  // lookup therefore adds no entry, which the last check confirms.
  EXPECT_EQ(&bindings.GetUserAny("anything"), &KQ7::SUserObjectBindings::msEmptyAny);
  EXPECT_TRUE(bindings.GetUserAny().IsEmpty());
  EXPECT_FALSE(bindings.HasKeyedValues());
}

TEST(DataTest, KeysHoldOneValueEachAndDifferByCase) {
  KQ7::SUserObjectBindings bindings;
  bindings.SetUserAny("Key", KQ7::SAny(1));
  // The second store under the same key replaces the int with a string. Reading "Key" as an int is
  // then null although the key is still present.
  bindings.SetUserAny("Key", KQ7::SAny(std::string("second")));
  bindings.SetUserAny("key", KQ7::SAny(3));
  ASSERT_NE(bindings.GetUserAny("Key").Get<std::string>(), nullptr);
  EXPECT_EQ(*bindings.GetUserAny("Key").Get<std::string>(), "second");
  EXPECT_EQ(bindings.GetUserAny("Key").Get<int>(), nullptr);
  EXPECT_EQ(*bindings.GetUserAny("key").Get<int>(), 3);
  bindings.EraseUserAny("Key");
  // Erasing a key twice, or one that was never stored, changes nothing, and the value under "key"
  // stays.
  bindings.EraseUserAny("Key");
  bindings.EraseUserAny("missing");
  EXPECT_EQ(&bindings.GetUserAny("Key"), &KQ7::SUserObjectBindings::msEmptyAny);
  EXPECT_EQ(*bindings.GetUserAny("key").Get<int>(), 3);
}

TEST(DataTest, ValuesAreCopiesThatOutliveTheirSource) {
  KQ7::SUserObjectBindings bindings;
  {
    KQ7::SAny value(std::string("copied"));
    bindings.SetUserAny(value);
    KQ7::SAny other = value;
    // Emptying the source after copying shows that both the binding and the copy hold their own
    // clone.
    value = KQ7::SAny();
    EXPECT_EQ(*other.Get<std::string>(), "copied");
  }
  EXPECT_EQ(*bindings.GetUserAny().Get<std::string>(), "copied");
}

TEST(DataTest, ClearLeavesFreshBindings) {
  KQ7::SUserObjectBindings bindings;
  // Clearing bindings that never stored a value must be harmless too, since their attributes do
  // not exist yet.
  bindings.Clear();
  bindings.SetUserAny(KQ7::SAny(1));
  bindings.SetUserAny("k", KQ7::SAny(2));
  bindings.Clear();
  EXPECT_FALSE(bindings.HasKeyedValues());
  EXPECT_TRUE(bindings.GetUserAny().IsEmpty());
  EXPECT_EQ(&bindings.GetUserAny("k"), &KQ7::SUserObjectBindings::msEmptyAny);
}

}  // namespace
