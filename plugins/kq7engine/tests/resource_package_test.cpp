// The resource package as scripts see it: the eight resource-kind constants, then the group and
// location natives, in their order.
#include <iterator>

#include "KQ7ResourceNatives.h"
#include "gtest/gtest.h"
#include "package_rows.h"

namespace {

using Row = PackageRow;

// For the functions below, the second column is the number of arguments in the signature, 2 for
// "fun [KQ7_SCENE S] I"; a constant has no arguments and carries this marker there instead.
constexpr intptr_t C = NATIVE_CONSTANT;

// The last column runs from 0 to 7 over the constants and is 0 in every function row.
const Row EXPECTED[] = {
    {"KQ7_RESOURCE_MESH", C, "I", 0},
    {"KQ7_RESOURCE_MATERIAL", C, "I", 1},
    {"KQ7_RESOURCE_TEXTURE", C, "I", 2},
    {"KQ7_RESOURCE_SKELETON", C, "I", 3},
    {"KQ7_RESOURCE_GPUPROGRAM", C, "I", 4},
    {"KQ7_RESOURCE_HIGHLEVELGPUPROGRAM", C, "I", 5},
    {"KQ7_RESOURCE_COMPOSITOR", C, "I", 6},
    {"KQ7_RESOURCE_PARTICLE_SYSTEM", C, "I", 7},
    {"KQ7GroupCreate", 2, "fun [KQ7_SCENE S] I", 0},
    {"KQ7GroupDelete", 2, "fun [KQ7_SCENE S] I", 0},
    {"KQ7GroupReload", 2, "fun [KQ7_SCENE S] I", 0},
    {"KQ7GroupList", 1, "fun [KQ7_SCENE] [S r1]", 0},
    {"KQ7AddResourceLocationURL", 2, "fun [S S] I", 0},
    {"KQ7AddResourceLocationZIP", 2, "fun [S P] I", 0},
    {"KQ7AddResourceLocationDirectory", 2, "fun [S S] I", 0},
};

TEST(ResourcePackageTableTest, TheKindConstantsThenTheGroupAndLocationNatives) {
  // std::size takes the length from the array, so a new row needs no change here.
  ExpectPackageRows(KQ7::natKQ7Res, KQ7::natKQ7ResCount, EXPECTED, std::size(EXPECTED));
}

}  // namespace
