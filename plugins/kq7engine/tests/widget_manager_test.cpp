// The widget manager: one instance, the factory table and the seven refusals with their texts and
// sources, the z-order pass (the worked example, a lone background widget, the floor at 0), the
// focus and its reports, deleting the focused widget with its pointer records, the widget list's
// copy, and live widgets of every kind taken down by the root before what they use.
#include <algorithm>
#include <functional>
#include <memory>

#include <OgreOverlayManager.h>

#include "KQ7ZELM.h"
#include "test_widget.h"
#include "widget_fixture.h"

namespace {

// What an OGRE exception says of itself, in two parts, so that a test can compare the text and the
// throwing method separately.
struct Refusal {
  std::string description;
  std::string source;
};

// Runs the call and turns its outcome into values a table can compare. The ItemIdentityException
// handler has to come first, since that class derives from Ogre::Exception and the general handler
// would otherwise take it. The prefix in the general handler makes a right text thrown with the
// wrong class fail the comparison. An exception that is not OGRE's passes through to the caller.
Refusal refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const Ogre::ItemIdentityException& e) {
    return {e.getDescription(), e.getSource()};
  } catch (const Ogre::Exception& e) {
    return {"another OGRE exception: " + e.getDescription(), e.getSource()};
  }
  // A call that refuses nothing gets a text of its own, so it cannot match an expected refusal by
  // accident.
  return {"no exception", ""};
}

class WidgetManagerTest : public WidgetTest {
 protected:
  // Reads the z-order from the OGRE overlay, which is the one the manager assigned, not the one
  // the widget was asked to have.
  unsigned short zOf(KQ7::SWidget* w) const { return w->GetOgreOverlay()->getZOrder(); }
};

TEST_F(WidgetManagerTest, OneManagerFactoriesAndTheRefusals) {
  onVm([&] {
    stage();
    KQ7::SWidgetManager& m = widgets();
    // The second construction has to fail and leave the singleton pointer on the first manager,
    // which the next line checks.
    EXPECT_THROW(new KQ7::SWidgetManager(), Ogre::RuntimeAssertionException);
    EXPECT_EQ(KQ7::SWidgetManager::getSingletonPtr(), &m);

    // The resource group is there as soon as the factory is constructed, before the manager knows
    // the factory.
    auto factory = std::make_unique<TestWidgetFactory>();
    EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("KQ7/Internal/Widgets/TestWidget"));
    m.AddWidgetFactory(factory.get());
    // A different object with the same type name, so the refusal below can only come from
    // comparing types, not pointers.
    TestWidgetFactory twin;
    KQ7::SWidget* taken = m.CreateWidget(scene, "taken", 0, 0, 8, 8, viewport, 0, "TestWidget");
    const std::string noFactory = "Cannot create a widget with factory \"Nothing\", factory does not exists in widget manager!";
    const std::string nameTaken = "Cannot create a widget named \"taken\", a widget with the same name already exists!";
    KQ7::SMaterial* mat = material("refusals");
    struct Case {
      const char* what;
      std::function<void()> call;
      std::string description;
      std::string source;
    };
    // The arguments pick the CreateWidget overload: a viewport with a z-order makes an overlay
    // widget, a viewport without one a background widget, and a material with three indices a
    // material widget. The "no factory and taken" rows break both rules at once and expect the
    // factory's text, so the factory must be looked up before the name. The background and
    // material "taken" rows ask for a BitmapWidget while the holder of the name is a TestWidget,
    // so names are unique across types.
    const Case cases[] = {
        {"second factory", [&] { m.AddWidgetFactory(&twin); },
         "Cannot add factory for widget \"TestWidget\", factory already exists in widget manager!",
         "SWidgetManager::AddWidgetFactory"},
        {"remove by type", [&] { m.RemoveWidgetFactory("Nothing"); },
         "Cannot remove factory for widget \"Nothing\", factory does not exists in widget manager!",
         "SWidgetManager::RemoveWidgetFactory"},
        {"overlay, no factory and taken",
         [&] { m.CreateWidget(scene, "taken", 0, 0, 8, 8, viewport, 0, "Nothing"); }, noFactory,
         "SWidgetManager::CreateWidget"},
        {"background, no factory and taken", [&] { m.CreateWidget(scene, "taken", 0, 0, 8, 8, viewport, "Nothing"); },
         noFactory, "SWidgetManager::CreateWidget"},
        {"material, no factory and taken", [&] { m.CreateWidget(scene, "taken", 8, 8, mat, 0, 0, 0, "Nothing"); },
         noFactory, "SWidgetManager::CreateWidget"},
        {"overlay, taken", [&] { m.CreateWidget(scene, "taken", 0, 0, 8, 8, viewport, 0, "TestWidget"); }, nameTaken,
         "SWidgetManager::CreateWidget"},
        {"background, taken", [&] { m.CreateWidget(scene, "taken", 0, 0, 8, 8, viewport, "BitmapWidget"); },
         nameTaken, "SWidgetManager::CreateWidget"},
        {"material, taken", [&] { m.CreateWidget(scene, "taken", 8, 8, mat, 0, 0, 0, "BitmapWidget"); }, nameTaken,
         "SWidgetManager::CreateWidget"},
    };
    for (const Case& c : cases) {
      const Refusal r = refusal(c.call);
      EXPECT_EQ(r.description, c.description) << c.what;
      EXPECT_EQ(r.source, c.source) << c.what;
    }
    // The refused material widget must not have left itself tied to the material, and the list
    // must still hold just "taken".
    EXPECT_EQ(mat->GetAssociatedWidget(), nullptr);
    EXPECT_EQ(m.GetWidgetList().size(), 1u);

    // A removed factory lives on; its widgets cannot be deleted until it is back.
    m.RemoveWidgetFactory(factory.get());
    EXPECT_EQ(factory->GetType(), "TestWidget");
    Refusal r = refusal([&] { m.RemoveWidgetFactory(factory.get()); });
    EXPECT_EQ(r.description, "Cannot remove factory for widget \"TestWidget\", factory does not exists in widget manager!");
    // Deleting goes through the factory of the widget's type, so without it the widget is refused
    // and stays in the list, still usable once the factory is added again.
    r = refusal([&] { m.DeleteWidget(taken); });
    EXPECT_EQ(r.description, "Cannot delete a widget with factory \"TestWidget\", factory does not exists in widget manager!");
    EXPECT_EQ(r.source, "SWidgetManager::DeleteWidget");
    EXPECT_EQ(m.GetWidgetList().count("taken"), 1u);
    m.AddWidgetFactory(factory.get());
    m.DeleteWidget(taken);
    EXPECT_TRUE(m.GetWidgetList().empty());
    // Built directly, not through the manager, so its name is not in the list. Its type's factory
    // is registered again at this point, which is why the refusal names the widget and not the
    // factory.
    TestWidget loose(scene, "loose");
    r = refusal([&] { m.DeleteWidget(&loose); });
    EXPECT_EQ(r.description, "Cannot delete a widget named \"loose\", widget not found!");
    EXPECT_EQ(r.source, "SWidgetManager::DeleteWidget");
    // Removed before the local factory is destroyed, because the manager was given only a raw
    // pointer to it.
    m.RemoveWidgetFactory("TestWidget");
  });
}

TEST_F(WidgetManagerTest, TheWorkedZOrderExampleAndALoneBackgroundWidget) {
  onVm([&] {
    stage();
    // The last argument is the requested z-order. B2 and B3 ask for the same value, so their order
    // has to be settled by something other than the request.
    KQ7::SWidget* f1 = overlay("F1", 0, 0, 8, 8, 5);
    KQ7::SWidget* f2 = overlay("F2", 0, 0, 8, 8, 3);
    KQ7::SWidget* b1 = overlay("B1", 0, 0, 8, 8, 10);
    KQ7::SWidget* b2 = overlay("B2", 0, 0, 8, 8, 2);
    KQ7::SWidget* b3 = overlay("B3", 0, 0, 8, 8, 2);
    f1->SetForeground(true);
    f2->SetForeground(true);
    // Without this, taking the focus would not be expected to lift a widget over its neighbours.
    for (KQ7::SWidget* w : {f1, f2, b1, b2, b3}) w->SetTopOnFocus(true);
    using Orders = std::vector<unsigned short>;
    // Listed from top to bottom as they stand at first, with b3 before b2: of two equal requests
    // the later widget lies higher.
    auto orders = [&] { return Orders{zOf(f1), zOf(f2), zOf(b1), zOf(b3), zOf(b2)}; };
    // Foreground widgets go down from 649 in steps of two, whatever they asked for: 5 gives 649
    // and 3 gives 647. The background ones follow one by one from 644, leaving 645 free.
    EXPECT_EQ(orders(), (Orders{649, 647, 644, 643, 642}));
    f1->TakeFocus();
    // A focused foreground widget moves the whole stack up by one, so f1 reaches 650 and the order
    // stays as it was.
    EXPECT_EQ(orders(), (Orders{650, 648, 645, 644, 643}));
    b2->TakeFocus();
    // A focused background widget takes the 645 left free above the others, yet remains below f2
    // at 647. The foreground pair returns to 649 and 647.
    EXPECT_EQ(orders(), (Orders{649, 647, 644, 643, 645}));
    EXPECT_EQ(widgets().GetZOrderIndex().size(), 5u);
    // The index is sorted upwards, so its last entry is the topmost widget: f1, even while b2 has
    // the focus.
    EXPECT_EQ(widgets().GetZOrderIndex().rbegin()->second, f1);
    // A new requested z-order takes effect at once.
    b3->SetZOrder(20);
    // With 20 against 10, b3 passes b1 and they swap 643 and 644, but the focused b2 keeps its
    // place above both.
    EXPECT_EQ(orders(), (Orders{649, 647, 643, 644, 645}));
    for (KQ7::SWidget* w : {f1, f2, b1, b2, b3}) widgets().DeleteWidget(w);
    EXPECT_TRUE(widgets().GetZOrderIndex().empty());

    KQ7::SWidget* lone = overlay("lone", 0, 0, 8, 8, 7);
    // The requested 7 only ranks a widget against others. Alone and without the focus it gets 648,
    // and with the focus 649.
    EXPECT_EQ(zOf(lone), 648);
    lone->SetTopOnFocus(true);
    lone->TakeFocus();
    EXPECT_EQ(zOf(lone), 649);
    widgets().DeleteWidget(lone);
    EXPECT_EQ(widgets().GetFocusedWidget(), nullptr);
  });
}

// Counting from the top, widget i gets 649 - 2 * i: i = 324 gives 1, and i = 325 would give -1, so
// the last 75 of the 400 all share 0. Without the floor the unsigned short would wrap to 65535 and
// put the lowest widget on top.
TEST_F(WidgetManagerTest, FourHundredForegroundWidgetsReachZeroAndStayThere) {
  onVm([&] {
    stage();
    std::vector<KQ7::SWidget*> made;
    for (int i = 0; i < 400; i++) {
      made.push_back(overlay("many" + std::to_string(1000 + i), 0, 0, 4, 4));
      made.back()->SetForeground(true);
    }
    std::vector<unsigned short> got;
    for (KQ7::SWidget* w : made) got.push_back(zOf(w));
    // Sorted downwards through reverse iterators, since the check is about the values handed out
    // and not about which widget got which.
    std::sort(got.rbegin(), got.rend());
    for (size_t i = 0; i < got.size(); i++) {
      // The cast to int matters: in size_t the subtraction would wrap instead of going below 0,
      // and max would never choose the floor.
      EXPECT_EQ(got[i], std::max(649 - 2 * int(i), 0)) << i;
    }
    for (KQ7::SWidget* w : made) widgets().DeleteWidget(w);
  });
}

TEST_F(WidgetManagerTest, FocusMovesReportExactlyAndADeletedFocusLeavesNoRecord) {
  onVm([&] {
    stage();
    TestWidgetFactory factory;
    widgets().AddWidgetFactory(&factory);
    widgets().AddWidgetListener(&listener);
    auto* a = static_cast<TestWidget*>(widgets().CreateWidget(scene, "a", 0, 0, 8, 8, viewport, 0, "TestWidget"));
    auto* b = static_cast<TestWidget*>(widgets().CreateWidget(scene, "b", 0, 0, 8, 8, viewport, "TestWidget"));
    auto* c = static_cast<TestWidget*>(widgets().CreateWidget(scene, "c", 0, 0, 8, 8, viewport, 1, "TestWidget"));
    using Lines = std::vector<std::string>;
    struct Step {
      const char* what;
      std::function<void()> act;
      Lines reports;
    };
    // The steps share one focus, so each starts where the one before left it and their order
    // cannot be changed. An empty list is a claim too: taking a focus already held, or releasing
    // one not held, reports nothing. Hiding c drops the focus and showing it again does not bring
    // it back.
    const Step steps[] = {
        {"take a", [&] { a->TakeFocus(); }, {"focus a on"}},
        {"take a again", [&] { a->TakeFocus(); }, {}},
        {"b takes it", [&] { b->TakeFocus(); }, {"focus a off", "focus b on"}},
        {"a releases what it has not", [&] { a->ReleaseFocus(); }, {}},
        {"cleared", [&] { widgets().UpdateFocusedWidget(nullptr); }, {"focus b off"}},
        {"c takes it", [&] { c->TakeFocus(); }, {"focus c on"}},
        {"hidden c shown", [&] { c->Hide(); c->Show(); }, {"focus c off"}},
        {"c released", [&] { c->TakeFocus(); c->ReleaseFocus(); }, {"focus c on", "focus c off"}},
    };
    for (const Step& s : steps) {
      s.act();
      EXPECT_EQ(listener.taken(), s.reports) << s.what;
    }
    // The widget's own hook ran just twice, so the repeated take and the idle release did not
    // reach it either.
    EXPECT_EQ(a->focusCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(a->HasFocus());

    // The focused widget deleted: its report, no focus, and the pointers it held gone.
    const std::map<std::string, KQ7::SWidget*> before = widgets().GetWidgetList();
    // Moves c off the corner that a and b share, so that touches 7 and 9 fall on a and touch 8 on
    // c. The last touch is on a, which leaves a with the focus.
    c->SetPosition(50, 50);
    widgets().InjectTouchAdd(window, 2, 2, 7);
    widgets().InjectTouchAdd(window, 52, 52, 8);
    widgets().InjectTouchAdd(window, 3, 3, 9);
    ASSERT_EQ(widgets().GetFocusedWidget(), a);
    // Drops the reports of the touches, so that the next call returns only what the deletion
    // caused.
    listener.taken();
    widgets().DeleteWidget(a);
    EXPECT_EQ(listener.taken(), (Lines{"focus a off"}));
    EXPECT_EQ(widgets().GetFocusedWidget(), nullptr);
    // Records 7 and 9 went with a and only touch 8 on c is left. This has to be an ASSERT because
    // the next line dereferences begin().
    ASSERT_EQ(widgets().GetInputInfos().size(), 1u);
    EXPECT_EQ(widgets().GetInputInfos().begin()->second.widget, c);
    // The map taken before the deletion still has three entries, so it is a copy. Its pointer for
    // "a" now dangles, so only the size and the key are read.
    EXPECT_EQ(before.size(), 3u);
    EXPECT_EQ(before.count("a"), 1u);
    EXPECT_EQ(widgets().GetWidgetList().size(), 2u);
    widgets().DeleteWidget(b);
    widgets().DeleteWidget(c);
    widgets().RemoveWidgetListener(&listener);
    // Removing a listener that is no longer registered must pass without an exception.
    widgets().RemoveWidgetListener(&listener);
    widgets().RemoveWidgetFactory(&factory);
  });
}

// A test widget that writes down, when it is destroyed, whether its scene and OGRE's overlay system
// were still there.
class WitnessedWidget : public TestWidget {
 public:
  using TestWidget::TestWidget;
  // The name and the parent scene can still be read here because the TestWidget part is destroyed
  // after this body. Both singletons are fetched as pointers since either may already be gone, and
  // root is tested before it is used. Comparing the scene found by name with the parent pointer
  // shows that the scene is still registered, without dereferencing it.
  ~WitnessedWidget() override {
    KQ7::SRoot* root = KQ7::SRoot::getSingletonPtr();
    const bool standing = Ogre::OverlayManager::getSingletonPtr() && root && root->GetScene("w") == GetParentScene();
    if (seen) seen->push_back(GetName() + (standing ? " before its scene and the overlays" : " too late"));
  }
  // Not owned. The factory sets it after construction, and the vector must outlive the widget,
  // whose destructor writes to it.
  std::vector<std::string>* seen = nullptr;
};

// Replaces all three creators, so whichever CreateWidget overload is called, the widget made is a
// witness writing to the same list.
class WitnessedWidgetFactory : public TestWidgetFactory {
 public:
  explicit WitnessedWidgetFactory(std::vector<std::string>* seen) : seen(seen) {}

 protected:
  KQ7::SWidget* CreateWidgetImpl(KQ7::SScene* scene, const std::string& name, const int& left, const int& top,
                                 const unsigned short& width, const unsigned short& height,
                                 KQ7::SViewPort* viewport, const unsigned int& zOrder) override {
    return witnessed(new WitnessedWidget(scene, name, left, top, width, height, viewport, zOrder));
  }
  KQ7::SWidget* CreateWidgetImpl(KQ7::SScene* scene, const std::string& name, const int& left, const int& top,
                                 const unsigned short& width, const unsigned short& height,
                                 KQ7::SViewPort* viewport) override {
    return witnessed(new WitnessedWidget(scene, name, left, top, width, height, viewport));
  }
  KQ7::SWidget* CreateWidgetImpl(KQ7::SScene* scene, const std::string& name, const unsigned short& width,
                                 const unsigned short& height, KQ7::SMaterial* material,
                                 const unsigned short& technique, const unsigned short& pass,
                                 const unsigned short& unit) override {
    return witnessed(new WitnessedWidget(scene, name, width, height, material, technique, pass, unit));
  }

 private:
  // The constructors are inherited unchanged and know nothing of the list, so it is handed over
  // here, before the widget reaches the manager.
  KQ7::SWidget* witnessed(WitnessedWidget* widget) {
    widget->seen = seen;
    return widget;
  }
  std::vector<std::string>* seen;
};

// An engine reset takes the root down under widgets no script object holds: each kind goes first,
// while its scene, its viewport or material and the overlay system still stand.
TEST_F(WidgetManagerTest, ARootTakenDownDeletesLiveWidgetsOfEveryKindFirst) {
  onVm([&] {
    stage();
    // Declared before the factory and alive past the reset, because the destructors write to it
    // during the reset.
    std::vector<std::string> seen;
    WitnessedWidgetFactory factory(&seen);
    widgets().AddWidgetFactory(&factory);
    KQ7::SMaterial* material = scene->CreateMaterial("wGeneral", "witnessed", false);
    // The widget below is placed on technique 0, pass 0, unit 0, so that texture unit has to exist
    // first.
    material->getOgreMaterialPointer()->getTechnique(0)->getPass(0)->createTextureUnitState();
    widgets().CreateWidget(scene, "overlay", 0, 0, 8, 8, viewport, 0, TestWidget::TYPE);
    widgets().CreateWidget(scene, "background", 0, 0, 8, 8, viewport, TestWidget::TYPE);
    widgets().CreateWidget(scene, "material", 8, 8, material, 0, 0, 0, TestWidget::TYPE)->Show(true, 0);
    frame();
    widgets().RemoveWidgetListener(&listener);
    KQ7::KQ7ResetEngine(m);
    // The widgets were created as overlay, background, material but go in the order of their
    // names, as the widget list is a map keyed by name. An entry ending in "too late" would mean
    // that a scene or the overlay system went before its widget.
    EXPECT_EQ(seen, (std::vector<std::string>{"background before its scene and the overlays",
                                               "material before its scene and the overlays",
                                               "overlay before its scene and the overlays"}));
  });
}

}  // namespace
