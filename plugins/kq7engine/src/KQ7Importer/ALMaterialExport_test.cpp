// The texture files of a conversion on OGRE alone (no render system): file textures copied or
// downsized by the level bits, embedded ones written as their bytes or encoded from raw texels,
// each file then read by ImageMagick, and the standard-error lines of what could not be done.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ALMaterial.h"
#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "callback_table.h"
#include "plugin_kernel.h"

namespace {

namespace fs = std::filesystem;
using KQ7::ALTextureData;

std::string run(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "WxH FORMAT" as ImageMagick reads a file.
std::string identify(const fs::path& file) { return run("identify -format '%wx%h %m' '" + file.string() + "'"); }

// A red image of the given size in the format of the file's extension (`format` forces one).
void makeImage(const fs::path& file, const std::string& size, const std::string& format = "") {
  run("convert -size " + size + " xc:red '" + (format.empty() ? "" : format + ":") + file.string() + "'");
}

// An embedded texture: a file's bytes as Assimp keeps a compressed one, or raw texels.
aiTexture* storedTexture(const std::string& bytes, const char* name) {
  auto* texture = new aiTexture();
  texture->mWidth = static_cast<unsigned int>(bytes.size());
  texture->mHeight = 0;
  texture->pcData = new aiTexel[(bytes.size() + sizeof(aiTexel) - 1) / sizeof(aiTexel)];
  std::memcpy(texture->pcData, bytes.data(), bytes.size());
  texture->mFilename = name;
  return texture;
}

aiTexture* rawTexture(unsigned int width, unsigned int height, const char* hint) {
  auto* texture = new aiTexture();
  texture->mWidth = width;
  texture->mHeight = height;
  texture->pcData = new aiTexel[width * height];
  for (unsigned int i = 0; i < width * height; i++) texture->pcData[i] = aiTexel{0, 0, 255, 255};
  std::strncpy(texture->achFormatHint, hint, HINTMAXTEXTURELEN - 1);
  return texture;
}

// OGRE without a render system, the engine's log table, a folder of the test's own with an output
// tree, and the textures of one hand-built model.
class TextureExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&table_);
    saved_ = ww;
    ww = &table_;
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog("export", true, false, true);
    root_ = std::make_unique<Ogre::Root>("", "", "");
    // The engine's image codecs, as its root loads them.
    root_->loadPlugin(OGRE_PLUGIN_DIR "/Codec_STBI");
    char pattern[] = "/tmp/kq7texturesXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "out/textures");
    scene_->mRootNode = new aiNode("root");
    ALStringCleaner::resetUID();
  }
  void TearDown() override {
    root_.reset();
    logs_.reset();
    ww = saved_;
    fs::remove_all(dir_);
  }
  void embed(std::vector<aiTexture*> textures) {
    scene_->mNumTextures = static_cast<unsigned int>(textures.size());
    scene_->mTextures = new aiTexture*[textures.size()];
    std::copy(textures.begin(), textures.end(), scene_->mTextures);
  }
  // The records exported in order by one material of a conversion under `flags`; what the
  // standard error stream received in `errors`.
  std::vector<ALTextureData> exportAll(unsigned int flags, std::vector<ALTextureData> records, std::string* errors = nullptr) {
    KQ7::ALSceneLoader loader((dir_ / "model.obj").string(), "General", flags, 1.0f);
    KQ7::ALScene scene(&loader, nullptr, "General", scene_.get(), nullptr, "doc", false);
    aiMaterial material;
    KQ7::ALMaterial worker(&scene, &material, false);
    ::testing::internal::CaptureStderr();
    for (ALTextureData& record : records) worker.manageTexturePath(&record, dir_ / "out");
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (errors) *errors = said;
    return records;
  }
  static ALTextureData file(const fs::path& path) {
    ALTextureData record;
    record.mPath = path.generic_string();
    return record;
  }
  static ALTextureData embedded(const std::string& name, const std::string& ref) {
    ALTextureData record;
    record.mPath = name;
    record.mEmbeddedRef = ref;
    record.mEmbedded = true;
    return record;
  }
  std::string exported(const std::string& name) const { return (dir_ / "out/textures" / name).generic_string(); }
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "out/textures")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  CBmachine table_{};
  CBmachine* saved_ = nullptr;
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Ogre::Root> root_;
  std::unique_ptr<aiScene> scene_ = std::make_unique<aiScene>();
  fs::path dir_;
};

TEST_F(TextureExportTest, FileTexturesAreCopiedOrMadeTheTargetSquare) {
  struct Row {
    const char* source;
    const char* size;
    const char* format;  // of the source's bytes, when its extension gives none
    unsigned int flags;
    const char* destination;
    const char* result;
  };
  const Row rows[] = {
      {"Wood Texture.PNG", "8x8", "", 0, "Wood_Texture.PNG", "8x8 PNG"},
      {"C:\\maps\\a.png", "8x8", "", 0, "Cmapsa.png", "8x8 PNG"},
      {"x.jpg", "1024x512", "", 0x140, "x.jpg", "512x512 JPEG"},
      {"small.png", "300x200", "", 0x140, "small.png", "300x200 PNG"},
      {"y.jpeg", "4096x4096", "", 0x140, "y.png", "512x512 PNG"},
      {"z.JPG", "4096x4096", "", 0x140, "z.png", "512x512 PNG"},
      {"square.png", "1024x1024", "", 0x40, "square.png", "1024x1024 PNG"},
      {"wide.png", "1025x16", "", 0x40, "wide.png", "1024x1024 PNG"},
      {"levels.png", "600x600", "", 0x80, "levels.png", "600x600 PNG"},
      {"veryhigh.tga", "5000x8", "", 0x840, "veryhigh.tga", "4096x4096 TGA"},
      {"noextension", "1500x1500", "png", 0x40, "noextension", "1500x1500 PNG"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    fs::remove_all(dir_ / "out/textures");
    fs::create_directories(dir_ / "out/textures");
    const fs::path source = dir_ / row.source;
    makeImage(source, row.size, row.format);
    std::string errors;
    const std::vector<ALTextureData> records = exportAll(row.flags, {file(source)}, &errors);
    EXPECT_EQ(records[0].mPath, exported(row.destination)) << errors;
    EXPECT_FALSE(records[0].mEmbedded);
    EXPECT_EQ(written(), std::vector<std::string>{row.destination});
    EXPECT_EQ(identify(records[0].mPath), row.result);
    if (std::string(row.size) == std::string(row.result, std::strlen(row.size))) {
      EXPECT_EQ(readBytes(records[0].mPath), readBytes(source)) << "copied unchanged";
    }
  }
}

TEST_F(TextureExportTest, ATextureThatCannotBeOptimisedIsCopiedWithTheLine) {
  std::ofstream(dir_ / "broken.png") << "not a picture";
  std::string errors;
  const std::vector<ALTextureData> records = exportAll(0x40, {file(dir_ / "broken.png")}, &errors);
  EXPECT_EQ(records[0].mPath, exported("broken.png"));
  EXPECT_EQ(readBytes(records[0].mPath), "not a picture");
  EXPECT_EQ(errors.rfind("Texture optimization failed! : ", 0), 0u) << errors;
}

TEST_F(TextureExportTest, EmbeddedTexturesAreWrittenOutOrEncoded) {
  makeImage(dir_ / "small.png", "8x8");
  makeImage(dir_ / "big.png", "2048x2048");
  makeImage(dir_ / "big.jpeg", "2048x1024");
  embed({storedTexture(readBytes(dir_ / "small.png"), "small"), storedTexture(readBytes(dir_ / "big.png"), "big.png"),
         storedTexture(readBytes(dir_ / "big.jpeg"), "big.jpeg"), rawTexture(4, 2, "rgba8888"),
         rawTexture(300, 10, "argb8888"), rawTexture(4, 2, "argb4444")});
  struct Row {
    ALTextureData record;
    unsigned int flags;
    const char* destination;  // empty: nothing written
    std::vector<std::string> files;
    const char* result;
  };
  const Row rows[] = {
      // Stored bytes without extension are taken for a JPEG's name, whatever they hold.
      {embedded("small", "*0"), 0, "small.jpg", {"small.jpg"}, "8x8 PNG"},
      {embedded("big.png", "*1"), 0x100, "big.png", {"big.png"}, "2048x2048 PNG"},
      {embedded("big.png", "*1"), 0x140, "big.png", {"big.png"}, "512x512 PNG"},
      // The first file stays beside a downsized one of another extension.
      {embedded("big.jpeg", "*2"), 0x140, "big.png", {"big.jpeg", "big.png"}, "512x512 PNG"},
      {embedded("texgen_3.png", "*3"), 0, "texgen_3.png", {"texgen_3.png"}, "4x2 PNG"},
      {embedded("texgen_4.png", "*4"), 0x80, "texgen_4.png", {"texgen_4.png"}, "300x10 PNG"},
      {embedded("texgen_4.png", "*4"), 0xC0, "texgen_4.png", {"texgen_4.png"}, "256x256 PNG"},
      {embedded("texgen_5.png", "*5"), 0, "", {}, ""},
      {embedded("gone.png", "*6"), 0, "", {}, ""},
      {embedded("gone.png", "other.png"), 0, "", {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record.mEmbeddedRef + " " + std::to_string(row.flags));
    fs::remove_all(dir_ / "out/textures");
    fs::create_directories(dir_ / "out/textures");
    std::string errors;
    const std::vector<ALTextureData> records = exportAll(row.flags, {row.record}, &errors);
    EXPECT_EQ(records[0].mPath, *row.destination ? exported(row.destination) : "") << errors;
    EXPECT_FALSE(records[0].mEmbedded);
    EXPECT_EQ(written(), row.files);
    if (*row.destination) {
      EXPECT_EQ(identify(records[0].mPath), row.result) << errors;
    }
  }
}

// Texels laid out as Assimp keeps them (blue, green, red, alpha in memory) keep their colour,
// whatever the channel order their hint names, at their size and downsized.
TEST_F(TextureExportTest, RawTexelsKeepTheirColour) {
  embed({rawTexture(4, 2, "rgba8888"), rawTexture(300, 10, "rgba8888"), rawTexture(300, 10, "argb8888")});
  const struct {
    const char* ref;
    unsigned int flags;
    const char* result;
  } rows[] = {{"*0", 0, "4x2 PNG"}, {"*1", 0xC0, "256x256 PNG"}, {"*2", 0, "300x10 PNG"}, {"*2", 0xC0, "256x256 PNG"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.ref) + " " + std::to_string(row.flags));
    fs::remove_all(dir_ / "out/textures");
    fs::create_directories(dir_ / "out/textures");
    const std::vector<ALTextureData> records = exportAll(row.flags, {embedded("texgen.png", row.ref)});
    EXPECT_EQ(identify(records[0].mPath), row.result);
    const std::string pixel = run("convert '" + records[0].mPath + "' -format '%[pixel:p{0,0}]' info:");
    EXPECT_TRUE(pixel == "red" || pixel.find("(255,0,0") != std::string::npos) << pixel;
  }
}

TEST_F(TextureExportTest, ASourceIsExportedOnceAndAnotherOfItsNameGetsAFreeOne) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  makeImage(dir_ / "a/wood.png", "8x8");
  makeImage(dir_ / "b/wood.png", "4x4");
  const std::vector<ALTextureData> records =
      exportAll(0, {file(dir_ / "a/wood.png"), file(dir_ / "b/wood.png"), file(dir_ / "a/wood.png")});
  EXPECT_EQ(records[0].mPath, exported("wood.png"));
  EXPECT_EQ(records[1].mPath, exported("wood_1.png"));
  EXPECT_EQ(records[2].mPath, exported("wood.png"));
  EXPECT_EQ(identify(exported("wood_1.png")), "4x4 PNG");
}

TEST_F(TextureExportTest, ASourceThatCannotBeReadLeavesTheUnitOutWithTheLines) {
  std::string errors;
  const std::vector<ALTextureData> records = exportAll(0, {file(dir_ / "missing.png")}, &errors);
  EXPECT_EQ(records[0].mPath, "");
  EXPECT_EQ(errors.rfind("File already exist : ", 0), 0u) << errors;
  EXPECT_TRUE(written().empty());
}

// A texture whose file became a directory of its name after the model was read: nothing is
// copied and the unit is left out, with the line.
TEST_F(TextureExportTest, ASourceThatBecameADirectoryIsNotCopied) {
  fs::create_directories(dir_ / "wood.png");
  std::string errors;
  const std::vector<ALTextureData> records = exportAll(0, {file(dir_ / "wood.png")}, &errors);
  EXPECT_EQ(records[0].mPath, "");
  EXPECT_EQ(errors.rfind("File already exist : cannot read " + (dir_ / "wood.png").generic_string(), 0), 0u) << errors;
  EXPECT_TRUE(written().empty());
}

}  // namespace
