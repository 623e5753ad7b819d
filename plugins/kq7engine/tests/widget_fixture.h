// The arrangement of the widget tests: a window of 320 x 240 onto a scene seen through an
// orthographic camera (20 pixels a unit, the origin at the window's centre) over a blue background,
// the widget manager's bitmap widgets made in it, 2D-plugin bitmaps of solid halves, and a listener
// that writes down the reports it gets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <OgreOverlay.h>

#include "KQ7Camera.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "engine_fixture.h"

// Every report, one line each with its arguments: "focus <name> on|off", "start <name>",
// "end <name>", "error <name> <code> <text>", "enter <name>", "exit <name>", "inside <name>",
// "enterId <name> <id>", "exitId <name> <id>", "move|down|up <name> <x> <y> <button> <id>",
// "wheel <name> <x> <y> <delta> <id>", "touchAdd|touchRemove <name> <x> <y> <id>",
// "touchUpdate <name> <x> <y> <a> <b> <id>", "key <name> <message> <data> <key> <long>".
struct RecordingListener : KQ7::SWidgetListener {
  void OnFocus(KQ7::SWidget* w, const bool& focused) override {
    lines.push_back("focus " + w->GetName() + (focused ? " on" : " off"));
  }
  void OnLoadStart(KQ7::SWidget* w) override { lines.push_back("start " + w->GetName()); }
  void OnLoadEnd(KQ7::SWidget* w) override { lines.push_back("end " + w->GetName()); }
  void OnLoadError(KQ7::SWidget* w, const int& code, const std::string& text) override {
    lines.push_back("error " + w->GetName() + " " + std::to_string(code) + " " + text);
  }
  void OnEnter(KQ7::SWidget* w) override { lines.push_back("enter " + w->GetName()); }
  void OnExit(KQ7::SWidget* w) override { lines.push_back("exit " + w->GetName()); }
  void OnInside(KQ7::SWidget* w) override { lines.push_back("inside " + w->GetName()); }
  void OnEnterId(KQ7::SWidget* w, const int& id) override { note("enterId", w, {id}); }
  void OnExitId(KQ7::SWidget* w, const int& id) override { note("exitId", w, {id}); }
  void OnMouseMove(KQ7::SWidget* w, const int& x, const int& y, const KQ7::MouseButtonId& b, const int& id) override {
    note("move", w, {x, y, b, id});
  }
  void OnMouseDown(KQ7::SWidget* w, const int& x, const int& y, const KQ7::MouseButtonId& b, const int& id) override {
    note("down", w, {x, y, b, id});
  }
  void OnMouseUp(KQ7::SWidget* w, const int& x, const int& y, const KQ7::MouseButtonId& b, const int& id) override {
    note("up", w, {x, y, b, id});
  }
  void OnMouseWheel(KQ7::SWidget* w, const int& x, const int& y, const int& delta, const int& id) override {
    note("wheel", w, {x, y, delta, id});
  }
  void OnTouchAdd(KQ7::SWidget* w, const int& x, const int& y, const int& id) override {
    note("touchAdd", w, {x, y, id});
  }
  void OnTouchRemove(KQ7::SWidget* w, const int& x, const int& y, const int& id) override {
    note("touchRemove", w, {x, y, id});
  }
  void OnTouchUpdate(KQ7::SWidget* w, const int& x, const int& y, const int& a, const int& b, const int& id) override {
    note("touchUpdate", w, {x, y, a, b, id});
  }
  void OnKey(KQ7::SWidget* w, const unsigned int& message, const void* const& data, const unsigned int& key,
             const long& parameter) override {
    lines.push_back("key " + w->GetName() + " " + std::to_string(message) + " " +
                    std::to_string(reinterpret_cast<std::uintptr_t>(data)) + " " + std::to_string(key) + " " +
                    std::to_string(parameter));
  }
  void note(const char* what, KQ7::SWidget* w, std::initializer_list<long long> values) {
    std::string line = std::string(what) + " " + w->GetName();
    for (long long v : values) line += " " + std::to_string(v);
    lines.push_back(line);
  }
  std::vector<std::string> taken() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  std::vector<std::string> lines;
};

// A 24-bit bitmap of the 2D plugin's layout (rows padded to 4 bytes, blue, green, red) whose left
// half has one colour and right half another, and an 8-bit layer of the same size.
struct TestBitmap {
  TestBitmap(int width, int height, const Ogre::ColourValue& left, const Ogre::ColourValue& right)
      : pixels(size_t((width * 3 + 3) / 4 * 4) * height) {
    fields.width = width;
    fields.height = height;
    fields.bitsPerPixel = 24;
    fields.bytesPerPixel = 3;
    fields.bytesPerLine = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const Ogre::ColourValue& c = x < width / 2 ? left : right;
        unsigned char* p = pixels.data() + size_t(y) * fields.bytesPerLine + size_t(x) * 3;
        p[0] = static_cast<unsigned char>(c.b * 255);
        p[1] = static_cast<unsigned char>(c.g * 255);
        p[2] = static_cast<unsigned char>(c.r * 255);
      }
    }
    fields.pixels = pixels.data();
  }
  // An 8-bit layer: `left` on the left half, `right` on the other.
  TestBitmap(int width, int height, unsigned char left, unsigned char right)
      : pixels(size_t((width + 3) / 4 * 4) * height) {
    fields.width = width;
    fields.height = height;
    fields.bitsPerPixel = 8;
    fields.bytesPerPixel = 1;
    fields.bytesPerLine = (width + 3) / 4 * 4;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) pixels[size_t(y) * fields.bytesPerLine + x] = x < width / 2 ? left : right;
    }
    fields.pixels = pixels.data();
  }
  KQ7::ObjBitmap* get() { return &fields; }
  std::vector<unsigned char> pixels;
  KQ7::ObjBitmap fields;
};

class WidgetTest : public EngineTest {
 protected:
  void stage(int width = 320, int height = 240) {
    window = makeRenderWindow(width, height);
    scene = root().CreateScene("w");
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    Ogre::Camera* ogreCamera = camera->GetOgreCameraPointer();
    ogreCamera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    ogreCamera->setAutoAspectRatio(false);
    ogreCamera->setAspectRatio(float(width) / height);
    ogreCamera->setOrthoWindow(width / 20.0f, height / 20.0f);
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue::Blue);
    scene->SetFrameClock([](bool) { return 16000; });
    KQ7::SWidgetManager::getSingleton().AddWidgetListener(&listener);
    frame();
  }
  void TearDown() override {
    if (KQ7::SWidgetManager* m = KQ7::SWidgetManager::getSingletonPtr()) m->RemoveWidgetListener(&listener);
    EngineTest::TearDown();
  }
  void frame() {
    for (int i = 0; i < 2; i++) root().Update();
  }
  KQ7::SWidgetManager& widgets() { return KQ7::SWidgetManager::getSingleton(); }
  KQ7::SBitmapWidget* overlay(const std::string& name, int left, int top, unsigned short width,
                              unsigned short height, unsigned int zOrder = 0) {
    return static_cast<KQ7::SBitmapWidget*>(
        widgets().CreateWidget(scene, name, left, top, width, height, viewport, zOrder, "BitmapWidget"));
  }
  KQ7::SBitmapWidget* background(const std::string& name, int left, int top, unsigned short width,
                                 unsigned short height) {
    return static_cast<KQ7::SBitmapWidget*>(
        widgets().CreateWidget(scene, name, left, top, width, height, viewport, "BitmapWidget"));
  }
  KQ7::SBitmapWidget* onMaterial(const std::string& name, unsigned short width, unsigned short height,
                                 KQ7::SMaterial* material, unsigned short unit = 0) {
    return static_cast<KQ7::SBitmapWidget*>(
        widgets().CreateWidget(scene, name, width, height, material, 0, 0, unit, "BitmapWidget"));
  }
  // A wrapped material of the scene with `units` texture units showing the placeholder texture.
  KQ7::SMaterial* material(const std::string& name, int units = 1) {
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, group());
    Ogre::Pass* pass = ogre->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    for (int i = 0; i < units; i++) pass->createTextureUnitState("blackpix.jpg");
    return scene->CreateMaterial(group(), name, false);
  }
  std::string group() const { return "wGeneral"; }
  // Writes the window's picture and compares it with a reference drawn by ImageMagick's convert
  // from the drawing arguments (over the blue background); at most 0.5 % of the pixels may differ.
  ::testing::AssertionResult drawnAs(const std::string& name, const std::string& drawing,
                                     FrameTolerance tolerance = FrameTolerance{2.0, 0.5}) {
    const std::string picture = ::testing::TempDir() + name + ".png";
    const std::string reference = ::testing::TempDir() + name + "_reference.png";
    window->WriteContentsToFile(picture);
    const std::string command = "convert -size " + std::to_string(window->GetOgreRenderWindowPointer()->getWidth()) +
                                "x" + std::to_string(window->GetOgreRenderWindowPointer()->getHeight()) +
                                " xc:blue " + drawing + " '" + reference + "'";
    if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << "convert failed: " << command;
    return framesMatch(picture, reference, tolerance);
  }
  // The window's picture, kept under the name for an exact comparison later.
  std::string snapshot(const std::string& name) {
    const std::string picture = ::testing::TempDir() + name + ".png";
    window->WriteContentsToFile(picture);
    return picture;
  }
  ::testing::AssertionResult sameAs(const std::string& name, const std::string& earlier) {
    return framesMatch(snapshot(name), earlier, FrameTolerance{0.0, 0.0});
  }

  RecordingListener listener;
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};
