// The engine root: one at a time, log forwarding and the file of OGRE's lines, the render system's
// answers, render-target formats, the shader hooks and shared shader parameters, and a start
// without a display.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "KQ7EngineLogFile.h"
#include "KQ7RootShaders.h"
#include "KQ7ZELM.h"
#include "bench_scene.h"
#include "engine_fixture.h"
#include "paths.h"
#include "testsupport/temp_folder.h"

namespace {

class RootTest : public EngineTest {};

// Records each forwarded line and whether every call so far came on the thread that built the
// listener. That thread is taken as the VM's, so an instance has to be constructed inside onVm.
struct Lines : KQ7::SLogListener {
  void messageLogged(const std::string& message) override {
    seen.push_back(message);
    // Once a call has come from another thread the flag stays false, so a single check at the end
    // covers all the lines received.
    onVmThread = onVmThread && std::this_thread::get_id() == vm;
  }
  std::vector<std::string> seen;
  std::thread::id vm = std::this_thread::get_id();
  bool onVmThread = true;
};

// Runs f and gives the bare description of the Ogre::Exception it throws, without the source and
// line that the full description adds, so tests can compare whole texts. Exceptions of other types
// pass through to the caller.
std::string exceptionText(const std::function<void()>& f) {
  try {
    f();
  } catch (const Ogre::Exception& e) {
    return e.getDescription();
  }
  return "no exception";
}

TEST_F(RootTest, ASecondRootFailsAndLeavesTheFirst) {
  onVm([&] {
    KQ7::SRoot* first = KQ7::SRoot::getSingletonPtr();
    // A constructor that throws leaves no object behind, so no destructor runs for the second
    // root. The pointer checks that follow show that the failed construction itself did not
    // replace or clear the singleton.
    EXPECT_NE(exceptionText([] { KQ7::SRoot second(""); }).find("There can be only one singleton"), std::string::npos);
    EXPECT_EQ(KQ7::SRoot::getSingletonPtr(), first);
    EXPECT_NE(first->GetOgreRootPointer(), nullptr);
  });
}

// OGRE's lines stay out of the machine's log, but for its diagnostics; forwarding hands every line
// OGRE's log lets through to the listeners.
TEST_F(RootTest, LogLinesAreForwardedAndOnlyErrorsEchoed) {
  onVm([&] {
    Lines lines;
    // Registering is only half of forwarding: nothing reaches the listener until
    // SetLogEnable(true) further down.
    root().AddLogListener(&lines);
    EXPECT_EQ(exceptionText([&] { root().AddLogListener(&lines); }),
              "Cannot add this listener, it already exists in the listener list!");
    Lines stranger;
    EXPECT_EQ(exceptionText([&] { root().RemoveLogListener(&stranger); }),
              "Cannot remove listener, this listener does not exists in the listener list!");
    Ogre::Log* log = Ogre::LogManager::getSingleton().getDefaultLog();
    log->logMessage("kq7 normal line", Ogre::LML_NORMAL);
    EXPECT_TRUE(lines.seen.empty());  // forwarding is off
    EXPECT_FALSE(logged("kq7 normal line"));
    // A critical line is echoed to the machine's log even with forwarding off. Both halves of the
    // text are looked for with their own line feed, as the message holds one in its middle.
    log->logMessage("kq7 critical line\nsecond line", Ogre::LML_CRITICAL);
    EXPECT_TRUE(logged("kq7 critical line\n"));
    EXPECT_TRUE(logged("second line\n"));
    root().SetLogEnable(true);
    log->logMessage("kq7 warning line", Ogre::LML_WARNING);
    EXPECT_TRUE(logged("kq7 warning line\n"));
    // Only the warning is there: the critical line written while forwarding was off is not
    // delivered later. The listener gets the text without the line feed that the machine's log
    // has.
    ASSERT_EQ(lines.seen.size(), 1u);
    EXPECT_EQ(lines.seen[0], "kq7 warning line");
    log->logMessage("kq7 trivial hidden", Ogre::LML_TRIVIAL);
    EXPECT_EQ(lines.seen.size(), 1u);
    // The same level that was dropped just before now passes OGRE's log and reaches the listener,
    // yet it is still not echoed to the machine's log.
    root().SetLogMask(Ogre::LML_TRIVIAL);
    log->logMessage("kq7 trivial shown", Ogre::LML_TRIVIAL);
    ASSERT_EQ(lines.seen.size(), 2u);
    EXPECT_EQ(lines.seen[1], "kq7 trivial shown");
    EXPECT_FALSE(logged("kq7 trivial shown"));
    // A line from another thread waits for the next frame on the VM thread.
    makeRenderWindow(32, 24);
    // Making the window may itself have logged lines, so the count is taken after it.
    const size_t before = lines.seen.size();
    // The join makes sure the line has been logged before the count is compared; an unchanged
    // count then means the line is waiting, not that the thread has yet to run.
    std::thread([log] { log->logMessage("kq7 from a worker", Ogre::LML_NORMAL); }).join();
    EXPECT_EQ(lines.seen.size(), before);
    root().Update();
    // The frame may log lines of its own, so the worker's line is searched for among the new ones
    // instead of being expected at a fixed place.
    EXPECT_NE(std::find(lines.seen.begin() + static_cast<long>(before), lines.seen.end(), "kq7 from a worker"),
              lines.seen.end());
    EXPECT_TRUE(lines.onVmThread);
    // The listener is a local of this lambda and has to be taken off before it goes out of scope,
    // or the root would keep a pointer to a dead object.
    root().RemoveLogListener(&lines);
  });
}

// A plain TEST, as the decision needs only the text and the level and no running engine.
TEST(EngineLogLines, DiagnosticsAreToldFromReportsOfWhatOgreDoes) {
  // Warning and critical lines count whatever they say, hence "anything at all" twice; at the
  // normal level the words decide. The false rows hold near misses: "GL_KHR_no_error" contains
  // "error" inside an extension name, and "[SShadowPSSM]" has a bracketed prefix as "[WARNING]"
  // does.
  const struct {
    const char* line;
    Ogre::LogMessageLevel level;
    bool diagnostic;
  } cases[] = {
      {"Creating resource group General", Ogre::LML_NORMAL, false},
      {"Texture 'SkyX_Moon.png': Loading 1 faces(PF_A8B8G8R8,256x256x1)", Ogre::LML_NORMAL, false},
      {"GL_EXTENSIONS = GL_ARB_robustness GL_KHR_no_error GL_NV_fog_distance", Ogre::LML_NORMAL, false},
      {"Parsing script Stereo.compositor", Ogre::LML_TRIVIAL, false},
      {"anything at all", Ogre::LML_CRITICAL, true},
      {"anything at all", Ogre::LML_WARNING, true},
      {"[SShadowPSSM] is supported!", Ogre::LML_NORMAL, false},
      {"[Hydrax] Water material created.", Ogre::LML_NORMAL, false},
      {"[WARNING] Texture unit index out of range: 16", Ogre::LML_NORMAL, true},
      {"Error in bool MaterialManager::createGpuProgram():", Ogre::LML_NORMAL, true},
      {"SSAO resources could not be created: no float targets", Ogre::LML_NORMAL, true},
      {"An exception has occurred: listener failed", Ogre::LML_NORMAL, true},
      {"OgreDetourTileCache: build failed", Ogre::LML_NORMAL, true},
  };
  for (const auto& c : cases) EXPECT_EQ(KQ7::IsDiagnosticLine(c.line, c.level), c.diagnostic) << c.line;
}

// The file of OGRE's lines is named after the machine's log file, beside it; a second opening
// writes on; without a log file of the machine there is none.
TEST_F(RootTest, TheEngineLogFileLiesBesideTheMachinesLog) {
  TempFolder dir;
  // The path is a global of the machine, so it is put back at the end. The checks in between are
  // EXPECTs, which do not return early, so a failed one still reaches that last line.
  const std::string saved = logfilespath2;
  const std::string machineLog = dir.path() + "/supvisor-2026-01-02_03-04-05.log";
  std::snprintf(logfilespath2, sizeof logfilespath2, "%s", machineLog.c_str());
  for (const char* line : {"first", "second"}) {
    // Each pass uses a new object, and the first is destroyed before the second opens the same
    // path. Finding both lines afterwards shows that opening appends and does not truncate.
    KQ7::SEngineLogFile file;
    file.Open();
    EXPECT_EQ(file.GetPath(), dir.path() + "/supvisor-2026-01-02_03-04-05.ogre.txt");
    file.Write(line);
  }
  std::ifstream written(dir.path() + "/supvisor-2026-01-02_03-04-05.ogre.txt");
  // Matches a stamp such as "Fri Jan  2 03:04:05 2026 : first", with the day padded by a space,
  // and captures the text after the colon, here "first".
  const std::regex stamped("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4} : (.*)");
  std::vector<std::string> lines;
  std::smatch match;
  for (std::string line; std::getline(written, line);) {
    // The whole line has to match, so lines without a stamp are passed over. The captured text is
    // copied at once, because match refers into line, which the next read overwrites.
    if (std::regex_match(line, match, stamped)) lines.push_back(match[1]);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  // A path that ends in a slash names a folder and no log file, so there is no name to derive the
  // engine's file from.
  std::snprintf(logfilespath2, sizeof logfilespath2, "%s/", dir.path().c_str());
  KQ7::SEngineLogFile none;
  none.Open();
  EXPECT_EQ(none.GetPath(), "");
  std::snprintf(logfilespath2, sizeof logfilespath2, "%s", saved.c_str());
}

TEST_F(RootTest, TheRenderSystemAnswers) {
  onVm([&] {
    EXPECT_EQ(root().GetRenderSystem(), KQ7::SRoot::RS_OPENGL);
    EXPECT_EQ(root().GetOgreRenderSystem()->getName(), "OpenGL 3+ Rendering Subsystem");
    EXPECT_EQ(root().GetOgreRenderSystem()->getConfigOptions().at("VSync").currentValue, "No");
    // The "none" value is refused with its own message even while a render system is running, so
    // that check comes before the one for a running system, which the Vulkan call below meets.
    EXPECT_EQ(exceptionText([&] { root().SetRenderSystem(KQ7::SRoot::RS_NONE, false); }),
              "Cannot set render system to \"none\", invalid render system.");
    EXPECT_EQ(exceptionText([&] { root().SetRenderSystem(KQ7::SRoot::RS_VULKAN, false); }),
              "Render system is still setted, cannot change render system while running.");
    EXPECT_EQ(exceptionText([&] { root().GetMultisamplingMode(KQ7::SRoot::RS_NONE); }),
              "Cannot get render system multisampling information for \"none\", invalid render system.");
    // The modes can be asked for a render system other than the running one. Values without a
    // list, as in the next two checks, give an empty answer and no exception.
    EXPECT_EQ(root().GetMultisamplingMode(KQ7::SRoot::RS_VULKAN), (std::vector<std::string>{"0", "4"}));
    EXPECT_TRUE(root().GetMultisamplingMode(static_cast<KQ7::SRoot::RenderSystem>(3)).empty());
    EXPECT_TRUE(root().GetMultisamplingMode(KQ7::SRoot::RS_DIRECTX9).empty());
    // "[Quality]" at 0 or 1 compares the whole text; at 3 only the first character.
    EXPECT_TRUE(root().checkFSAA("4"));
    EXPECT_FALSE(root().checkFSAA("[Quality]"));
    EXPECT_FALSE(root().checkFSAA("4[Quality]"));
    // Here the marker is at index 3, so only "4" is compared and found. In "4[Quality]" it is at
    // index 1, so the whole text is compared and matches no mode.
    EXPECT_TRUE(root().checkFSAA("4ab[Quality]"));
    EXPECT_FALSE(root().checkFSAA("8"));
  });
}

TEST_F(RootTest, RenderTargetFormatsComeFromTheirLists) {
  onVm([&] {
    Ogre::PixelFormat format = Ogre::PF_UNKNOWN;
    // The predicate replaces the question to the graphics card, so the results are the same on
    // every machine. With both 32-bit float formats refused, the float requests settle on the
    // 16-bit ones; the second argument asks for alpha and the third for float.
    root().SetRttFormatSupport([](Ogre::PixelFormat f) { return f != Ogre::PF_FLOAT32_RGBA && f != Ogre::PF_FLOAT32_RGB; });
    EXPECT_TRUE(root().GetRttPixelFormat(format, true, true));
    EXPECT_EQ(format, Ogre::PF_FLOAT16_RGBA);
    EXPECT_TRUE(root().GetRttPixelFormat(format, false, true));
    EXPECT_EQ(format, Ogre::PF_FLOAT16_RGB);
    EXPECT_TRUE(root().GetRttPixelFormat(format, false, false));
    EXPECT_EQ(format, Ogre::PF_R8G8B8);
    EXPECT_TRUE(root().GetRttPixelFormat(format, true, false));
    EXPECT_EQ(format, Ogre::PF_A8R8G8B8);
    root().SetRttFormatSupport([](Ogre::PixelFormat) { return false; });
    // A value that none of the requests above gave, so the check after the failed call shows that
    // the output is left untouched.
    format = Ogre::PF_L8;
    EXPECT_FALSE(root().GetRttPixelFormat(format, true, false));
    EXPECT_EQ(format, Ogre::PF_L8);
    root().SetRttFormatSupport(nullptr);
  });
}

TEST_F(RootTest, SharedShaderParameters) {
  onVm([&] {
    // Before the first window nothing exists to write into.
    root().SetSlicePlaneState(true);
    // The state is not remembered when there is nothing to write into, whereas the plane set next
    // is kept and can be read back.
    EXPECT_FALSE(root().GetSlicePlaneState());
    root().SetSlicePlane(Ogre::Vector4(0, 1, 0, 2));
    EXPECT_EQ(root().GetSlicePlane(), Ogre::Vector4(0, 1, 0, 2));
    root().SetProgramCameraParameter(0.5f, 1, 101, 3);
    makeRenderWindow(32, 24);
    // Reads four floats from the place where the named constant starts, so it suits only constants
    // of at least four floats.
    auto value = [](const Ogre::GpuSharedParametersPtr& set, const char* name) {
      const float* f = set->getFloatPointer(set->getConstantDefinition(name).physicalIndex);
      return Ogre::Vector4(f[0], f[1], f[2], f[3]);
    };
    const Ogre::GpuSharedParametersPtr& slice = root().GetSlicePlaneParameters();
    // The plane given before the window existed is not in the shared set: while slicing is off,
    // the shaders see zero.
    EXPECT_EQ(value(slice, "slicePlane"), Ogre::Vector4::ZERO);
    root().SetSlicePlane(Ogre::Vector4(1, 0, 0, 5));
    EXPECT_EQ(value(slice, "slicePlane"), Ogre::Vector4::ZERO);
    // Turning the state on writes the plane remembered from the call made while it was off;
    // turning it off writes zero again.
    root().SetSlicePlaneState(true);
    EXPECT_EQ(value(slice, "slicePlane"), Ogre::Vector4(1, 0, 0, 5));
    root().SetSlicePlaneState(false);
    EXPECT_EQ(value(slice, "slicePlane"), Ogre::Vector4::ZERO);
    const Ogre::GpuSharedParametersPtr& camera = root().GetCameraParameters();
    root().SetProgramCameraParameter(0.5f, 1, 101, 3);
    const Ogre::Vector4 projection = value(camera, "cameraProjection");
    // With 1 and 101 as the second and third arguments, x is 101 / (101 - 1) = 1.01 and y is -1 /
    // (101 - 1) = -0.01.
    EXPECT_FLOAT_EQ(projection.x, 1.01f);
    EXPECT_FLOAT_EQ(projection.y, -0.01f);
    // The first argument ends up last: (0.5, 1, 101, 3) is stored as (1, 101, 3, 0.5).
    EXPECT_EQ(value(camera, "cameraParams"), Ogre::Vector4(1, 101, 3, 0.5f));
    root().GetOgreRenderSystem()->setConfigOption("Reversed Z-Buffer", "Yes");
    // The option may not take effect on every driver, so the reversed values are checked only
    // where the render system reports the mode as enabled.
    if (root().GetOgreRenderSystem()->isReverseDepthBufferEnabled()) {
      // The projection is worked out when the parameters are set, so they are set again after the
      // switch. Reversed depth is one minus the normal depth: x becomes 1 - 1.01 = -0.01 and y
      // becomes 0.01.
      root().SetProgramCameraParameter(0.5f, 1, 101, 3);
      const Ogre::Vector4 reversed = value(camera, "cameraProjection");
      EXPECT_FLOAT_EQ(reversed.x, -0.01f);
      EXPECT_FLOAT_EQ(reversed.y, 0.01f);
    }
  });
}

TEST_F(RootTest, TheResolverGivesTechniquesForTheGeneratedScheme) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    BenchScene scene = buildBenchScene(*root().GetOgreRootPointer(), *window->GetOgreRenderWindowPointer());
    // The techniques are generated while a frame is drawn, so one has to be rendered before the
    // material is examined.
    root().Update();
    // The benchmark's fixed-function material has been given a generated technique, and lights.
    Ogre::MaterialPtr diffuse = Ogre::MaterialManager::getSingleton().getByName("Bench/Diffuse");
    ASSERT_TRUE(diffuse);
    bool generated = false;
    for (Ogre::Technique* t : diffuse->getTechniques()) generated = generated || t->getSchemeName() == "ShaderGeneratorDefaultScheme";
    EXPECT_TRUE(generated);
    EXPECT_TRUE(logged(">>>> Material Bench/Diffuse technique scheme name : ShaderGeneratorDefaultScheme > ShaderGeneratorDefaultScheme"))
        << log->text();
    int reddest = 0;
    // Takes the highest red value over every second pixel of the middle row, so the check does not
    // depend on where exactly the lit object falls.
    for (int x = 0; x < 64; x += 2) reddest = std::max(reddest, static_cast<int>(pixelAt(window, x, 24)[0]));
    EXPECT_GT(reddest, 80);  // lit: the ambient alone gives 15
    // Programmed passes are used as they are: BaseWhite takes the scheme itself.
    Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().getByName("BaseWhite", Ogre::RGN_INTERNAL);
    KQ7::ShaderGeneratorTechniqueResolverListener resolver;
    // Calls the resolver directly, as OGRE does when a material has no technique for the active
    // scheme.
    Ogre::Technique* t = resolver.handleSchemeNotFound(0, "KQ7Test/Scheme", white.get(), 0, nullptr);
    ASSERT_NE(t, nullptr);
    // The answer is the material's own technique, renamed to the requested scheme, and not a copy.
    // The rename stays on BaseWhite and is what the check after RebuildAllShaders relies on.
    EXPECT_EQ(t, white->getTechnique(0));
    EXPECT_EQ(t->getSchemeName(), "KQ7Test/Scheme");
    // No technique: no answer.
    Ogre::MaterialPtr empty = Ogre::MaterialManager::getSingleton().create("KQ7Test/Empty", Ogre::RGN_DEFAULT);
    // A newly created material starts with a default technique, which has to go for this case.
    empty->removeAllTechniques();
    EXPECT_EQ(resolver.handleSchemeNotFound(0, "ShaderGeneratorDefaultScheme", empty.get(), 0, nullptr), nullptr);
    // RebuildAllShaders leaves the engine's internal techniques alone.
    root().RebuildAllShaders();
    EXPECT_EQ(white->getTechnique(0)->getSchemeName(), "KQ7Test/Scheme");
    destroyBenchScene(*root().GetOgreRootPointer(), *window->GetOgreRenderWindowPointer(), scene);
  });
}

// Starts the engine with DISPLAY unset. The order matters: automatic booting is switched off
// before the base SetUp, the variable is removed after it, and only then is the engine booted by
// hand.
class NoDisplayTest : public EngineTest {
 protected:
  void SetUp() override {
    // Copied into a string, because the pointer from getenv need not stay valid once the variable
    // is removed.
    display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    bootInSetUp = false;
    EngineTest::SetUp();
    unsetenv("DISPLAY");
    bootEngine();
  }
  void TearDown() override {
    EngineTest::TearDown();
    // Restored only after the base has shut down, so that later tests in the same process find the
    // display again.
    setenv("DISPLAY", display.c_str(), 1);
  }
  std::string display;
};

TEST_F(NoDisplayTest, TheRootStaysNullAndEveryHookDoesNothing) {
  onVm([&] {
    EXPECT_EQ(KQ7::zelmRoot, nullptr);
    EXPECT_EQ(KQ7::SRoot::getSingletonPtr(), nullptr);
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
    EXPECT_TRUE(logged("An exception has occurred: Couldn`t open X display"));
    EXPECT_TRUE(logged("[ERROR] >  Zelm window initialization fail!\n"));
    // The reason is the exception's description with the missing variable added in brackets;
    // EngineStartFailure returns the same text without the line's prefix.
    EXPECT_TRUE(logged("KQ7Engine did not start, its packages are not registered: Couldn`t open X display (no "
                       "display: DISPLAY is not set)\n"));
    EXPECT_EQ(KQ7::EngineStartFailure(), "Couldn`t open X display (no display: DISPLAY is not set)");
    EXPECT_FALSE(logged(" > Plugin KQ7Engine successfully loaded"));
    // The type name is unknown to the machine, which bears out that the packages were not
    // registered.
    EXPECT_EQ(ww->OBJtypebyname("KQ7_BUFFER"), -1);
    // These hooks share one signature and so fit in one list; the two calls after the loop take
    // further arguments. With no root, each has to return its plain answer without touching the
    // engine.
    for (auto hook : {ZelmKq7engineMainLoopPlugin, ZelmKq7engineInitWindowPlugin, ZelmKq7enginePauseWindowPlugin,
                      ZelmKq7engineResumeWindowPlugin, ZelmKq7engineTermWindowPlugin}) {
      EXPECT_EQ(hook(m), 0);
    }
    EXPECT_EQ(ZelmKq7engineHandleWindowConfigurationPlugin(m, 1), 0);
    EXPECT_EQ(KQ7::getBufferPreRenderEvent(m, 1, 0), 1);
  });
}

}  // namespace
