// Render windows and the frame loop: names, anti-aliasing, frames and their guards, sizes that
// follow the SDL window, pictures written by extension, full screen and the window-configuration
// hook.
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "KQ7MainThread.h"
#include "bench_scene.h"
#include "KQ7ZELM.h"
#include "engine_fixture.h"
#include "value_builders.h"

namespace {

class WindowTest : public EngineTest {};

// A render-target listener that records whether the root reported rendering, and may throw.
struct Probe : Ogre::RenderTargetListener {
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    sawRendering = KQ7::SRoot::getSingleton().IsRendering();
    frames++;
    if (throwOnce) {
      throwOnce = false;
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "listener failed", "Probe");
    }
  }
  bool sawRendering = false;
  bool throwOnce = false;
  int frames = 0;
};

std::string identify(const std::string& file) {
  std::string out;
  FILE* p = popen(("identify -format '%m %wx%h' '" + file + "' 2>&1").c_str(), "r");
  char buffer[256];
  while (p && fgets(buffer, sizeof buffer, p)) out += buffer;
  if (p) pclose(p);
  return out;
}

TEST_F(WindowTest, NamesCountUpAndDefaultAntiAliasingComesFromTheConfiguration) {
  onVm([&] {
    KQ7::SWindow* first = makeRenderWindow(64, 48);
    KQ7::SWindow* second = makeRenderWindow(64, 48);
    EXPECT_EQ(first->GetName(), "ZELM_buffer_1");
    EXPECT_EQ(second->GetName(), "ZELM_buffer_2");
    EXPECT_EQ(root().GetDefaultFSAA(), "0");
    EXPECT_EQ(first->GetFSAA(), 0u);
    EXPECT_EQ(root().GetRenderWindow("ZELM_buffer_2"), second);
    const void* handle = second->GetWindowHandle();
    EXPECT_EQ(root().GetRenderWindow(handle), second);
    try {
      root().RemoveRenderWindow("nothing");
      ADD_FAILURE() << "removed a missing window";
    } catch (const Ogre::Exception& e) {
      EXPECT_EQ(e.getDescription(), "Can not remove Window named \"nothing\", element not found!");
    }
    root().DeleteRenderWindow(second);
    EXPECT_EQ(root().GetRenderWindow("ZELM_buffer_2"), nullptr);
  });
}

class ConfiguredWindowTest : public EngineTest {
 protected:
  void SetUp() override {
    bootInSetUp = false;
    EngineTest::SetUp();
    writeUserConfig("KQ7Renderer OpenGL\n3DFSAA 4\nQuadBuffer yes\nFocalLength 1\nEyeSeparation 0.06\n");
    bootEngine();
  }
};

TEST_F(ConfiguredWindowTest, TheKeysOfTheUserFileApply) {
  onVm([&] {
    EXPECT_TRUE(logged("Rendering Stereo mode : QuadBuffer\n"));
    EXPECT_TRUE(logged("Rendering Stereo mode : Not supported\n"));
    EXPECT_EQ(root().GetDefaultFSAA(), "4");
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    EXPECT_EQ(window->GetFSAA(), 4u);
  });
}

TEST_F(WindowTest, FramesNeedAWindowAndNoPause) {
  onVm([&] {
    EXPECT_FALSE(root().Update());
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    Probe probe;
    window->GetOgreRenderWindowPointer()->addListener(&probe);
    EXPECT_TRUE(root().Update());
    EXPECT_TRUE(probe.sawRendering);
    EXPECT_FALSE(root().IsRendering());
    EXPECT_FALSE(root().IsUpdating());
    root().Pause();
    const int frames = probe.frames;
    EXPECT_FALSE(root().Update());
    EXPECT_EQ(probe.frames, frames);
    root().Resume();
    EXPECT_TRUE(window->GetSizeDirty());
    EXPECT_TRUE(root().Update());
    EXPECT_FALSE(window->GetSizeDirty());
    // A listener's exception is logged, the frame answers false and the next one renders.
    probe.throwOnce = true;
    EXPECT_FALSE(root().Update());
    EXPECT_TRUE(logged("An exception has occurred: listener failed")) << log->text();
    EXPECT_TRUE(root().Update());
    window->GetOgreRenderWindowPointer()->removeListener(&probe);
  });
}

TEST_F(WindowTest, PauseResumeAndInternalResources) {
  onVm([&] {
    root().Pause();
    root().Resume();
    EXPECT_TRUE(root().IsPaused());  // no window: resume does nothing
    root().DestroyInternalRessources();
    EXPECT_FALSE(root().AreInternalRessourcesDestroyed());
    makeRenderWindow(64, 48);
    root().DestroyInternalRessources();
    EXPECT_TRUE(root().AreInternalRessourcesDestroyed());
    EXPECT_TRUE(logged(">>> DestroyInternalRessources\n"));
    root().DestroyInternalRessources();
    root().ReloadInternalRessources();
    EXPECT_FALSE(root().AreInternalRessourcesDestroyed());
    EXPECT_TRUE(root().IsPaused());
    root().Resume();
    EXPECT_FALSE(root().IsPaused());
  });
}

TEST_F(WindowTest, SizesFollowTheCallerAndTheSdlWindow) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(120, 90);
    root().Update();
    EXPECT_FALSE(window->GetSizeDirty());
    window->Size(window->GetLeft(), window->GetTop(), 120, 90, 1);
    EXPECT_FALSE(window->GetSizeDirty());
    // OGRE 1.12 keeps a window made inside another at its parent's size: another size only marks
    // the window for fitting again.
    window->Size(0, 0, 2, 3, 1);
    EXPECT_EQ(window->GetWidth(), 120);
    EXPECT_EQ(window->GetHeight(), 90);
    EXPECT_TRUE(window->GetSizeDirty());
    root().Update();
    SDL_Window* sdl = static_cast<SDL_Window*>(const_cast<void*>(window->GetWindowHandle()));
    KQ7::RunOnMain([sdl] {
      SDL_SetWindowSize(sdl, 200, 150);
      for (int i = 0; i < 20; i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
      }
      return 0;
    });
    root().Update();
    EXPECT_EQ(window->GetWidth(), 200);
    EXPECT_EQ(window->GetHeight(), 150);
    EXPECT_FALSE(window->GetSizeDirty());
  });
}

TEST_F(WindowTest, PicturesAreWrittenByExtension) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(80, 60);
    EXPECT_THROW(window->WriteContentsToFile(::testing::TempDir() + "empty.png"), Ogre::InvalidStateException);
    BenchScene scene = buildBenchScene(*root().GetOgreRootPointer(), *window->GetOgreRenderWindowPointer());
    root().Update();
    const std::string dir = ::testing::TempDir();
    const std::pair<const char*, const char*> formats[] = {
        {"shot.png", "PNG 80x60"}, {"shot.jpg", "JPEG 80x60"}, {"shot.bmp", "BMP 80x60"}, {"shot.TGA", "TGA 80x60"}};
    for (const auto& f : formats) {
      window->WriteContentsToFile(dir + f.first);
      EXPECT_EQ(identify(dir + f.first), f.second) << f.first;
    }
    EXPECT_THROW(window->WriteContentsToFile(dir + "shot.xyz"), Ogre::InvalidParametersException);
    EXPECT_FALSE(std::filesystem::exists(dir + "shot.xyz"));
    destroyBenchScene(*root().GetOgreRootPointer(), *window->GetOgreRenderWindowPointer(), scene);
  });
}

TEST_F(WindowTest, FullScreenRules) {
  onVm([&] {
    KQ7::SWindow* first = makeRenderWindow(64, 48);
    KQ7::SWindow* second = makeRenderWindow(64, 48);
    EXPECT_FALSE(root().SetFullScreenState(second, true, 64, 48));
    EXPECT_TRUE(logged("Can not set a DirectX window in fullscreen if this this not the first created window."));
    EXPECT_FALSE(root().SetFullScreenState(first, false, 64, 48));
    EXPECT_TRUE(root().SetFullScreenState(first, true, 64, 48));
    EXPECT_EQ(root().GetFullScreenWindow(), first);
    EXPECT_FALSE(root().SetFullScreenState(first, true, 64, 48));
    EXPECT_TRUE(root().SetFullScreenState(first, false, 64, 48));
    EXPECT_EQ(root().GetFullScreenWindow(), nullptr);
    EXPECT_TRUE(root().SetFullScreenState(first, true, 64, 48));
    root().DeleteRenderWindow(first);
    EXPECT_EQ(root().GetFullScreenWindow(), nullptr);
  });
}

// A 2D window object as the 2D plugin registers it: its value a four-field tuple whose third
// field holds the raw record (position, client size, style, native window handle).
class ConfigurationHookTest : public WindowTest {
 protected:
  int32_t makeWindowObject(int type, intptr_t handle, int width, int height, void* native) {
    EXPECT_EQ(ww->MMpush(m, NIL), 0);  // the channel
    EXPECT_EQ(ww->MMpush(m, ITOO(2)), 0);
    EXPECT_EQ(ww->MMpush(m, NIL), 0);
    const int32_t words = 5 + static_cast<int32_t>(sizeof(void*) / 4) + 2;
    const int32_t record = ww->MMmalloc(m, words, 0);
    int32_t* fields = reinterpret_cast<int32_t*>(ww->MMstart(m, record));
    fields[2] = width;
    fields[3] = height;
    memcpy(fields + 5, &native, sizeof native);
    EXPECT_EQ(ww->MMpush(m, PTOO(record)), 0);
    EXPECT_EQ(ww->MMpush(m, NIL), 0);
    EXPECT_EQ(zelm::pushTuple(m, 4), 0);
    return ww->OBJcreate(m, type, handle, -1, 0);
  }
};

TEST_F(ConfigurationHookTest, FitsTheRenderWindowOfA2DWindow) {
  onVm([&] {
    const int type = ww->OBJregister(0, 1, nullptr, "OBJTYPWINDOW");
    ASSERT_GE(type, 0);
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    void* native = const_cast<void*>(window->GetWindowHandle());
    ASSERT_EQ(makeWindowObject(type, 1, 5, 300, native), 0) << log->text();
    // The SDL window changed: the hook fits the render window at once, without a frame. (OGRE 1.12
    // keeps a child window at its parent's size, so the floor of 10 has nothing to act on.)
    KQ7::RunOnMain([native] {
      SDL_SetWindowSize(static_cast<SDL_Window*>(native), 150, 100);
      for (int i = 0; i < 20; i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
      }
      return 0;
    });
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 1);
    EXPECT_EQ(window->GetWidth(), 150);
    EXPECT_EQ(window->GetHeight(), 100);
    EXPECT_FALSE(window->GetSizeDirty());
    // A 2D window without render window, and a handle without 2D window, change nothing.
    int other = 0;
    ASSERT_EQ(makeWindowObject(type, 2, 50, 50, &other), 0);
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 2);
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 3);
    EXPECT_EQ(window->GetWidth(), 150);
  });
}

}  // namespace
