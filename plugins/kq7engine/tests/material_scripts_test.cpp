// Material script files: a script parsed into a scene (a missing texture blanked), rewritten and a
// material's own script written, then read back by OGRE's own compiler in a process of its own;
// the engine's schemes and techniques stay out of the files and come back on the live materials;
// output goes into the first writable partition, paths leaving the partitions are refused with their
// reason, and a failed write leaves no file and the materials restored.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KQ7LightingManager.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "partitions.h"
#include "rights.h"

namespace {

namespace fs = std::filesystem;

// SetUp registers the script's folder under this group and material() looks names up in it, so
// both must use the same string.
const char* const GROUP = "ScriptedMaterials";

// Each material covers one case: Red names a texture that is not on disk, Schemes has a second
// technique with a scheme of its own, and Third sets a single colour, so its diffuse must come
// back as the default 1 1 1 1.
const char* const SCRIPT =
    "material Scripted/Red\n{\n  technique\n  {\n    pass\n    {\n      ambient 1 0 0 1\n      diffuse 0.5 0 0 1\n"
    "      texture_unit diffuse\n      {\n        texture absent_texture.png\n      }\n    }\n  }\n}\n"
    "material Scripted/Schemes\n{\n  technique\n  {\n    pass\n    {\n      diffuse 0 1 0 1\n    }\n  }\n"
    "  technique low\n  {\n    scheme LowDetail\n    pass\n    {\n      diffuse 0 0.5 0 1\n    }\n  }\n}\n"
    "material Scripted/Third\n{\n  technique\n  {\n    pass\n    {\n      ambient 0 0 1 1\n    }\n  }\n}\n";

// What OGRE's compiler makes of the three materials, as the reader prints them.
const char* const READ_BACK =
    "material Scripted/Red\n"
    " technique '' scheme Default\n"
    "  pass ambient 1 0 0 1 diffuse 0.5 0 0 1\n"
    "   unit 'diffuse' texture ''\n"
    "material Scripted/Schemes\n"
    " technique '' scheme Default\n"
    "  pass ambient 1 1 1 1 diffuse 0 1 0 1\n"
    " technique 'low' scheme LowDetail\n"
    "  pass ambient 1 1 1 1 diffuse 0 0.5 0 1\n"
    "material Scripted/Third\n"
    " technique '' scheme Default\n"
    "  pass ambient 0 0 1 1 diffuse 1 1 1 1\n";

// Gives each test two writable partitions and a scene with the three materials parsed. The
// partition list and the rights are engine globals, so SetUp saves them and TearDown puts them
// back.
class MaterialScriptsTest : public EngineTest {
 protected:
  // Partitions A (the first, where scripts are written) and B (where the script is read from).
  void SetUp() override {
    EngineTest::SetUp();
    folder = ::testing::TempDir() + "material_script_partitions";
    // Files left by an interrupted run would upset the checks that list everything below A.
    fs::remove_all(folder);
    fs::create_directories(folder + "/cache");
    fs::create_directories(folder + "/A");
    fs::create_directories(folder + "/B/mat");
    std::ofstream(folder + "/B/mat/three.material") << SCRIPT;
    onVm([&] {
      makeRenderWindow(32, 32);
      // The strings are copied into std::string before SPdesallocpackdir drops the list they are
      // read from.
      for (int i = 0; i < ipart; i++) saved.push_back({namepart[i], parampart[i], typepart[i]});
      SPdesallocpackdir();
      // The cache comes first and stands outside the list of partitions.
      SPregistPart((folder + "/cache/").c_str(), "0", 0);
      // A must be registered before B: the tests expect output in the first writable partition
      // while the script itself lies in B, so a write that went back to the source folder would
      // show.
      SPregistPart(a().c_str(), "0", 2);
      SPregistPart(b().c_str(), "0", 2);
      SPinitpack();
      savedRights = ZelmRights;
      // Writing needs this right. The old value is kept because one test clears the bit again.
      ZelmRights |= W_RIGHT;
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      groups.addResourceLocation(b() + "mat", "FileSystem", GROUP);
      groups.initialiseResourceGroup(GROUP);
      scene = root().CreateScene("s");
      scene->ParseResourceScript(GROUP, "three.material", KQ7::SResource::RESOURCE_MATERIAL);
    });
  }
  void TearDown() override {
    // The engine globals are restored while the fixture's engine is still up, and the folder goes
    // last, once nothing uses it.
    onVm([&] {
      ZelmRights = savedRights;
      SPdesallocpackdir();
      for (const auto& entry : saved) SPregistPart(std::get<0>(entry).c_str(), std::get<1>(entry).c_str(), std::get<2>(entry));
      SPinitpack();
    });
    EngineTest::TearDown();
    fs::remove_all(folder);
  }
  std::string a() const { return folder + "/A/"; }
  std::string b() const { return folder + "/B/"; }
  KQ7::SMaterial* material(const std::string& name) const { return scene->GetMaterial(GROUP, name, false); }
  // A file that cannot be opened gives an empty string, in which every "not found" check would
  // pass; callers therefore assert that the file exists first.
  static std::string read(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  // What OGRE's compiler, in a process of its own, reads from the files.
  static std::string readBack(const std::vector<std::string>& files) {
    std::string command = KQ7_MATERIAL_READER;
    // The quotes keep a path with spaces together as one shell argument.
    for (const std::string& file : files) command += " '" + file + "'";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot run the reader";
    // A line longer than 511 characters arrives in several pieces, which the loop joins again.
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) output += chunk.data();
    // A non-zero exit adds a marker to the output, so an exact comparison fails even if the text
    // before it was right, and the failure message still shows that text.
    return pclose(pipe) == 0 ? output : output + "reader failed";
  }
  // Every file below A, by path.
  std::vector<std::string> written() const {
    std::vector<std::string> files;
    // The iterator also yields folders, and it lists a link to a folder without entering it. An
    // empty result thus means that not even a folder was created.
    for (const auto& entry : fs::recursive_directory_iterator(a())) files.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes two listings comparable.
    std::sort(files.begin(), files.end());
    return files;
  }
  // A technique without a scheme in the script carries KQ7_LEGACY while live but must read back as
  // Default from a file; LowDetail, set by the script, is the same in both. Called after a write,
  // this shows that the live names were put back.
  void expectLiveSchemes() {
    EXPECT_EQ(material("Scripted/Red")->getOgreMaterialPointer()->getTechnique(0)->getSchemeName(), "KQ7_LEGACY");
    EXPECT_EQ(material("Scripted/Schemes")->getOgreMaterialPointer()->getTechnique(0)->getSchemeName(), "KQ7_LEGACY");
    EXPECT_EQ(material("Scripted/Schemes")->getOgreMaterialPointer()->getTechnique(1)->getSchemeName(), "LowDetail");
  }
  size_t occurrences(const std::string& part) const {
    size_t count = 0;
    const std::string text = log->text();
    // The search resumes one character after each hit, so overlapping matches count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
  }

  std::string folder;
  KQ7::SScene* scene = nullptr;
  std::vector<std::tuple<std::string, std::string, int>> saved;
  uint32_t savedRights = 0;
};

TEST_F(MaterialScriptsTest, TheParsedScriptIsRewrittenAndReadBackByOgre) {
  onVm([&] {
    // A failing ASSERT returns from the lambda only; as the lambda is the whole test body, nothing
    // runs on a null material.
    ASSERT_NE(material("Scripted/Red"), nullptr);
    ASSERT_NE(material("Scripted/Schemes"), nullptr);
    ASSERT_NE(material("Scripted/Third"), nullptr);
    EXPECT_EQ(occurrences("[WARNING] Could not find the texture file : absent_texture.png"), 1u);
    EXPECT_EQ(KQ7::SMaterial::CountMaterialsInScript("three.material"), 3);
    EXPECT_EQ(KQ7::SMaterial::CountMaterialsInScript("nothing.material"), 0);
    expectLiveSchemes();
    // An internal technique is neither written nor kept.
    material("Scripted/Red")->getOgreMaterialPointer()->createTechnique()->setSchemeName("KQ7/Internal/Test");

    KQ7::SMaterial::UpdateMaterialScript("three.material");
    const std::string script = a() + "three.material";
    ASSERT_TRUE(fs::exists(script));
    const std::string text = read(script);
    EXPECT_EQ(text.find("KQ7/Internal"), std::string::npos) << text;
    EXPECT_EQ(text.find("KQ7_LEGACY"), std::string::npos) << text;
    // Red had the script's technique plus the one created above, so a count of 1 shows that the
    // internal one was removed from the live material as well.
    EXPECT_EQ(material("Scripted/Red")->GetNumTechniques(), 1);
    expectLiveSchemes();
    EXPECT_EQ(readBack({script}), READ_BACK);
  });
}

TEST_F(MaterialScriptsTest, ACascadedShadowReceiverStaysOutOfTheFileAndComesBackOnTheLiveMaterial) {
  onVm([&] {
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_CSM);
    ASSERT_EQ(scene->GetShadowManager()->GetShadowType(), KQ7::SShadowManager::SHADOW_CSM);
    // Counts the shadow passes in Third's first technique; each comparison adds 0 or 1.
    const auto receivers = [&] {
      int count = 0;
      for (Ogre::Pass* pass : material("Scripted/Third")->getOgreMaterialPointer()->getTechnique(0)->getPasses()) {
        count += pass->getName() == "CSM/PASS";
      }
      return count;
    };
    // Without this pass in place before the write, its absence from the file would prove nothing.
    ASSERT_EQ(receivers(), 1);
    material("Scripted/Third")->WriteMaterialFile(b() + "shadowed/third.material");
    const std::string script = a() + "shadowed/third.material";
    ASSERT_TRUE(fs::exists(script));
    EXPECT_EQ(read(script).find("CSM/PASS"), std::string::npos) << read(script);
    EXPECT_EQ(readBack({script}),
              "material Scripted/Third\n technique '' scheme Default\n  pass ambient 0 0 1 1 diffuse 1 1 1 1\n");
    // Exactly one: the pass is back and was not added twice.
    EXPECT_EQ(receivers(), 1);
    // Turning shadows off must still find and remove the pass that the write put back.
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_NONE);
    EXPECT_EQ(receivers(), 0);
  });
}

TEST_F(MaterialScriptsTest, AMaterialsOwnScriptGoesIntoTheFirstPartitionUnderItsPath) {
  onVm([&] {
    // The path names B, but only the part below the partition is kept: B/other/single.material
    // becomes A/other/single.material.
    const std::string requested = b() + "other/single.material";
    material("Scripted/Third")->WriteMaterialFile(requested);
    const std::string script = a() + "other/single.material";
    ASSERT_TRUE(fs::exists(script));
    EXPECT_FALSE(fs::exists(b() + "other"));
    EXPECT_EQ(KQ7::SMaterial::CountMaterialsInScript(requested), 1);
    // Writing Third to its own script moved its origin there, so the count for the first script
    // drops from 3 to 2.
    EXPECT_EQ(KQ7::SMaterial::CountMaterialsInScript("three.material"), 2);
    EXPECT_EQ(readBack({script}),
              "material Scripted/Third\n technique '' scheme Default\n  pass ambient 0 0 1 1 diffuse 1 1 1 1\n");
    // Written again by its origin, with the material of its group declared there first.
    material("Scripted/Red")->WriteMaterialFile(requested);
    // An empty path falls back on the material's origin, which the first write set to the
    // requested script.
    material("Scripted/Third")->WriteMaterialFile("");
    EXPECT_EQ(KQ7::SMaterial::CountMaterialsInScript(requested), 2);
    const std::string both = readBack({script});
    // Red comes first although Third was the first one written to this script: the order follows
    // the declarations in the group.
    EXPECT_LT(both.find("material Scripted/Red"), both.find("material Scripted/Third")) << both;
    const std::string text = read(script);
    EXPECT_EQ(text.find("KQ7/Internal"), std::string::npos) << text;
    EXPECT_EQ(text.find("KQ7_LEGACY"), std::string::npos) << text;
    expectLiveSchemes();
  });
}

TEST_F(MaterialScriptsTest, EmptyPathsWriteNothing) {
  onVm([&] {
    // This material comes from no script, so an empty path has no origin to fall back on, unlike
    // Third in the test above.
    KQ7::SMaterial* fresh = scene->CreateMaterial(GROUP, "Scripted/Fresh", false);
    EXPECT_EQ(errorText([&] { KQ7::SMaterial::UpdateMaterialScript(""); }), "no exception");
    EXPECT_EQ(errorText([&] { fresh->WriteMaterialFile(""); }), "no exception");
    EXPECT_TRUE(written().empty());
    // A script no material comes from has nothing to write.
    EXPECT_NE(errorText([&] { KQ7::SMaterial::UpdateMaterialScript("mat/none.material"); }), "no exception");
    EXPECT_FALSE(fs::exists(a() + "mat/none.material"));
  });
}

TEST_F(MaterialScriptsTest, PathsOutsideThePartitionsAreRefusedWithTheirReasonAndWriteNothing) {
  onVm([&] {
    fs::create_directories(folder + "/outside");
    // The link's own path lies inside A, so comparing path prefixes alone would let it through.
    fs::create_symlink(folder + "/outside", a() + "escape");
    // The link is already listed here, so the later check compares with this state instead of
    // expecting an empty folder.
    const std::vector<std::string> before = written();
    const struct {
      std::string path;
      std::string reason;
    } refused[] = {
        {"../x.material", "a \"..\" step"},
        {"mat/../../x.material", "a \"..\" step"},
        {a() + "mat/../../outside/x.material", "a \"..\" step"},
        {folder + "/outside/x.material", "outside the partitions"},
        {"/nowhere" + a() + "x.material", "outside the partitions"},
        {a() + "escape/x.material", "a link out of the partitions"},
    };
    for (const auto& c : refused) {
      // The whole message is compared, with the path exactly as it was requested.
      const std::string expected = "Cannot write material script " + c.path + ": " + c.reason;
      EXPECT_EQ(errorText([&] { material("Scripted/Red")->WriteMaterialFile(c.path); }), expected);
      EXPECT_EQ(errorText([&] { KQ7::SMaterial::UpdateMaterialScript(c.path); }), expected);
    }
    EXPECT_EQ(written(), before);
    // Checked apart because written() does not follow the link.
    EXPECT_TRUE(fs::is_empty(folder + "/outside"));
    expectLiveSchemes();
  });
}

// Scripts go where "_storepack" writes: past a read-only first partition to the first writable one;
// without one, or without the right to write, nothing is written and the reason says so.
TEST_F(MaterialScriptsTest, AReadOnlyFirstPartitionPassesTheScriptToTheFirstWritableOne) {
  onVm([&] {
    fs::create_directories(folder + "/R");
    // Replaces the whole partition list, with the cache again registered first. An empty second
    // value makes a partition read-only, "0" makes it writable.
    const auto partitions = [&](std::initializer_list<std::pair<std::string, const char*>> list) {
      SPdesallocpackdir();
      SPregistPart((folder + "/cache/").c_str(), "0", 0);
      for (const auto& entry : list) SPregistPart((folder + "/" + entry.first + "/").c_str(), entry.second, 2);
      SPinitpack();
    };
    partitions({{"R", ""}, {"A", "0"}, {"B", "0"}});
    material("Scripted/Third")->WriteMaterialFile(b() + "kept/third.material");
    EXPECT_TRUE(fs::exists(a() + "kept/third.material"));
    EXPECT_FALSE(fs::exists(folder + "/R/kept"));
    partitions({{"R", ""}, {"B", ""}});
    EXPECT_EQ(errorText([&] { material("Scripted/Third")->WriteMaterialFile(b() + "none/third.material"); }),
              "Cannot write material script " + b() + "none/third.material: no writable partition");
    partitions({{"A", "0"}, {"B", "0"}});
    // TearDown restores the bit from savedRights.
    ZelmRights &= ~W_RIGHT;
    // The relative path is reported below A, so the target was already resolved when the right was
    // found missing.
    EXPECT_EQ(errorText([&] { material("Scripted/Third")->WriteMaterialFile("denied/third.material"); }),
              "Cannot write material script " + a() + "denied/third.material: no right to write");
    EXPECT_FALSE(fs::exists(a() + "denied/third.material"));
    expectLiveSchemes();
  });
}

TEST_F(MaterialScriptsTest, AFailedWriteLeavesNoFileAndTheMaterialsRestored) {
  onVm([&] {
    // A file where the script's folder should be, and a folder where the script should be.
    std::ofstream(a() + "blocked") << "in the way";
    fs::create_directories(a() + "taken.material");
    // A successful write comes first, so the listing below also shows that a later failure leaves
    // an existing script in place.
    KQ7::SMaterial::UpdateMaterialScript("three.material");
    for (const std::string path : {"blocked/x.material", "taken.material"}) {
      const std::string error = errorText([&] { material("Scripted/Red")->WriteMaterialFile(path); });
      EXPECT_NE(error.find("Cannot write "), std::string::npos) << error;
      expectLiveSchemes();
      // Both obstacles and the earlier script remain, and no partial or temporary file has joined
      // them.
      EXPECT_EQ(written(), (std::vector<std::string>{a() + "blocked", a() + "taken.material", a() + "three.material"}));
    }
    EXPECT_EQ(read(a() + "blocked"), "in the way");
  });
}

}  // namespace
