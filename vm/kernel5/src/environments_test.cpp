// Environment chains, the system table and its hash, and lookups through both.
#include "environments.h"

#include <string>
#include <vector>

#include "record_sizes.h"
#include "string_values.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"

namespace {

struct Var {
  const char* name;
  int32_t kind;
  int32_t value;
};

}  // namespace

class Environments : public MachineTest {
 protected:
  // Pushes a package record holding `vars`, declared in the order given (so the last is newest).
  void pushPackage(const char* name, const std::vector<Var>& vars) {
    ASSERT_EQ(MMpush(&m, NIL), 0);
    int32_t slot = MMgetPP(&m);
    for (const Var& v : vars) {
      ASSERT_EQ(Maddvar(&m, slot, v.name, v.kind), 0);
      MMstore(&m, OTOP(MMgetbase(&m, slot, 0)), VAR_VALUE, ITOO(v.value));
    }
    ASSERT_EQ(Mpushstring(&m, name), 0);
    int32_t package = MMmalloc(&m, SIZEPAK, TYPETAB);
    ASSERT_GE(package, 0);
    MMstore(&m, package, PAK_NAME, MMget(&m, 0));
    MMstore(&m, package, PAK_VARS, MMget(&m, 1));
    MMstore(&m, package, PAK_FLAGS, 0);
    MMsetPP(&m, MMgetPP(&m) + 2);
    ASSERT_EQ(MMpush(&m, PTOO(package)), 0);
  }
  // Replaces the environment on top by a new cell holding the package `name` in front of it.
  void prependPackage(const char* name, const std::vector<Var>& vars) {
    pushPackage(name, vars);
    int32_t package = MMget(&m, 0);
    MMset(&m, 0, MMget(&m, 1));
    MMset(&m, 1, package);
    ASSERT_GE(pushTuple(2), 0);
  }
  int32_t value(int32_t var) const { return var < 0 ? NIL : OTOI(MMfetch(&m, var, VAR_VALUE)); }

  // Globals, then the system packages A (older) and B, made into the system table in globals 5 and 6.
  void bootSystemTable() {
    setUpGlobals();
    ASSERT_EQ(MMpush(&m, NIL), 0);
    prependPackage("sysA", {{"x", KIND_VARIABLE, 1}, {"add", 2, 2}, {"T", KIND_TYPE, 3}, {"ab", -1, 4}, {"cb", -1, 5}});
    prependPackage("sysB", {{"x", KIND_VARIABLE, 10}, {"y", KIND_VARIABLE, 11}, {"U", KIND_TYPE, 12}});
    ASSERT_EQ(createInitialEnvironment(&m), 0);
    MMsetglobal(&m, 5, top());
    MMsetglobal(&m, 6, top());
  }
};

TEST(SystemBucket, OnlyTheCharactersAfterTheFirstCount) {
  struct Case {
    const char* name;
    int32_t bucket;
  } cases[] = {{"ab", 98}, {"ba", 97}, {"a", 0}, {"z", 0}, {"", 0}, {nullptr, 0},
               {"abc", 197}, {"a\xFF", 295}, {"a\x80\x80", 40}, {"xzzzzzzzzzz", 220}};
  for (const Case& c : cases) EXPECT_EQ(MsysBucket(c.name), c.bucket) << (c.name ? c.name : "null");
}

TEST_F(Environments, NewerPackagesShadowOlderOnes) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  prependPackage("old", {{"f", 1, 1}, {"g", 1, 2}, {"T", KIND_TYPE, 3}});
  prependPackage("new", {{"f", 1, 10}, {"T", KIND_VARIABLE, 11}});
  int32_t env = top();
  EXPECT_EQ(value(Msearchinpak(&m, env, "f")), 10);
  EXPECT_EQ(value(Msearchinpak(&m, env, "g")), 2);
  EXPECT_EQ(Msearchinpak(&m, env, "h"), -1);
  EXPECT_EQ(Msearchinpak(&m, NIL, "f"), -1);
  EXPECT_EQ(value(Msearchtypinpak(&m, env, "T")), 3);
  EXPECT_EQ(Msearchtypinthispak(&m, env, "T"), -1);
  EXPECT_EQ(value(Msearchtypinthispak(&m, field(env, ENV_NEXT), "T")), 3);
  EXPECT_EQ(Msearchpak(&m, env, "old"), OTOP(field(field(env, ENV_NEXT), ENV_PACKAGE)));
  EXPECT_EQ(Msearchpak(&m, env, "new"), OTOP(field(env, ENV_PACKAGE)));
  EXPECT_EQ(Msearchpak(&m, env, "none"), -1);
}

TEST_F(Environments, SystemTableHoldsEveryPackageOldestFirst) {
  bootSystemTable();
  int32_t table = top();
  ASSERT_TRUE(ISREF(table));
  EXPECT_EQ(MMsize(&m, OTOP(table)), SYS_BUCKETS);
  EXPECT_EQ(MMgetPP(&m), m.globalsBase - 1);

  EXPECT_EQ(value(Msearchinpak(&m, table, "x")), 1);  // registered first wins
  EXPECT_EQ(value(Msearchinpak(&m, table, "y")), 11);
  EXPECT_EQ(value(Msearchinpak(&m, table, "cb")), 5);
  // "ab" and "cb" share bucket 98: the older declaration heads it.
  int32_t cell = field(table, 98);
  EXPECT_TRUE(Mnameis(&m, field(field(cell, BUCKET_VAR), VAR_NAME), "ab"));
  EXPECT_TRUE(Mnameis(&m, field(field(field(cell, BUCKET_NEXT), BUCKET_VAR), VAR_NAME), "cb"));

  EXPECT_EQ(Msearchinsyspak(&m, "y"), ITOO(11));
  EXPECT_EQ(Msearchinsyspak(&m, "nothing"), NIL);
  // Built-in operators never come from the system table, even when a package defines them.
  EXPECT_EQ(Msearchinpak(&m, table, "add"), -1);
  EXPECT_EQ(Msearchinsyspak(&m, "add"), NIL);
  EXPECT_EQ(value(Msearchtypinthispak(&m, table, "T")), 3);
  EXPECT_EQ(Msearchtypinthispak(&m, table, "x"), -1);
}

TEST_F(Environments, ChainsEndingAtTheSystemTable) {
  bootSystemTable();
  prependPackage("user", {{"y", KIND_VARIABLE, 20}, {"T", KIND_VARIABLE, 21}});
  int32_t env = top();
  EXPECT_EQ(value(Msearchinpak(&m, env, "y")), 20);
  EXPECT_EQ(value(Msearchinpak(&m, env, "x")), 1);
  EXPECT_EQ(Msearchinpak(&m, env, "add"), -1);
  EXPECT_EQ(value(Msearchtypinpak(&m, env, "T")), 3);
  EXPECT_EQ(value(Msearchtypinpak(&m, env, "U")), 12);
  EXPECT_EQ(Msearchtypinpak(&m, env, "y"), -1);
  EXPECT_EQ(Msearchtypinthispak(&m, env, "T"), -1);
  EXPECT_EQ(Msearchpak(&m, env, "user"), OTOP(field(env, ENV_PACKAGE)));
  EXPECT_EQ(Msearchpak(&m, env, "sysA"), -1);
}

TEST_F(Environments, ChainEndingInNilDoesNotReachSystemNames) {
  bootSystemTable();
  ASSERT_EQ(MMpush(&m, NIL), 0);
  prependPackage("alone", {{"z", KIND_VARIABLE, 30}});
  EXPECT_EQ(value(Msearchinpak(&m, top(), "z")), 30);
  EXPECT_EQ(Msearchinpak(&m, top(), "x"), -1);
  EXPECT_EQ(value(Msearchinpak(&m, MMgetglobal(&m, 6), "x")), 1);
}

TEST_F(Environments, EmptyChainsGiveNoTable) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(createInitialEnvironment(&m), 0);
  EXPECT_EQ(top(), NIL);
  prependPackage("empty", {});
  int32_t pp = MMgetPP(&m);
  ASSERT_EQ(createInitialEnvironment(&m), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(MMgetPP(&m), pp);
  EXPECT_EQ(Msearchinsyspak(&m, "x"), NIL);  // no globals yet
}
