// Partition and cache natives on real folders: cache mode and its refusals, clearing the cache,
// narrowing, adding and removing registrations, and moving a partition to the head.
#include "sys_partition_natives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/native_test_support.h"
#include "partitions.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class PartitionNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    SPdesallocpackdir();
  }
  void TearDown() override {
    SPdesallocpackdir();
    NativeTest::TearDown();
  }
  std::string dir(const std::string& name) const { return folder.at(name); }
  // cache, then the user disks A, B and C, each writable.
  void fourPartitions() {
    for (const char* name : {"cache", "A", "B", "C"}) {
      SPregistPart(dir(name).c_str(), "0", *name == 'c' ? 0 : 1);
    }
    SPinitpack();
  }
  // The registered directory texts from the head along the list.
  std::vector<std::string> order(Packdir* from = Firstpack) const {
    std::vector<std::string> out;
    for (Packdir* p = from; p && out.size() < 40; p = p->next) out.push_back(fs::path(p->name).filename());
    return out;
  }
  int32_t nameAndInt(NativeFunction f, const char* name, int32_t n) {
    if (name) {
      pushStr(name);
    } else {
      pushNil();
    }
    pushInt(n);
    return call(f, 2);
  }
  int32_t none(NativeFunction f) { return call(f, 0); }

  TempFolder folder;
};

using Order = std::vector<std::string>;

TEST_F(PartitionNatives, ActivatingAPartitionMovesItToTheHead) {
  fourPartitions();
  EXPECT_EQ(order(), (Order{"A", "B", "C"}));
  EXPECT_EQ(nameAndInt(SCsetActivePartition, dir("C").c_str(), 1), ITOO(0));
  EXPECT_EQ(order(), (Order{"C", "A", "B"}));
  EXPECT_EQ(order(Cachepack), (Order{"cache", "C", "A", "B"})) << "the cache leads into the new head";

  EXPECT_EQ(nameAndInt(SCsetActivePartition, dir("C").c_str(), 1), NIL) << "the head is not searched";
  EXPECT_EQ(nameAndInt(SCsetActivePartition, dir("B").c_str(), 2), NIL) << "the kind must match";
  EXPECT_EQ(nameAndInt(SCsetActivePartition, dir("cache").c_str(), 0), NIL);
  EXPECT_EQ(nameAndInt(SCsetActivePartition, (dir("B") + "/").c_str(), 1), NIL) << "the text must match exactly";
  EXPECT_EQ(nameAndInt(SCsetActivePartition, nullptr, 1), NIL);
  EXPECT_EQ(order(), (Order{"C", "A", "B"}));

  EXPECT_EQ(nameAndInt(SCaddPartition, dir("D").c_str(), 2), ITOO(0));
  EXPECT_EQ(order(), (Order{"A", "B", "C", "D"})) << "a rebuild undoes the reordering";
  EXPECT_EQ(Firstpack->next->next->next->capacity, -1) << "added partitions are read-only";
  EXPECT_EQ(nameAndInt(SCaddPartition, dir("E").c_str(), 0), NIL);
  EXPECT_EQ(ipart, 5);
  EXPECT_EQ(none(SCremoveLastPartition), ITOO(0));
  EXPECT_EQ(order(), (Order{"A", "B", "C"}));
}

TEST_F(PartitionNatives, CacheModeRefusesChangesToTheList) {
  fourPartitions();
  EXPECT_EQ(none(SCisCacheActivated), ITOO(0));
  {
    LogCapture log(ERROR_LOG_MASK);
    EXPECT_EQ(none(SCcacheActivate), ITOO(0));
    EXPECT_TRUE(log.contains("Cache Activation\n"));
  }
  EXPECT_EQ(none(SCisCacheActivated), ITOO(1));
  EXPECT_EQ(Firstpack, Cachepack);
  EXPECT_EQ(nameAndInt(SCaddPartition, dir("D").c_str(), 1), NIL);
  EXPECT_EQ(ipart, 4);
  EXPECT_EQ(none(SCremoveLastPartition), NIL);
  EXPECT_EQ(nameAndInt(SCsetActivePartition, dir("B").c_str(), 1), NIL);
  pushStr("sub");
  EXPECT_EQ(str(call(SCrefine, 1)), "sub");
  EXPECT_EQ(std::string(Cachepack->path), dir("cache") + "/") << "no refinement in cache mode";
  EXPECT_EQ(str(nameAndInt(SCrefine_nth, "sub", 0)), "sub");
  EXPECT_EQ(std::string(Cachepack->path), dir("cache") + "/sub/") << "but by position it works";
}

TEST_F(PartitionNatives, RefiningNarrowsOnePartition) {
  fourPartitions();
  pushStr("games");
  EXPECT_EQ(str(call(SCrefine, 1)), "games");
  EXPECT_EQ(std::string(Firstpack->path), dir("A") + "/games/");
  pushStr("a*b");
  EXPECT_EQ(str(call(SCrefine, 1)), "a*b");
  EXPECT_EQ(std::string(Firstpack->path), dir("A") + "/games/") << "a special character changes nothing";
  EXPECT_EQ(str(nameAndInt(SCrefine_nth, "deep", 2)), "deep");
  EXPECT_EQ(std::string(Firstpack->next->next->path), dir("C") + "/deep/");
  EXPECT_EQ(str(nameAndInt(SCrefine_nth, "far", 3)), "far");
  EXPECT_EQ(str(nameAndInt(SCrefine_nth, "neg", -1)), "neg");
  EXPECT_EQ(std::string(Firstpack->next->path), dir("B") + "/");
  EXPECT_EQ(std::string(Firstpack->next->next->path), dir("C") + "/deep/");
  pushStr("/tmp");
  EXPECT_EQ(str(call(SCmovecache, 1)), "/tmp");
}

TEST_F(PartitionNatives, ClearingRemovesTheCacheTree) {
  EXPECT_EQ(none(SCcacheClear), NIL) << "no cache partition yet";
  fourPartitions();
  folder.write("cache/x/y.txt", "1");
  {
    LogCapture log(0);
    EXPECT_EQ(none(SCcacheClear), ITOO(1));
    EXPECT_TRUE(log.contains("> _cacheClear() - Start\n"));
    EXPECT_TRUE(log.contains("< _cacheClear() - End\n"));
  }
  EXPECT_FALSE(fs::exists(dir("cache")));
  EXPECT_EQ(none(SCcacheClear), ITOO(1)) << "a missing cache directory counts as cleared";
  EXPECT_EQ(SCsendCapacity(&m), 0);
}

TEST_F(PartitionNatives, AFailedDeletionIsLogged) {
  // The kernel refuses to unlink its process files, whoever asks.
  LogCapture log(0);
  EXPECT_EQ(VRK_DeleteFiles("/proc/self/comm"), 0);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].rfind("  Can't remove directory /proc/self/comm : ", 0), 0u);
}

}  // namespace
