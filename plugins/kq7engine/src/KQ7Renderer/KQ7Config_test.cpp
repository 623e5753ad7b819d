// The engine's configuration keys over a table of files: what each start reads, selects and
// writes back, and the writes that must leave a file alone.
#include "KQ7Config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps carriage returns and the final newline, so comparisons are byte for byte. A
// file that can't be opened reads as "".
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before the next call reads it.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The quad-buffer switch last handed to the selector. ConfigState has no field for it, so the
// selector leaves it here, and a test must reset it before each start it checks.
bool quadBufferAsked = false;

// A machine where only the OpenGL render system is installed: every request gets OpenGL.
void selectOpenGL(KQ7::ConfigState& s, int, bool quadBuffer) {
  // The request is ignored, which is how a file asking for Vulkan ends up with an OpenGL line once
  // it is rewritten.
  s.renderSystem = 2;
  s.hasOgreRenderSystem = true;
  quadBufferAsked = quadBuffer;
}

// Gives each test a fresh folder with empty "user" and "exec" subfolders, so no file carries over
// from one test to the next.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/kq7config.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    fs::create_directories(dir / "user");
    fs::create_directories(dir / "exec");
  }
  void TearDown() override {
    // A test that stops while the folder is read-only would otherwise leave entries that
    // remove_all can't delete.
    fs::permissions(dir / "exec", fs::perms::owner_all);
    fs::remove_all(dir);
  }
  // Asked anew at each start, because the answer depends on which files exist at that moment.
  std::string choose() const { return KQ7::ChooseConfigFile((dir / "user").string(), (dir / "exec").string()); }

  fs::path dir;
};

const KQ7::RenderSystemSelector selectAny = selectOpenGL;

struct Case {
  const char* what;
  const char* before;
  const char* after;  // the file after the start; null: unchanged
  // The exact text expected, stray characters included. The value is cut after the 7 characters of
  // "3DFSAA ", so "  3DFSAA 4" with its two leading spaces yields "A 4".
  const char* fsaa;
  bool vsync;
  bool quadBuffer;
};

// What a start writes for OpenGL with otherwise default values. There is no VSYNC line in it, so a
// file without that key still counts as complete.
const char* const BLOCK = "KQ7Renderer OpenGL\n3DFSAA 0\nQuadBuffer no\nFocalLength 1\nEyeSeparation 0.06\n";

// In the first case the renderer line moves from the middle to the block at the end, while "port
// 1" and "log yes" keep their order.
const Case CASES[] = {
    {"a lone OpenGL line gets the block", "port 1\nKQ7Renderer OpenGL\nlog yes\n",
     "port 1\nlog yes\nKQ7Renderer OpenGL\n3DFSAA 0\nQuadBuffer no\nFocalLength 1\nEyeSeparation 0.06\n", "0", false,
     false},
    {"a full block is not rewritten", BLOCK, nullptr, "0", false, false},
    {"Vulkan is written as the render system selected", "KQ7Renderer Vulkan\n", BLOCK, "0", false, false},
    {"VSYNC Yes switches vertical sync on without rewrite",
     "KQ7Renderer OpenGL\n3DFSAA 0\nVSYNC Yes\nQuadBuffer no\nFocalLength 1\nEyeSeparation 0.06\n", nullptr, "0",
     true, false},
    {"VSYNC off leaves it off", "KQ7Renderer OpenGL\n3DFSAA 0\nVSYNC off\nQuadBuffer no\nFocalLength 1\nEyeSeparation 0.06\n",
     nullptr, "0", false, false},
    {"a commented Metal line is no renderer but is dropped", "# KQ7Renderer Metal\n", BLOCK, "0", false, false},
    {"a key off the line's start is read at its fixed position",
     "KQ7Renderer OpenGL\n  3DFSAA 4\nQuadBuffer no\nFocalLength 1\nEyeSeparation 0.06\n", nullptr, "A 4", false,
     false},
    {"a carriage return stays in the value",
     "KQ7Renderer OpenGL\n3DFSAA 4\r\nQuadBuffer no\nFocalLength 1\nEyeSeparation 0.06\n", nullptr, "4\r", false,
     false},
    {"QuadBuffer maybe is off and kept", "KQ7Renderer OpenGL\n3DFSAA 2\nQuadBuffer maybe\nFocalLength 1\nEyeSeparation 0.06\n",
     nullptr, "2", false, false},
    {"QuadBuffer on is asked of the render system",
     "KQ7Renderer OpenGL\n3DFSAA 2\nQuadBuffer on\nFocalLength 2.5\nEyeSeparation 0.1\n", nullptr, "2", false, true},
    {"numbers that do not parse are 0 and present",
     "KQ7Renderer OpenGL\n3DFSAA 2\nQuadBuffer no\nFocalLength x\nEyeSeparation 0.06\n", nullptr, "2", false, false},
};

TEST_F(ConfigTest, EachStartReadsSelectsAndRewritesAsTheFileAsks) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "exec" / "vbq.ini";
    writeFile(file, c.before);
    // A new state has render system -1, without which the selector would not run and
    // quadBufferAsked would stay false.
    KQ7::ConfigState state;
    quadBufferAsked = false;
    KQ7::ParseConfig(choose(), state, selectAny);
    EXPECT_EQ(readFile(file), c.after ? c.after : c.before);
    EXPECT_EQ(state.renderSystem, 2);
    EXPECT_EQ(state.defaultFSAA, c.fsaa);
    EXPECT_EQ(state.vsync, c.vsync);
    EXPECT_EQ(quadBufferAsked, c.quadBuffer);
    // The next start finds every key it needs: the file stays as it is.
    const std::string first = readFile(file);
    // Starting again from an unselected state shows that the rewritten file is stable, not that
    // the first state was remembered.
    KQ7::ConfigState again;
    KQ7::ParseConfig(choose(), again, selectAny);
    EXPECT_EQ(readFile(file), first);
  }
}

TEST_F(ConfigTest, TheNumbersReachTheState) {
  writeFile(dir / "exec" / "vbq.ini", "KQ7Renderer OpenGL\n3DFSAA 2\nQuadBuffer on\nFocalLength 2.5\nEyeSeparation x\n");
  KQ7::ConfigState state;
  KQ7::ParseConfig(choose(), state, selectAny);
  EXPECT_FLOAT_EQ(state.focalLength, 2.5f);
  // A value that doesn't parse gives 0 and not the default 0.06, which is kept for a key that is
  // absent.
  EXPECT_FLOAT_EQ(state.eyeSeparation, 0.0f);
}

TEST_F(ConfigTest, TheUserFileIsPreferredEvenWithoutKeys) {
  // The executable's file is complete, so only the preference for the user's file can explain the
  // block being added there.
  writeFile(dir / "exec" / "vbq.ini", BLOCK);
  writeFile(dir / "user" / "vbquser.ini", "log yes\n");
  EXPECT_EQ(choose(), (dir / "user" / "vbquser.ini").string());
  KQ7::ConfigState state;
  KQ7::ParseConfig(choose(), state, selectAny);
  EXPECT_EQ(readFile(dir / "user" / "vbquser.ini"), std::string("log yes\n") + BLOCK);
  EXPECT_EQ(readFile(dir / "exec" / "vbq.ini"), BLOCK);
}

TEST_F(ConfigTest, AnAbsentFileIsNeverCreatedAndGivesTheDefaults) {
  KQ7::ConfigState state;
  // Set against its default to show that an absent file leaves vsync untouched, whereas
  // defaultFSAA does change, from "2" to "0".
  state.vsync = true;
  KQ7::ParseConfig(choose(), state, selectAny);
  EXPECT_FALSE(fs::exists(dir / "exec" / "vbq.ini"));
  EXPECT_EQ(state.defaultFSAA, "0");
  EXPECT_EQ(state.renderSystem, 2);
  EXPECT_TRUE(state.vsync);
  EXPECT_FLOAT_EQ(state.focalLength, 1.0f);
}

TEST_F(ConfigTest, AReadOnlyFolderLeavesTheFileWholeAndNoTemporaryBehind) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path file = dir / "exec" / "vbq.ini";
  writeFile(file, "KQ7Renderer OpenGL\n");
  // The file stays readable but nothing can be created in the folder, so the start finds keys
  // missing and its rewrite fails.
  fs::permissions(dir / "exec", fs::perms::owner_read | fs::perms::owner_exec);
  KQ7::ConfigState state;
  KQ7::ParseConfig(choose(), state, selectAny);
  EXPECT_EQ(readFile(file), "KQ7Renderer OpenGL\n");
  fs::permissions(dir / "exec", fs::perms::owner_all);
  // Just vbq.ini may remain; a leftover temporary file would make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "exec"), fs::directory_iterator()), 1);
}

TEST_F(ConfigTest, TheWriterNamesOnlyRenderSystemsWithAWord) {
  const fs::path file = dir / "exec" / "vbq.ini";
  writeFile(file, "QuadBuffer yes\n");
  KQ7::ConfigState state;
  // 3 has no word, so no KQ7Renderer line is written. The QuadBuffer line already there stays in
  // place ahead of the new keys and is not written a second time.
  state.renderSystem = 3;
  state.hasOgreRenderSystem = true;
  state.defaultFSAA = "8";
  ASSERT_TRUE(KQ7::WriteConfig(file.string(), state));
  EXPECT_EQ(readFile(file), "QuadBuffer yes\n3DFSAA 8\nFocalLength 1\nEyeSeparation 0.06\n");
  EXPECT_EQ(KQ7::RenderSystemWord(0), "DirectX9");
  EXPECT_EQ(KQ7::RenderSystemWord(6), "Tiny");
  EXPECT_EQ(KQ7::RenderSystemWord(-1), "");
}

}  // namespace
