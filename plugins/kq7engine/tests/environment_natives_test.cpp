// The environment package as scripts call it: its rows in their order, and its environment, sun and
// moon natives on a real scene and viewport, called as the interpreter calls them (arguments pushed,
// the result in their place): new values, the NIL rules, registrations, colours, the moon's texture,
// the clock at speed, the refusal inside a frame and a destroyed scene.
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7ConversionTools.h"
#include "KQ7Environment.h"
#include "KQ7EnvironmentNatives.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "objects.h"
#include "package_rows.h"
#include "value_builders.h"

namespace {

using Row = PackageRow;

// A row with this in the second column declares a constant: its type is a bare "I" and its last
// column holds the value a script reads. The other rows carry their argument count there and 0 at
// the end.
constexpr intptr_t C = NATIVE_CONSTANT;

// The order of the rows is part of what is compared, so a row added to the package belongs here at
// the same place. The count in the second column takes a tuple as one argument:
// KQ7WaterSetSunParameters has 5, for the scene, the [F F F], two floats and an integer.
const Row EXPECTED[] = {
    {"KQ7EnvironmentRegisterViewport", 2, "fun [KQ7_SCENE KQ7_VIEWPORT] I", 0},
    {"KQ7EnvironmentUnregisterViewport", 2, "fun [KQ7_SCENE KQ7_VIEWPORT] I", 0},
    {"KQ7EnvironmentGetRegisteredViewports", 1, "fun [KQ7_SCENE] [KQ7_VIEWPORT r1]", 0},
    {"KQ7EnvironmentGetEnable", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7EnvironmentSetEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7EnvironmentGetWindSpeed", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7EnvironmentSetWindSpeed", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7EnvironmentGetWindDirection", 1, "fun [KQ7_SCENE] [F F]", 0},
    {"KQ7EnvironmentSetWindDirection", 3, "fun [KQ7_SCENE F F] I", 0},
    {"KQ7EnvironmentGetHumidity", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7EnvironmentSetHumidity", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7EnvironmentGetTimeSpeedFactor", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7EnvironmentSetTimeSpeedFactor", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7EnvironmentGetPaused", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7EnvironmentSetPaused", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7EnvironmentGetDateTime", 1, "fun [KQ7_SCENE] [I I I I I I]", 0},
    {"KQ7EnvironmentSetDateTime", 7, "fun [KQ7_SCENE I I I I I I] I", 0},
    {"KQ7EnvironmentGetLongitude", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7EnvironmentSetLongitude", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7EnvironmentGetLatitude", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7EnvironmentSetLatitude", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7WaterGetEnable", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7WaterSetEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SkyGetEnable", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SkySetEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SunGetLightColor", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SunSetLightColor", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7MoonGetLightColor", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7MoonSetLightColor", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7MoonGetTexturePath", 1, "fun [KQ7_SCENE] S", 0},
    {"KQ7MoonSetTexturePath", 2, "fun [KQ7_SCENE S] I", 0},
    {"KQ7WaterComponentGetEnabled", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7WaterComponentSetEnabled", 3, "fun [KQ7_SCENE I I] I", 0},
    {"KQ7_WATER_COMPONENT_SUN", C, "I", 1},
    {"KQ7_WATER_COMPONENT_FOAM", C, "I", 2},
    {"KQ7_WATER_COMPONENT_DEPTH", C, "I", 3},
    {"KQ7_WATER_COMPONENT_SMOOTH", C, "I", 4},
    {"KQ7_WATER_COMPONENT_CAUSTICS", C, "I", 5},
    {"KQ7_WATER_COMPONENT_UNDERWATER", C, "I", 6},
    {"KQ7_WATER_COMPONENT_UNDERWATER_REFLECTIONS", C, "I", 7},
    {"KQ7_WATER_COMPONENT_GODRAYS", C, "I", 8},
    {"KQ7SkyComponentGetEnabled", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SkyComponentSetEnabled", 3, "fun [KQ7_SCENE I I] I", 0},
    {"KQ7_SKY_COMPONENT_LAYERER_CLOUD", C, "I", 1},
    {"KQ7_SKY_COMPONENT_VOLUMETRIC_CLOUD", C, "I", 2},
    {"KQ7WaterGetPosition", 1, "fun [KQ7_SCENE] [F F F]", 0},
    {"KQ7WaterSetPosition", 2, "fun [KQ7_SCENE [F F F]] I", 0},
    {"KQ7WaterGetColor", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7WaterSetColor", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7WaterGetAnimationSpeed", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7WaterSetAnimationSpeed", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7WaterGetSunParameters", 1, "fun [KQ7_SCENE] [[F F F] F F I]", 0},
    {"KQ7WaterSetSunParameters", 5, "fun [KQ7_SCENE [F F F] F F I] I", 0},
    {"KQ7WaterGetFoamParameters", 1, "fun [KQ7_SCENE] [F F F F]", 0},
    {"KQ7WaterSetFoamParameters", 5, "fun [KQ7_SCENE F F F F] I", 0},
    {"KQ7WaterGetDepthParameters", 1, "fun [KQ7_SCENE] [F F]", 0},
    {"KQ7WaterSetDepthParameters", 3, "fun [KQ7_SCENE F F] I", 0},
    {"KQ7WaterGetSmoothPower", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7WaterSetSmoothPower", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7WaterGetCausticsParameters", 1, "fun [KQ7_SCENE] [F F F]", 0},
    {"KQ7WaterSetCausticsParameters", 4, "fun [KQ7_SCENE F F F] I", 0},
    {"KQ7WaterGetGodRaysParameters", 1, "fun [KQ7_SCENE] [[F F F] F F I F I]", 0},
    {"KQ7WaterSetGodRaysParameters", 7, "fun [KQ7_SCENE [F F F] F F I F I] I", 0},
    {"KQ7WaterGetPerlinNoiseParameters", 1, "fun [KQ7_SCENE] [F I F F F [F F F] F]", 0},
    {"KQ7WaterSetPerlinNoiseParameters", 8, "fun [KQ7_SCENE F I F F F [F F F] F] I", 0},
    {"KQ7WaterGetFftNoiseParameters", 1, "fun [KQ7_SCENE] [F F F F I F [F F F] F]", 0},
    {"KQ7WaterSetFftNoiseParameters", 9, "fun [KQ7_SCENE F F F F I F [F F F] F] I", 0},
    {"KQ7WaterSetWaveParameters", 4, "fun [KQ7_SCENE F F F] I", 0},
    {"KQ7WaterGetWaveParameters", 1, "fun [KQ7_SCENE] [F F F]", 0},
    {"KQ7WaterSetGeometryComplexity", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7WaterGetGeometryComplexity", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SkyGetAnimationSpeed", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7SkySetAnimationSpeed", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7SkyGetHdrEnable", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SkySetHdrEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SkyGetCloudCeiling", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7SkySetCloudCeiling", 2, "fun [KQ7_SCENE F] I", 0},
    {"KQ7SkyAddLayeredCloud", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SkyRemoveLayeredCloud", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SkyGetLayeredCloudIndexes", 1, "fun [KQ7_SCENE] [I r1]", 0},
    {"KQ7SkyGetLayeredCloudParameters", 2, "fun [KQ7_SCENE I] [F F F F F F]", 0},
    {"KQ7SkySetLayeredCloudParameters", 8, "fun [KQ7_SCENE I F F F F F F] I", 0},
    {"KQ7SkyGetVolumetricCloudParameters", 1, "fun [KQ7_SCENE] [F F]", 0},
    {"KQ7SkySetVolumetricCloudParameters", 3, "fun [KQ7_SCENE F F] I", 0},
    {"KQ7SkyGetLightningEnable", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SkySetLightningEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SkyAddLightning", 4, "fun [KQ7_SCENE [F F F] [F F F] F] I", 0},
};

// A plain TEST without the engine fixture, so neither the table nor the free function is given a
// machine or a scene. The expected count comes from the array itself: 77 natives and 10 constants.
TEST(EnvironmentPackageTableTest, EightySevenRowsWithTheConstantsAmongTheNatives) {
  ExpectPackageRows(KQ7::natKQ7Env, KQ7::natKQ7EnvCount, EXPECTED, std::size(EXPECTED));
  EXPECT_EQ(KQ7::ZELMfreeEnvironment(), 0);
}

using Native = int (*)(Mmachine*);

// A scene "env" with a window of two viewports; the scene's object and the two viewports' objects
// stay on the stack, the scene's deepest, for the whole test.
class EnvironmentNativesTest : public EngineTest {
 protected:
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SViewPort* first = nullptr;
  KQ7::SViewPort* second = nullptr;

  // The ASSERT macros return from the function they stand in, which therefore has to return void.
  // Call this first in a test body: the object accessors and call() read the stack entries it
  // leaves.
  void bindObjects() {
    window = makeRenderWindow(64, 48);
    scene = root().CreateScene("env");
    // The viewports take the numbers 0 and 1 and split the window side by side: each is half the
    // width, 32 of the 64 pixels, the second starting at 0.5.
    first = window->CreateViewport(scene->CreateCamera("left"), 0, 0, 0, 0.5f, 1);
    second = window->CreateViewport(scene->CreateCamera("right"), 1, 0.5f, 0, 0.5f, 1);
    // Two values are pushed for an object, the second being the address of the engine's instance,
    // and OBJcreate leaves one object in their place. After three objects the stack has therefore
    // grown by three entries, which is what the accessors and dropObjects count on.
    ASSERT_EQ(ww->MMpush(m, ITOO(77)), 0);
    ASSERT_EQ(zelm::pushPointer(m, scene), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), -1, 0), 0);
    // The order of this list fixes the stack offsets: `second` is made last and ends on top, at
    // offset 0.
    for (KQ7::SViewPort* viewport : {first, second}) {
      ASSERT_EQ(ww->MMpush(m, NIL), 0);
      ASSERT_EQ(zelm::pushPointer(m, viewport), 0);
      ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7VPTYPE, reinterpret_cast<intptr_t>(viewport), -1, 0), 0);
    }
  }
  // Offsets count from the top of the stack, so these three accessors hold while nothing else lies
  // above the objects. In call(native, {firstObject()}) the arguments are evaluated before
  // callWith pushes anything, so the offsets are still right there.
  int32_t sceneObject() const { return ww->MMget(m, 2); }
  int32_t firstObject() const { return ww->MMget(m, 1); }
  int32_t secondObject() const { return ww->MMget(m, 0); }

  // The native's result for the scene object (or `sceneValue`) and these further arguments.
  int32_t call(Native native, std::initializer_list<int32_t> args) { return callWith(native, sceneObject(), args); }
  // The scene goes in first and lies deepest, then the arguments from left to right. The native
  // takes them off and leaves one result, which is pulled here, so the stack is as high after the
  // call as before it. The checks are EXPECTs because an ASSERT can't be used in a function that
  // returns a value.
  int32_t callWith(Native native, int32_t sceneValue, std::initializer_list<int32_t> args) {
    EXPECT_EQ(ww->MMpush(m, sceneValue), 0);
    for (int32_t arg : args) EXPECT_EQ(ww->MMpush(m, arg), 0);
    // A refusal is not a failure of the native: it still returns 0 and says no through a NIL
    // result.
    EXPECT_EQ(native(m), 0);
    return ww->MMpull(m);
  }
  // Decodes the result without looking for NIL, so it suits getters that are expected to answer.
  // Where 0 is expected the tests compare the raw word with ITOO(0) instead, since a float zero
  // and an integer zero are the same word.
  float floatOf(Native native) { return OTOF(call(native, {})); }
  // The fields come back as raw words, to be decoded by the caller with OTOF or OTOI. A NIL or
  // another value that is no reference gives an empty vector, so a check of the size or of the
  // whole vector fails without a fetch from a bad address.
  std::vector<int32_t> fields(int32_t tuple) const {
    std::vector<int32_t> out;
    if (!ISREF(tuple)) return out;
    for (int i = 0; i < ww->MMsize(m, OTOP(tuple)); i++) out.push_back(ww->MMfetch(m, OTOP(tuple), i));
    return out;
  }
  // Year, month, day, hour, minute, second, in the order of the native's tuple. A NIL answer gives
  // an empty vector, which differs from any six expected numbers.
  std::vector<int> dateOf() {
    std::vector<int> out;
    for (int32_t field : fields(call(KQ7::KQ7EnvironmentGetDateTime, {}))) out.push_back(OTOI(field));
    return out;
  }
  // The text starts as "nil", so a value from which stringArg takes no text is compared, and
  // printed, as that word.
  std::string textOf(int32_t value) const {
    std::string text = "nil";
    zelm::stringArg(m, value, text);
    return text;
  }
  // Takes off the three objects that bindObjects left. The object accessors must not be used after
  // this.
  void dropObjects() {
    for (int i = 0; i < 3; i++) ww->MMpull(m);
  }
};

// The new values are read before the first setter runs. The setters then differ in what they make
// of NIL: the wind direction, the switch and the humidity refuse it, the time factor reads it as 0
// and the date reads it as "keep this field".
TEST_F(EnvironmentNativesTest, ANewEnvironmentAndItsSettersWithTheirNilRules) {
  onVm([&] {
    bindObjects();
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetLatitude), 45);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetLongitude, {}), ITOO(0));
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetWindSpeed), 1);
    const std::vector<int32_t> wind = fields(call(KQ7::KQ7EnvironmentGetWindDirection, {}));
    ASSERT_EQ(wind.size(), 2u);
    EXPECT_FLOAT_EQ(OTOF(wind[0]), 1);
    EXPECT_EQ(wind[1], ITOO(0));
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetHumidity), 25);
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetTimeSpeedFactor), 1);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetPaused, {}), ITOO(0));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetEnable, {}), ITOO(0));
    EXPECT_EQ(dateOf(), (std::vector<int>{2000, 1, 1, 12, 0, 0}));

    // The direction is stored with length 1: (3, 4) has length 5 and is read back as (0.6, 0.8).
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetWindDirection, {FTOO(3), FTOO(4)}), ITOO(1));
    // One NIL is enough to refuse the pair. The other component isn't stored either, as the next
    // read still gives 0.6 and 0.8.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetWindDirection, {NIL, FTOO(1)}), NIL);
    const std::vector<int32_t> normalised = fields(call(KQ7::KQ7EnvironmentGetWindDirection, {}));
    EXPECT_FLOAT_EQ(OTOF(normalised[0]), 0.6f);
    EXPECT_FLOAT_EQ(OTOF(normalised[1]), 0.8f);
    // Here NIL is accepted and means 0, a factor at which the clock stands still.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetTimeSpeedFactor, {NIL}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetTimeSpeedFactor, {}), ITOO(0));
    // The five NIL fields keep their values and the hour alone changes: 12:00:00 becomes 15:00:00
    // on the same day.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetDateTime, {NIL, NIL, NIL, ITOO(15), NIL, NIL}), ITOO(1));
    EXPECT_EQ(dateOf(), (std::vector<int>{2000, 1, 1, 15, 0, 0}));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetEnable, {ITOO(1)}), ITOO(1));
    // The value 2 is accepted but doesn't count as true: the environment, switched on by the line
    // before, reads as off afterwards.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetEnable, {ITOO(2)}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetEnable, {}), ITOO(0));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetEnable, {NIL}), NIL);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetPaused, {ITOO(1)}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetPaused, {}), ITOO(1));
    // Out of range is not refused but clamped: 250 is stored as 100, the top of the range.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetHumidity, {FTOO(250)}), ITOO(1));
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetHumidity), 100);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetHumidity, {NIL}), NIL);
    // A wind speed that is not a number is accepted and stored as 0, so it can't spread into later
    // calculations.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetWindSpeed, {FTOO(std::nanf(""))}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetWindSpeed, {}), ITOO(0));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetLatitude, {FTOO(-12.5f)}), ITOO(1));
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetLatitude), -12.5f);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetLongitude, {FTOO(7)}), ITOO(1));
    EXPECT_FLOAT_EQ(floatOf(KQ7::KQ7EnvironmentGetLongitude), 7);
    // A NIL scene is answered with NIL and without a log line, unlike an object whose scene has
    // been destroyed, which does log.
    EXPECT_EQ(callWith(KQ7::KQ7EnvironmentGetHumidity, NIL, {}), NIL);
    EXPECT_FALSE(logged("Scene instance is NULL"));
    dropObjects();
    root().DeleteScene(scene);
  });
}

TEST_F(EnvironmentNativesTest, RegistrationsAnswerOnceAndListTheViewportObjects) {
  onVm([&] {
    bindObjects();
    // With nothing registered the answer is NIL, the empty list, and not a tuple of no fields.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetRegisteredViewports, {}), NIL);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentRegisterViewport, {firstObject()}), ITOO(1));
    // A duplicate is answered with NIL and the count stays at one. The environment's own
    // RegisterViewport raises an error for it, but no exception may reach the log here, which is
    // checked below.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentRegisterViewport, {firstObject()}), NIL);
    // Taking out a viewport that was never registered still answers 1.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentUnregisterViewport, {secondObject()}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentRegisterViewport, {NIL}), NIL);
    EXPECT_FALSE(logged("An exception"));
    const std::vector<int32_t> list = fields(call(KQ7::KQ7EnvironmentGetRegisteredViewports, {}));
    // A list cell has two fields, the head and the rest. One registered viewport gives one cell:
    // its object, then NIL for the end.
    ASSERT_EQ(list.size(), 2u);
    // The list holds the very object the script registered, compared here as a word, and not a new
    // object for the same viewport.
    EXPECT_EQ(list[0], firstObject());
    EXPECT_EQ(list[1], NIL);
    EXPECT_TRUE(scene->GetEnvironment()->IsRegisteredViewport(first));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentUnregisterViewport, {firstObject()}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetRegisteredViewports, {}), NIL);
    // A viewport object whose viewport is gone.
    window->DeleteViewport(second);
    // The object is still on the stack after its viewport was deleted. The answer is NIL as for a
    // NIL argument, but this case also writes a log line that names the native.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentRegisterViewport, {secondObject()}), NIL);
    EXPECT_TRUE(logged("KQ7EnvironmentRegisterViewport: Viewport instance is NULL"));
    dropObjects();
    window->DeleteViewport(first);
    root().DeleteScene(scene);
  });
}

TEST_F(EnvironmentNativesTest, LightColoursAndTheMoonsTexture) {
  onVm([&] {
    bindObjects();
    // The fields are 8 bits from bit 23, 8 from bit 15, 8 from bit 7 and the low 7 bits. 0x5A is
    // 90 and fits below 128, so the fields don't overlap.
    const int colour = (200 << 23) | (100 << 15) | (51 << 7) | 0x5A;
    // The setter and the getter go through a colour of floats, which can round a field. The
    // expected value makes the same trip there and back, so the rounding is on both sides of the
    // comparison.
    const int expected = KQ7::ConversionTools::OgreToZelmColorRGBA(KQ7::ConversionTools::ZelmToOgreColorRGBA(colour));
    for (auto natives : {std::make_pair(KQ7::KQ7SunSetLightColor, KQ7::KQ7SunGetLightColor),
                         std::make_pair(KQ7::KQ7MoonSetLightColor, KQ7::KQ7MoonGetLightColor)}) {
      EXPECT_EQ(call(natives.first, {ITOO(colour)}), ITOO(1));
      // The red field reaches bit 30: the script's 31-bit integer carries the same bits.
      EXPECT_EQ(call(natives.second, {}), ITOO(expected));
      EXPECT_EQ(call(natives.first, {NIL}), NIL);
    }
    // A check on the test itself: the sun's starting colour must encode differently from the
    // expected one, or a setter that did nothing would pass.
    const int sunDefault = KQ7::ConversionTools::OgreToZelmColorRGBA(Ogre::ColourValue(0.8f, 0.8f, 0.8f, 1));
    EXPECT_NE(sunDefault, expected);

    // The same sequence as in callWith, written out: sceneObject() is read before the push moves
    // the offsets.
    ASSERT_EQ(ww->MMpush(m, sceneObject()), 0);
    ASSERT_EQ(KQ7::KQ7MoonGetTexturePath(m), 0);
    EXPECT_EQ(textOf(ww->MMpull(m)), "SkyX_Moon.png");
    EXPECT_EQ(call(KQ7::KQ7MoonSetTexturePath, {NIL}), NIL);
    EXPECT_TRUE(logged("KQ7MoonSetTexturePath: texture path not provided!"));
    // The string is built on top of the stack and pulled off again, so that call() can push the
    // scene below it.
    ASSERT_EQ(ww->Mpushstrbloc(m, "moon/phase.png"), 0);
    const int32_t path = ww->MMpull(m);
    EXPECT_EQ(call(KQ7::KQ7MoonSetTexturePath, {path}), ITOO(1));
    // Read from the moon itself and not through the getter, which shows that the setter reached
    // the engine's object.
    EXPECT_EQ(scene->GetEnvironment()->GetMoon()->GetTextureName(), "moon/phase.png");
    dropObjects();
    root().DeleteScene(scene);
  });
}

// Calls the native from inside the frame, as a buffer's render callback does.
struct CallInFrame : Ogre::RenderTargetListener {
  // Set this before a frame is drawn with the listener attached: calling an empty std::function
  // throws.
  std::function<void()> body;
  // Ogre calls this before it updates the viewports of the target, so `body` runs with the frame
  // under way.
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { body(); }
};

TEST_F(EnvironmentNativesTest, TheClockAtSpeedTheRefusalInAFrameAndADestroyedScene) {
  onVm([&] {
    bindObjects();
    // At 86400 one second of real time moves the clock by a whole day.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentSetTimeSpeedFactor, {FTOO(86400)}), ITOO(1));
    // The first number of the event is the time since the last event, the second the time since
    // the last frame. With 0 and 1 the clock moves one day, from 1 to 2 January at noon, so it
    // goes by the second number.
    scene->GetEnvironment()->frameStarted(Ogre::FrameEvent{0.0f, 1.0f});
    EXPECT_EQ(dateOf(), (std::vector<int>{2000, 1, 2, 12, 0, 0}));

    CallInFrame inFrame;
    // Starts at a value that is neither NIL nor a success, so the NIL found later proves that the
    // callback ran and was refused.
    int32_t answer = ITOO(7);
    inFrame.body = [&] { answer = call(KQ7::KQ7EnvironmentSetEnable, {ITOO(1)}); };
    // The target keeps a bare pointer to this local listener, so it has to be removed before the
    // lambda ends.
    window->GetOgreRenderWindowPointer()->addListener(&inFrame);
    root().Update();
    window->GetOgreRenderWindowPointer()->removeListener(&inFrame);
    EXPECT_EQ(answer, NIL);
    EXPECT_TRUE(logged("KQ7EnvironmentSetEnable: Can not be called in a render callback"));
    // The refusal came before any change: the switch is still off.
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetEnable, {}), ITOO(0));

    // Here the scene goes while its object is still on the stack, the reverse of the other tests.
    // The natives are then called with an object whose scene no longer exists.
    window->DeleteViewport(first);
    window->DeleteViewport(second);
    root().DeleteScene(scene);
    EXPECT_EQ(call(KQ7::KQ7EnvironmentGetWindSpeed, {}), NIL);
    EXPECT_TRUE(logged("KQ7EnvironmentGetWindSpeed: Scene instance is NULL"));
    ASSERT_EQ(ww->MMpush(m, sceneObject()), 0);
    ASSERT_EQ(KQ7::KQ7MoonGetTexturePath(m), 0);
    EXPECT_EQ(ww->MMpull(m), NIL);
    EXPECT_TRUE(logged("KQ7MoonGetTexturePath: Scene instance is NULL"));
    dropObjects();
  });
}

}  // namespace
