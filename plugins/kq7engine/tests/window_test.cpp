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
#include "lib2d/window_record.h"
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
    // A window without viewport is read through one lent for the read, and keeps none.
    window->WriteContentsToFile(::testing::TempDir() + "empty.png");
    EXPECT_EQ(window->GetOgreRenderWindowPointer()->getNumViewports(), 0u);
    EXPECT_EQ(identify(::testing::TempDir() + "empty.png"), "PNG 80x60");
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

// 2D window objects as the 2D plugin registers them (lib2d/window_record.h): the object's value is
// the window value, whose record holds the client size, the SDL window and the X11 window id.
class TwoDWindowTest : public WindowTest {
 protected:
  int32_t makeWindowObject(int type, intptr_t handle, int width, int height, void* sdl, uintptr_t x11 = 0) {
    EXPECT_EQ(ww->MMpush(m, NIL), 0);  // the channel
    const int32_t record = ww->MMmalloc(m, lib2d::WINDOW_RECORD_WORDS, 0);
    EXPECT_GE(record, 0);
    int32_t* fields = lib2d::windowRecord(m, record);
    memset(fields, 0, sizeof(int32_t) * lib2d::WINDOW_RECORD_WORDS);
    fields[lib2d::WINREC_WIDTH] = width;
    fields[lib2d::WINREC_HEIGHT] = height;
    fields[lib2d::WINREC_STYLE] = -1;
    lib2d::writeRecordPointer(fields, lib2d::WINREC_SDL_WINDOW, sdl);
    lib2d::writeRecordX11Window(fields, x11);
    EXPECT_EQ(ww->MMpush(m, PTOO(record)), 0);
    const int32_t value = ww->MMmallocCLR(m, lib2d::WINDOW_VALUE_WORDS, 1);
    EXPECT_GE(value, 0);
    ww->MMstore(m, value, lib2d::WINVALUE_MARK, lib2d::WINDOW_VALUE_MARK);
    ww->MMstore(m, value, lib2d::WINVALUE_PARENT, NIL);
    ww->MMstore(m, value, lib2d::WINVALUE_RECORD, ww->MMget(m, 0));
    ww->MMstore(m, value, lib2d::WINVALUE_SPARE, NIL);
    ww->MMset(m, 0, PTOO(value));
    return ww->OBJcreate(m, type, handle, -1, 0);
  }
  // The client size the 2D plugin keeps in the record after a size event.
  void setRecordSize(int type, intptr_t handle, int width, int height) {
    const int object = ww->OBJfindTH(m, type, handle);
    ASSERT_GE(object, 0);
    const int32_t block = lib2d::windowRecordBlock(m, ww->MMfetch(m, object, 0));
    ASSERT_GE(block, 0);
    lib2d::windowRecord(m, block)[lib2d::WINREC_WIDTH] = width;
    lib2d::windowRecord(m, block)[lib2d::WINREC_HEIGHT] = height;
  }
  static void resizeOnMain(SDL_Window* sdl, int width, int height) {
    KQ7::RunOnMain([=] {
      SDL_SetWindowSize(sdl, width, height);
      for (int i = 0; i < 20; i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
      }
      return 0;
    });
  }
};

TEST_F(TwoDWindowTest, TheRecordIsReadThroughThe2DPluginsLayout) {
  onVm([&] {
    const int type = ww->OBJregister(0, 1, nullptr, "OBJTYPWINDOW");
    ASSERT_GE(type, 0);
    int stand = 0;
    ASSERT_EQ(makeWindowObject(type, 1, 64, 48, &stand), 0) << log->text();
    void* native = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(KQ7::ReadWindowRecord(m, 1, native, width, height));
    EXPECT_EQ(native, &stand);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // Objects whose value is no window value: NIL, an integer, a tuple without the mark.
    EXPECT_EQ(ww->MMpush(m, NIL), 0);
    EXPECT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(ww->OBJcreate(m, type, 2, -1, 0), 0);
    EXPECT_EQ(ww->MMpush(m, NIL), 0);
    EXPECT_EQ(ww->MMpush(m, ITOO(5)), 0);
    ASSERT_EQ(ww->OBJcreate(m, type, 3, -1, 0), 0);
    EXPECT_EQ(ww->MMpush(m, NIL), 0);
    for (int i = 0; i < lib2d::WINDOW_VALUE_WORDS; i++) EXPECT_EQ(ww->MMpush(m, ITOO(2)), 0);
    EXPECT_EQ(zelm::pushTuple(m, lib2d::WINDOW_VALUE_WORDS), 0);
    ASSERT_EQ(ww->OBJcreate(m, type, 4, -1, 0), 0);
    for (intptr_t handle : {2, 3, 4, 5}) {
      EXPECT_FALSE(KQ7::ReadWindowRecord(m, handle, native, width, height)) << handle;
    }
  });
}

TEST_F(TwoDWindowTest, ARenderWindowIsMadeInsideThe2DWindow) {
  onVm([&] {
    const int type = ww->OBJregister(0, 1, nullptr, "OBJTYPWINDOW");
    ASSERT_GE(type, 0);
    SDL_Window* sdl = makeSdlWindow(160, 120);
    ASSERT_NE(sdl, nullptr);
    const uintptr_t x11 = x11WindowOf(sdl);
    ASSERT_NE(x11, 0u);
    ASSERT_EQ(makeWindowObject(type, 1, 160, 120, sdl, x11), 0) << log->text();
    // What the VM thread has of the 2D window is its record: the engine makes its window from it.
    void* native = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(KQ7::ReadWindowRecord(m, 1, native, width, height));
    KQ7::SWindow* window = root().CreateRenderWindow(native, "ZELM_buffer", width, height, "default");
    ASSERT_NE(window, nullptr) << log->text();
    EXPECT_TRUE(logged("SWindow Creating X11 window\n")) << log->text();
    EXPECT_EQ(window->GetWindowHandle(), sdl);
    Ogre::Root& ogre = *root().GetOgreRootPointer();
    BenchScene scene = buildBenchScene(ogre, *window->GetOgreRenderWindowPointer());
    for (int i = 0; i < 3; i++) root().Update();
    const auto background = pixelAt(window, 2, 2);
    EXPECT_EQ(background[0], 51);
    // The green of the clear colour, 0.3 of 255, lies halfway between 76 and 77: Mesa's software
    // renderer takes 76 in the x86-64 build and 77 in the i386 one.
    EXPECT_NEAR(background[1], 76.5, 0.5);
    EXPECT_EQ(background[2], 102);
    // The picture of the 2D window itself, as the X server shows it, holds the engine's frame.
    const std::string picture = ::testing::TempDir() + "e01_inside_2d_window.png";
    ASSERT_TRUE(captureWindow(x11, picture));
    EXPECT_TRUE(framesMatch(picture, std::string(KQ7_TEST_FRAMES) + "/e01_inside_2d_window.png"));
    destroyBenchScene(ogre, *window->GetOgreRenderWindowPointer(), scene);
  });
}

TEST_F(TwoDWindowTest, TheConfigurationHookFitsTheRenderWindowAtTheNextFrame) {
  onVm([&] {
    const int type = ww->OBJregister(0, 1, nullptr, "OBJTYPWINDOW");
    ASSERT_GE(type, 0);
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    SDL_Window* sdl = static_cast<SDL_Window*>(const_cast<void*>(window->GetWindowHandle()));
    ASSERT_EQ(makeWindowObject(type, 1, 64, 48, sdl), 0) << log->text();
    root().Update();
    // The 2D window is resized on the main thread; its size event updates the record and calls
    // the hook, which marks the render window; the next frame gives it the new size.
    resizeOnMain(sdl, 150, 100);
    setRecordSize(type, 1, 150, 100);
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 1);
    EXPECT_TRUE(window->GetSizeDirty());
    root().Update();
    EXPECT_EQ(window->GetWidth(), 150);
    EXPECT_EQ(window->GetHeight(), 100);
    EXPECT_FALSE(window->GetSizeDirty());
    // A record below the floor of 10 still marks the window (the size asked is 10 x 300); OGRE 1.12
    // keeps a child window at its parent's size, so the next frame fits it to the SDL window again.
    resizeOnMain(sdl, 5, 300);
    setRecordSize(type, 1, 5, 300);
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 1);
    EXPECT_TRUE(window->GetSizeDirty());
    root().Update();
    EXPECT_FALSE(window->GetSizeDirty());
    // A 2D window without render window, and a handle without 2D window, change nothing.
    resizeOnMain(sdl, 150, 100);
    root().Update();
    int other = 0;
    ASSERT_EQ(makeWindowObject(type, 2, 50, 50, &other), 0);
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 2);
    ZelmKq7engineHandleWindowConfigurationPlugin(m, 3);
    EXPECT_FALSE(window->GetSizeDirty());
    EXPECT_EQ(window->GetWidth(), 150);
    EXPECT_EQ(window->GetHeight(), 100);
  });
}

}  // namespace
