// Pointer, touch and key input through the widget manager, in a window of 320 x 240 with two
// overlapping overlay widgets, a 2D background widget and a material widget on a textured quad the
// window picks through its GPU pick buffer (which names the quad; the triangle cast finds the
// texel): which widget each input reaches, the hover, focus and press reports in their order after
// the widget's own handling, pointer records, texture coordinates as widget pixels, and the
// keyboard hook's lifetime.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KQ7Entity.h"
#include "KQ7VirtualPointer.h"
#include "test_meshes.h"
#include "test_widget.h"
#include "widget_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Resource group shared by the quad's mesh, its entity and its material, so that a single name
// ties the three together.
const char* const MESHES = "WidgetInputMeshes";

// Window pixels of the scene: over "a" only, over "a" and "b" (b on top), over the quad inside its
// texture coordinate (0.2625, 0.7625), at the corner where it shows (0.25, 0.75), and over nothing
// but the background.
const int A_X = 15, A_Y = 15;
// Lies inside both rectangles: minus b's corner (30, 20) it is (10, 10) in b, minus a's corner
// (10, 10) it is (30, 20) in a.
const int AB_X = 40, AB_Y = 30;
// The quad covers x 120 to 200 and y 80 to 160. Pixel 141 is 21/80 = 0.2625 across and 61/80 =
// 0.7625 down, which on the 256 x 128 widget is 67.2 and 97.6, reported as 67 and 97.
const int QUAD_X = 141, QUAD_Y = 141;
const int TEXEL_X = 140, TEXEL_Y = 140;
// Outside a, b and the quad. The background widget does cover it, but is not counted as being
// under the pointer.
const int NONE_X = 300, NONE_Y = 200;

// Test widgets write their own "got ..." lines into the listener's record, so one list shows both
// what a widget handled and what the listener was told, in order. Each test calls buildScene()
// first, and TearDown() clears up whatever it made, also after a skip.
class WidgetInputTest : public WidgetTest {
 protected:
  // Overlay "a" at (10, 10) and the higher "b" at (30, 20), both 40 x 30; the background "bg" over
  // the whole window; "m" of 256 x 128 on the material of a quad 80 pixels wide at the centre.
  // False when this renderer has no format for the pick buffer.
  bool buildScene() {
    // Comes first: it makes the window, scene and viewport used below and registers the listener.
    stage();
    factory = std::make_unique<TestWidgetFactory>();
    // The manager is handed a bare pointer while the fixture keeps ownership, so TearDown() has to
    // unregister the factory before the fixture dies. Registration comes before the first widget
    // of TestWidget::TYPE is asked for.
    widgets().AddWidgetFactory(factory.get());
    a = make(widgets().CreateWidget(scene, "a", 10, 10, 40, 30, viewport, 0, TestWidget::TYPE));
    // The z-order 5 against a's 0 decides who is found where the two overlap, x 30 to 50 and y 20
    // to 40.
    b = make(widgets().CreateWidget(scene, "b", 30, 20, 40, 30, viewport, 5, TestWidget::TYPE));
    // This overload takes no z-order and makes a background widget.
    bg = make(widgets().CreateWidget(scene, "bg", 0, 0, 320, 240, viewport, TestWidget::TYPE));
    openTestMeshes(MESHES);
    quad = scene->CreateEntity(MESHES, "quad", "quad.mesh", false);
    // Four units at 20 pixels each give the 80 pixels that the expected texels are worked out
    // from; changing the scale changes them all.
    quad->SetScale(Ogre::Vector3(4, 4, 1));
    // The quad's material lives in the mesh's group, where the pick looks for it.
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create("quadShown", MESHES);
    ogre->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    // Gives the material the texture unit 0 that widget m is placed on below.
    ogre->getTechnique(0)->getPass(0)->createTextureUnitState("blackpix.jpg");
    KQ7::SMaterial* shown = scene->CreateMaterial(MESHES, "quadShown", false);
    quad->SetMaterial(shown, 0);
    m = make(widgets().CreateWidget(scene, "m", 256, 128, shown, 0, 0, 0, TestWidget::TYPE));
    // Picking is switched on before the frames are drawn; a buffer that is still null afterwards
    // makes the test skip.
    window->SetSelectorEnable(true);
    frame();
    // Drops whatever was reported during set-up, so the first step of a test sees only its own
    // lines.
    listener.taken();
    return window->GetSelectorBuffer() != nullptr;
  }
  // The factory is null if buildScene() never ran, and the manager may already be gone. Widgets go
  // before the factory that made them, and both before the base class tears the engine down.
  void TearDown() override {
    if (factory && KQ7::SWidgetManager::getSingletonPtr()) {
      for (const auto& entry : widgets().GetWidgetList()) {
        if (entry.second->GetType() == TestWidget::TYPE) widgets().DeleteWidget(entry.second);
      }
      widgets().RemoveWidgetFactory(factory.get());
    }
    WidgetTest::TearDown();
  }
  // The cast is unchecked, so pass only widgets created with TestWidget::TYPE. The journal points
  // into the fixture's listener, which outlives the widgets deleted in TearDown().
  TestWidget* make(KQ7::SWidget* widget) {
    auto* made = static_cast<TestWidget*>(widget);
    made->journal = &listener.lines;
    return made;
  }
  // The window's pick at a pixel, as the inject natives and the rendering leave it.
  KQ7::SRaycastResult pickAt(int x, int y) { return window->RayCast(x, y); }
  // Fills in the texture coordinates alone; the calls that use it are given the widget separately
  // or find it from a record or the focus.
  static KQ7::SRaycastResult hitAt(float u, float v) {
    KQ7::SRaycastResult hit;
    hit.coordinates = Ogre::Vector2(u, v);
    return hit;
  }

  // One input and the exact lines it must cause; an empty list demands silence.
  struct Step {
    const char* what;
    std::function<void()> input;
    Lines reports;
  };
  // Steps build on each other, since hover, focus and records carry over, so their order matters.
  // Taking the lines after each input keeps a step's reports out of the next one, and EXPECT lets
  // the later steps run after a mismatch.
  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      step.input();
      EXPECT_EQ(listener.taken(), step.reports) << step.what;
    }
  }

  std::unique_ptr<TestWidgetFactory> factory;
  // Plain pointers to widgets the manager holds. TearDown() goes by the manager's list and not by
  // these, so a test may delete one itself.
  TestWidget* a = nullptr;
  TestWidget* b = nullptr;
  TestWidget* bg = nullptr;
  TestWidget* m = nullptr;
  KQ7::SEntity* quad = nullptr;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test body would go on.
#define SKIP_WITHOUT_PICKING() \
  if (!buildScene()) GTEST_SKIP() << "no render-target format for picking"

// A move reaches the overlay widgets wherever the pointer is, with coordinates relative to their
// corner and not clamped: at (15, 15) b gets (-15, -5). The widget under the pointer gets its move
// first. In a change between a and b, the higher b reports first, be it an exit or an enter.
TEST_F(WidgetInputTest, WindowMouseReportsInTheirOrder) {
  onVm([&] {
    SKIP_WITHOUT_PICKING();
    KQ7::SWidgetManager& w = widgets();
    auto move = [&](int x, int y, int button) {
      return [&w, this, x, y, button] {
        pickAt(x, y);
        w.InjectMouseMove(window, x, y, button);
      };
    };
    // The pick comes before the injection because a material widget is found through the window's
    // latest pick, not through the pixel passed in.
    auto down = [&](int x, int y) {
      return [&w, this, x, y] {
        pickAt(x, y);
        w.InjectMouseDown(window, x, y, 1);
      };
    };
    run({
        {"onto both: the higher one", move(AB_X, AB_Y, 1),
         {"enter b", "enterId b 0", "got move b 10 10 1", "move b 10 10 1 0", "got move a 30 20 1",
          "move a 30 20 1 0"}},
        {"down to the lower one: the higher one's exit first", move(A_X, A_Y, 0),
         {"exit b", "exitId b 0", "enter a", "enterId a 0", "got move a 5 5 0", "move a 5 5 0 0",
          "got move b -15 -5 0", "move b -15 -5 0 0"}},
        {"up onto the higher one: its enter first", move(AB_X, AB_Y, 0),
         {"enter b", "enterId b 0", "exit a", "exitId a 0", "got move b 10 10 0", "move b 10 10 0 0",
          "got move a 30 20 0", "move a 30 20 0 0"}},
        {"again: inside", move(AB_X, AB_Y, 0),
         {"inside b", "got move b 10 10 0", "move b 10 10 0 0", "got move a 30 20 0", "move a 30 20 0 0"}},
        {"onto the quad: the material widget at its texel", move(QUAD_X, QUAD_Y, 0),
         {"exit b", "exitId b 0", "enter m", "enterId m 0", "got move m 67 97 0", "move m 67 97 0 0",
          "got move a 131 131 0", "move a 131 131 0 0", "got move b 111 121 0", "move b 111 121 0 0"}},
        {"press on the quad", down(QUAD_X, QUAD_Y),
         {"inside m", "focus m on", "got down m 67 97 1", "down m 67 97 1 0"}},
        {"release over nothing: to the focused widget at the last pick",
         [&] { w.InjectMouseUp(window, NONE_X, NONE_Y, 1); }, {"got up m 67 97 1", "up m 67 97 1 0"}},
        {"wheel over nothing: to the focused widget", [&] { w.InjectMouseWheel(window, NONE_X, NONE_Y, -120); },
         {"got wheel m 300 200 -120", "wheel m 300 200 -120 0"}},
        {"empty space: exits, the overlay widgets still move", move(NONE_X, NONE_Y, 0),
         {"exit m", "exitId m 0", "got move a 290 190 0", "move a 290 190 0 0", "got move b 270 180 0",
          "move b 270 180 0 0"}},
        {"press over nothing: the focus goes, no press", down(NONE_X, NONE_Y), {"focus m off"}},
        {"release and wheel without focus", [&] {
           // The pixel is over a, yet nothing is reported: release and wheel follow the focus, not
           // the position.
           w.InjectMouseUp(window, A_X, A_Y, 1);
           w.InjectMouseWheel(window, A_X, A_Y, 1);
         }, {}},
    });
    // A mouse-disabled material widget is still entered, found again and focused, but gets no move
    // or press.
    m->SetMouseEnable(false);
    run({
        {"disabled quad: entered", move(QUAD_X, QUAD_Y, 0),
         {"enter m", "enterId m 0", "got move a 131 131 0", "move a 131 131 0 0", "got move b 111 121 0",
          "move b 111 121 0 0"}},
        {"disabled quad: focused, no press", down(QUAD_X, QUAD_Y), {"inside m", "focus m on"}},
        {"disabled quad: no release", [&] { w.InjectMouseUp(window, QUAD_X, QUAD_Y, 1); }, {}},
    });
    // The background widget is never under the pointer; focused by the script it gets the release
    // and the wheel wherever the pointer is.
    m->SetMouseEnable(true);
    // With a hidden and b taking no mouse, only the background widget is left at the overlap, and
    // the query must still give null.
    a->Hide();
    b->SetMouseEnable(false);
    // The last pick still names the quad; this one replaces it, so m cannot be found through it.
    pickAt(NONE_X, NONE_Y);
    EXPECT_EQ(w.GetWidgetUnder(window, AB_X, AB_Y, 0), nullptr);
    bg->TakeFocus();
    // m was hovered and focused by the steps before, so its exit is recorded too, and it loses the
    // focus before bg gains it.
    EXPECT_EQ(listener.taken(), (Lines{"exit m", "exitId m 0", "focus m off", "focus bg on"}));
    // bg starts at (0, 0), so window pixels arrive unchanged.
    run({
        {"background release", [&] { w.InjectMouseUp(window, 50, 60, 2); },
         {"got up bg 50 60 2", "up bg 50 60 2 0"}},
        {"background wheel", [&] { w.InjectMouseWheel(window, 51, 61, 3); },
         {"got wheel bg 51 61 3", "wheel bg 51 61 3 0"}},
    });
  });
}

// Both edges of the rectangle count: from left 10 with width 20, x = 30 still hits and 31 misses.
// The misses lie over the background widget and still give null.
TEST_F(WidgetInputTest, TheRectangleTestAndTransparentPixels) {
  onVm([&] {
    SKIP_WITHOUT_PICKING();
    KQ7::SWidgetManager& w = widgets();
    KQ7::SWidget* edge = w.CreateWidget(scene, "edge", 10, 100, 20, 20, viewport, 0, TestWidget::TYPE);
    struct Probe {
      int x, y;
      KQ7::SWidget* under;
    };
    for (const Probe& p : {Probe{10, 110, edge}, Probe{30, 110, edge}, Probe{31, 110, nullptr}, Probe{9, 110, nullptr},
                           Probe{20, 100, edge}, Probe{20, 120, edge}, Probe{20, 121, nullptr}}) {
      EXPECT_EQ(w.GetWidgetUnder(window, p.x, p.y, 0), p.under) << p.x << "," << p.y;
    }
    edge->Hide();
    EXPECT_EQ(w.GetWidgetUnder(window, 20, 110, 0), nullptr);
    // Shown again first, so that the next null comes from the disabled mouse alone.
    edge->Show();
    edge->SetMouseEnable(false);
    EXPECT_EQ(w.GetWidgetUnder(window, 20, 110, 0), nullptr);

    // A bitmap widget over another, transparent on its left half.
    KQ7::SBitmapWidget* low = overlay("low", 100, 10, 40, 20, 0);
    KQ7::SBitmapWidget* top = overlay("top", 100, 10, 40, 20, 9);
    TestBitmap colour(40, 20, Ogre::ColourValue::Red, Ogre::ColourValue::Green);
    TestBitmap layer(40, 20, static_cast<unsigned char>(0), static_cast<unsigned char>(255));
    low->UpdateRawData(colour.get());
    // Pixel 105 is column 5, where the layer is 0 and falls below the 0.5 threshold, so the search
    // goes on to low. Pixel 130 is column 30, where the layer is 255, so top keeps it.
    top->UpdateRawData(colour.get(), layer.get());
    top->SetTransparency(true);
    top->SetIgnoreTransparentPixels(true, 0.5f);
    EXPECT_EQ(w.GetWidgetUnder(window, 105, 15, 0), low);
    EXPECT_EQ(w.GetWidgetUnder(window, 130, 15, 0), top);
    top->SetIgnoreTransparentPixels(false, 0.5f);
    EXPECT_EQ(w.GetWidgetUnder(window, 105, 15, 0), top);
    // These are bitmap widgets, not of TestWidget::TYPE, so TearDown() would leave them.
    w.DeleteWidget(low);
    w.DeleteWidget(top);
  });
}

// A touch stays with the widget it began on until it ends, and its record holds that widget and
// the last position.
TEST_F(WidgetInputTest, TouchesKeepTheirRecordsAndKeysGoToTheFocus) {
  onVm([&] {
    SKIP_WITHOUT_PICKING();
    KQ7::SWidgetManager& w = widgets();
    run({
        {"a touch over nothing", [&] {
           pickAt(NONE_X, NONE_Y);
           w.InjectTouchAdd(window, NONE_X, NONE_Y, 5);
         }, {}},
        {"its move and end", [&] {
           EXPECT_EQ(w.GetInputInfos().count(5), 1u);
           EXPECT_EQ(w.GetInputInfos().at(5).widget, nullptr);
           // This pixel is over a, but the touch began over nothing, so a hears nothing.
           w.InjectTouchUpdate(window, A_X, A_Y, 1, 2, 5);
           w.InjectTouchRemove(window, 5);
           EXPECT_EQ(w.GetInputInfos().count(5), 0u);
         }, {}},
        {"touch 1 on a", [&] { w.InjectTouchAdd(window, A_X, A_Y, 1); },
         {"enter a", "enterId a 1", "focus a on", "got touchAdd a 5 5 1", "touchAdd a 5 5 1"}},
        {"touch 2 on the quad", [&] {
           // Only the start needs this pick. The later move to (181, 101) picks by itself: 61/80
           // of 256 is 195.2 and 21/80 of 128 is 33.6, hence 195 and 33.
           pickAt(QUAD_X, QUAD_Y);
           w.InjectTouchAdd(window, QUAD_X, QUAD_Y, 2);
         }, {"enter m", "enterId m 2", "focus a off", "focus m on", "got touchAdd m 67 97 2", "touchAdd m 67 97 2"}},
        {"touch 1 moves on its own widget", [&] { w.InjectTouchUpdate(window, 20, 22, 7, 8, 1); },
         {"got touchUpdate a 10 12 7 8 1", "touchUpdate a 10 12 7 8 1"}},
        {"touch 2 moves on the quad, picked again", [&] { w.InjectTouchUpdate(window, 181, 101, 0, 0, 2); },
         {"got touchUpdate m 195 33 0 0 2", "touchUpdate m 195 33 0 0 2"}},
        {"touch 1 ends where it was last", [&] { w.InjectTouchRemove(window, 1); },
         {"got touchRemove a 1", "touchRemove a 10 12 1"}},
    });
    // The ended touch still counts as over its widget; the other's widget goes with its record.
    EXPECT_TRUE(a->GetInputOver(1));
    // Any input over the widget counts as the mouse being over it, here the touch with id 1.
    EXPECT_TRUE(a->GetMouseOver());
    EXPECT_EQ(w.GetInputInfos().count(1), 0u);
    // Deleting the focused widget reports the lost focus but no exit, and takes the record of
    // touch 2 along, so the update and removal below stay silent.
    w.DeleteWidget(m);
    m = nullptr;
    EXPECT_EQ(listener.taken(), (Lines{"focus m off"}));
    EXPECT_EQ(w.GetInputInfos().count(2), 0u);
    w.InjectTouchUpdate(window, QUAD_X, QUAD_Y, 0, 0, 2);
    w.InjectTouchRemove(window, 2);
    EXPECT_EQ(listener.taken(), Lines{});

    // Keys at full width go to the focused widget, text also when it takes no keys.
    const void* data = &w;
    // Bit 40 alone is set, so a value cut to 32 bits anywhere on the way would arrive as 0.
    const std::intptr_t wide = std::intptr_t(1) << 40;
    // Decimal text of the address, formed just as the recording listener writes it. The pointer
    // serves only as a recognisable value.
    const std::string dataText = std::to_string(reinterpret_cast<std::uintptr_t>(data));
    run({
        {"no focus: nothing", [&] {
           // The focus went with m, so neither keys nor text have a receiver.
           w.InjectKeyEvent(256, data, 65, wide);
           w.InjectTextEvent("x");
         }, {}},
        {"a focused", [&] { a->TakeFocus(); }, {"focus a on"}},
        {"key", [&] { w.InjectKeyEvent(256, data, 65, wide); },
         {"got key a 256 " + dataText + " 65 " + std::to_string(wide), "key a 256 " + dataText + " 65 " +
                                                                            std::to_string(wide)}},
        {"text", [&] { w.InjectTextEvent("hi"); }, {"got text a hi"}},
        {"keyboard off: text only", [&] {
           a->SetKeyboardEnable(false);
           w.InjectKeyEvent(256, data, 65, wide);
           w.InjectTextEvent("ho");
         }, {"got text a ho"}},
    });
  });
}

// These calls name the widget and the hit directly, without a window. A press makes a record that
// the release looks up by id, so a release without one is silent.
TEST_F(WidgetInputTest, RayCastPointerReportsAndRecords) {
  onVm([&] {
    SKIP_WITHOUT_PICKING();
    KQ7::SWidgetManager& w = widgets();
    const int id = 128;
    // On m this is 0.25 * 256 = 64 and 0.75 * 128 = 96.
    const KQ7::SRaycastResult texel = hitAt(0.25f, 0.75f);
    run({
        {"move onto the material widget", [&] { w.InjectMouseMove(m, texel, 0, id); },
         {"enter m", "enterId m 128", "got move m 64 96 0", "move m 64 96 0 128"}},
        {"press", [&] { w.InjectMouseDown(m, texel, 1, id); },
         {"focus m on", "got down m 64 96 1", "down m 64 96 1 128"}},
        {"release elsewhere: to the pressed widget at the new texel",
         [&] { w.InjectMouseUp(hitAt(0.5f, 0.5f), 1, id); }, {"got up m 128 64 1", "up m 128 64 1 128"}},
        {"release never pressed", [&] { w.InjectMouseUp(texel, 1, id); }, {}},
        {"press on an overlay widget: focus only", [&] {
           // An overlay widget has no texel to press, so it takes the focus but leaves no record,
           // and the next release finds nothing.
           w.InjectMouseDown(a, texel, 1, id);
           EXPECT_EQ(w.GetInputInfos().count(id), 0u);
         }, {"focus m off", "focus a on"}},
        {"release after it", [&] { w.InjectMouseUp(texel, 1, id); }, {}},
        {"wheel on the material widget", [&] { w.InjectMouseWheel(m, texel, 3, id); },
         {"focus a off", "focus m on", "got wheel m 64 96 3", "wheel m 64 96 3 128"}},
        {"move off every widget", [&] { w.InjectMouseMove(nullptr, texel, 0, id); }, {"exit m", "exitId m 128"}},
        {"touch start", [&] { w.InjectTouchAdd(m, texel, 9); }, {"got touchAdd m 64 96 9", "touchAdd m 64 96 9"}},
        {"touch move", [&] { w.InjectTouchUpdate(m, texel, 9); },
         {"enter m", "enterId m 9", "got touchUpdate m 64 96 0 0 9", "touchUpdate m 64 96 0 0 9"}},
        {"touch end: the focused widget", [&] { w.InjectTouchRemove(nullptr, hitAt(1.0f, 0.5f), 9); },
         {"got touchRemove m 9", "touchRemove m 0 64 9"}},
        {"hidden widget: left, its move still given", [&] {
           // Hiding ends the hover at the next update, which the widget still receives.
           m->Hide();
           w.InjectTouchUpdate(m, texel, 9);
         }, {"exit m", "exitId m 9", "got touchUpdate m 64 96 0 0 9", "touchUpdate m 64 96 0 0 9"}},
    });
    // Every record made above must be gone again, and updates after the end of a touch must not
    // have made a new one.
    EXPECT_EQ(w.GetInputInfos().size(), 0u);
  });
}

TEST_F(WidgetInputTest, TextureCoordinatesRepeatOverTheWidget) {
  onVm([&] {
    SKIP_WITHOUT_PICKING();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
      float u, v;
      int x, y;
    };
    // Whole turns are dropped: -0.25 becomes 0.75 and gives 192, while 1.0 becomes 0. The fraction
    // is cut, so 0.999 * 128 = 127.9 gives 127. A NaN or infinity in either coordinate sends both
    // to 0, since converting such a value to int is undefined.
    for (const Case& c : {Case{1.0f, 0.5f, 0, 64}, Case{-0.25f, 0.5f, 192, 64}, Case{1.25f, 0.75f, 64, 96},
                          Case{0.0f, 0.999f, 0, 127}, Case{nan, 0.5f, 0, 0}, Case{0.5f, nan, 0, 0},
                          Case{inf, 0.5f, 0, 0}, Case{0.5f, -inf, 0, 0}}) {
      const auto at = widgets().ConvertTextureUvToWidgetCoordinates(m, c.u, c.v);
      EXPECT_EQ(at.first, c.x) << c.u << "," << c.v;
      EXPECT_EQ(at.second, c.y) << c.u << "," << c.v;
    }
  });
}

// The window's pick and a virtual pointer aimed at the same texel give the same widget pixel.
TEST_F(WidgetInputTest, RealPicksPlaceThePressOnTheTexel) {
  onVm([&] {
    SKIP_WITHOUT_PICKING();
    const KQ7::SRaycastResult hit = pickAt(TEXEL_X, TEXEL_Y);
    EXPECT_EQ(hit.entity, quad);
    ASSERT_NE(hit.material, nullptr);
    // This link from the picked material to its widget is how a press on the quad reaches m.
    EXPECT_EQ(hit.material->GetAssociatedWidget(), m);
    widgets().InjectMouseDown(window, TEXEL_X, TEXEL_Y, 1);
    Lines reports = listener.taken();
    ASSERT_FALSE(reports.empty());
    int x = -1, y = -1, button = -1, id = -1;
    // The listener's line follows the widget's own "got down", so it is the last one. A result of
    // 4 means the text matched and all four numbers were read.
    ASSERT_EQ(std::sscanf(reports.back().c_str(), "down m %d %d %d %d", &x, &y, &button, &id), 4) << reports.back();
    // The pixel falls exactly on a texel border, so rounding in the pick may land on either side;
    // hence the tolerance of 1.
    EXPECT_NEAR(x, 0.25 * 256, 1);
    EXPECT_NEAR(y, 0.75 * 128, 1);
    EXPECT_EQ(id, 0);

    // The quad's texel (0.25, 0.75) lies at (-1, -1) in the scene.
    KQ7::SVirtualPointer* pointer = scene->CreateVirtualPointer("p");
    // The quad spans -2 to 2, so u is (-1 + 2) / 4 = 0.25 and v, counted from the top, (2 + 1) / 4
    // = 0.75.
    pointer->SetPosition(Ogre::Vector3(-1, -1, 5));
    pointer->SetEnable(true);
    frame();
    pointer->Update();
    // Discards the hover reports of the update, leaving only those of the click.
    listener.taken();
    pointer->Click(2);
    reports = listener.taken();
    ASSERT_FALSE(reports.empty());
    ASSERT_EQ(std::sscanf(reports.back().c_str(), "down m %d %d %d %d", &x, &y, &button, &id), 4) << reports.back();
    EXPECT_NEAR(x, 0.25 * 256, 1);
    EXPECT_NEAR(y, 0.75 * 128, 1);
    EXPECT_EQ(button, 2);
    // The pointer reports under its own id, where the window's mouse uses 0.
    EXPECT_EQ(id, pointer->GetID());
  });
}

// The keyboard hook lives exactly as long as the engine root and hooks nothing.
class KeyboardHookTest : public EngineTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp(), which would otherwise boot the engine before the hook could be
    // looked at.
    bootInSetUp = false;
    EngineTest::SetUp();
    beforeBoot = KQ7::SKeyboardHook::GetInstance();
    bootEngine();
  }
  void TearDown() override {
    // The engine goes down first; only then must the hook be gone.
    EngineTest::TearDown();
    EXPECT_EQ(KQ7::SKeyboardHook::GetInstance(), nullptr);
  }
  // Starts as a non-null marker that is never dereferenced, so a null seen in the test proves that
  // SetUp() stored it.
  KQ7::SKeyboardHook* beforeBoot = reinterpret_cast<KQ7::SKeyboardHook*>(1);
};

TEST_F(KeyboardHookTest, OnlyWhileTheRootLives) {
  onVm([&] {
    EXPECT_EQ(beforeBoot, nullptr);
    ASSERT_NE(KQ7::SRoot::getSingletonPtr(), nullptr);
    KQ7::SKeyboardHook* hook = KQ7::SKeyboardHook::GetInstance();
    ASSERT_NE(hook, nullptr);
    int parameter = 0;
    // A result of 0 shows that the hook handled the message without claiming it.
    EXPECT_EQ(hook->handleHook(256, &parameter, 65, 1), 0);
  });
}

}  // namespace
