// The bitmap widget natives and their package (see KQ7BitmapWidgetNatives.h). The creators bind the
// widget under its viewport's or material's object; the blits check what they read (bitmap records,
// the pixel region of a raw buffer) before the widget sees a byte.
#include "KQ7BitmapWidgetNatives.h"

#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <cstdlib>
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7ConversionTools.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "KQ7WidgetNatives.h"
#include "KQ7Widgets.h"
#include "lib2d/bitmap_record.h"
#include "pixel_regions.h"

namespace KQ7 {

namespace {

// Shared by the creators, which ask SWidgetManager for this type, and by asBitmapWidget, which
// compares GetType() with it. Both sides must use the same name or no widget made here would pass
// the blits.
const char* const BITMAP_WIDGET = "BitmapWidget";
const char* const CREATION_FAILED = "An exception has occurred while creating bitmap widget: %s\n";
// The largest raw buffer side a blit reads.
constexpr int MAX_BUFFER_SIDE = 16384;

// A script passes -1 as well as NIL to mean "not given". NIL is tested first, so OTOI only sees a
// value that is present.
bool nilOrMinusOne(int32_t value) { return value == NIL || OTOI(value) == -1; }

// getSingletonPtr answers null while OGRE has no log manager, and the line is then dropped.
void criticalOgreLine(const char* text) {
  if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr()) logs->logMessage(text, Ogre::LML_CRITICAL);
}

// The scene and name shared by the creators: the scene alive with its object (its channel), the
// name not empty (logged). Null when refused.
SScene* sceneAndChannel(Mmachine* m, int32_t value, int32_t& channel, const char* native = __builtin_FUNCTION()) {
  // As a default argument, __builtin_FUNCTION() gives the name of the calling function. Helpers
  // that sit between a native and handleArg therefore pass `native` on, or their own name would be
  // reported.
  SScene* scene = handleArg<SScene>(m, value, native);
  channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  return channel == NIL ? nullptr : scene;
}

// Only the text decides, not the result of textArg. The callers hand in a fresh, empty string, so
// a value that yields no text is refused in the same way as an empty name.
bool nameArg(Mmachine* m, int32_t value, std::string& name) {
  textArg(m, value, name);
  if (name.empty()) ww->MMechostr(16, "name is NULL \n");
  return !name.empty();
}

// The viewport creators' shared steps; `zOrder` is null for the background form.
int createOnViewport(Mmachine* m, int arity, const int32_t* zOrder, const char* native = __builtin_FUNCTION()) {
  // Index 0 is the last script argument, so positions are counted down from the first. With arity
  // 8 the scene is at 7, the height at 1 and the z order at 0; with arity 7 the scene is at 6 and
  // the height at 0. One body thus serves both forms.
  const int base = arity - 1;
  const int32_t sceneValue = ww->MMget(m, base), viewportValue = ww->MMget(m, base - 1),
                nameValue = ww->MMget(m, base - 2), xValue = ww->MMget(m, base - 3), yValue = ww->MMget(m, base - 4),
                widthValue = ww->MMget(m, base - 5), heightValue = ww->MMget(m, base - 6);
  // Position values are not tested here: a NIL or -1 x or y does not refuse the call, while a side
  // with either value does.
  if (sceneValue == NIL || viewportValue == NIL || nameValue == NIL || nilOrMinusOne(widthValue) ||
      nilOrMinusOne(heightValue)) {
    return leaveResult(m, arity, NIL);
  }
  int32_t channel = NIL;
  SScene* scene = sceneAndChannel(m, sceneValue, channel, native);
  if (!scene) return leaveResult(m, arity, NIL);
  SViewPort* viewport = handleArg<SViewPort>(m, viewportValue, native);
  if (!viewport) {
    ww->MMechostr(16, "vp is NULL \n");
    return leaveResult(m, arity, NIL);
  }
  std::string name;
  if (!nameArg(m, nameValue, name)) return leaveResult(m, arity, NIL);
  // The sides are judged as full integers, before the casts below cut them to 16 bits. Cast first,
  // a width of 65537 would arrive as 1.
  if (!WidgetSidesAccepted(native, OTOI(widthValue), OTOI(heightValue))) return leaveResult(m, arity, NIL);
  const int x = intArg(xValue), y = intArg(yValue);
  const auto width = static_cast<unsigned short>(OTOI(widthValue));
  const auto height = static_cast<unsigned short>(OTOI(heightValue));
  SWidget* widget = nullptr;
  if (!engineCall(16, CREATION_FAILED, [&] {
        SWidgetManager& widgets = SWidgetManager::getSingleton();
        if (zOrder) {
          // NIL and -1 become layer 0, and any other negative loses its sign: -5 gives 5, the same
          // as 5.
          const unsigned int z = nilOrMinusOne(*zOrder) ? 0u : static_cast<unsigned int>(std::abs(OTOI(*zOrder)));
          widget = widgets.CreateWidget(scene, name, x, y, width, height, viewport, z, BITMAP_WIDGET);
        } else {
          widget = widgets.CreateWidget(scene, name, x, y, width, height, viewport, BITMAP_WIDGET);
        }
      })) {
    return leaveResult(m, arity, NIL);
  }
  // createWidget is not told the arity, so the arguments are popped here first. This must stay
  // after the last refusal, since each refusal passes the full arity to leaveResult with the
  // arguments still on the stack.
  for (int i = 0; i < arity; i++) ww->MMpull(m);
  return createWidget(m, channel, widget, KQ7VPTYPE, viewport);
}

// The widget of a blit, logged when its object's widget is gone, and as a bitmap widget, logged
// when it is of another type.
SWidget* liveWidgetArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  // The blits test for NIL before they call this, so the log line marks a value that was given but
  // has no widget behind it.
  SWidget* widget = handleArg<SWidget>(m, value, native);
  if (!widget) ww->MMechostr(16, "widget instance is NULL \n");
  return widget;
}

// The static_cast checks nothing by itself, so the type name has to match first. The widget must
// not be null; callers test it beforehand.
SBitmapWidget* asBitmapWidget(SWidget* widget) {
  if (widget->GetType() == BITMAP_WIDGET) return static_cast<SBitmapWidget*>(widget);
  ww->MMechostr(16, "bad widget type \n");
  return nullptr;
}

// `out` is meaningful only when this returns true. Other depths are refused because the blits hand
// the record on as the colour layer.
bool colourBitmap(Mmachine* m, int32_t value, ObjBitmap& out) {
  return lib2d::readLiveBitmap(m, value, out) && out.bitsPerPixel == 24;
}

// An ObjBuff's bytes-per-pixel value: above 128 the pixels' bytes plus 128 with rows packed end to
// end, else the pixels' bytes with rows padded to 4 bytes.
int64_t strideOf(int32_t width, int32_t given, int32_t bytesPerPixel) {
  // Five pixels of 3 bytes make a row of 15. Given 3, the row is padded to (15 + 3) / 4 * 4 = 16;
  // given 131, it stays 15. With 4 bytes per pixel both forms agree, as the row is already a
  // multiple of 4.
  const int64_t row = int64_t(width) * bytesPerPixel;
  return given > 128 ? row : (row + 3) / 4 * 4;
}

}  // namespace

// The address is passed even when the value is NIL: a non-null pointer selects the CreateWidget
// overload with a z order, and a NIL behind it becomes layer 0.
int KQ7BitmapWidgetCreate(Mmachine* m) {
  const int32_t zOrder = ww->MMget(m, 0);
  return createOnViewport(m, 8, &zOrder);
}

int KQ7BitmapWidgetCreateBackground(Mmachine* m) { return createOnViewport(m, 7, nullptr); }

int KQ7BitmapWidgetCreateOnMaterial(Mmachine* m) {
  const int32_t sceneValue = ww->MMget(m, 7), materialValue = ww->MMget(m, 6), nameValue = ww->MMget(m, 5),
                widthValue = ww->MMget(m, 4), heightValue = ww->MMget(m, 3), techniqueValue = ww->MMget(m, 2),
                passValue = ww->MMget(m, 1), unitValue = ww->MMget(m, 0);
  // An index of -1 ends here without a log line, whereas -2 goes on to the range checks below and
  // is logged. A side is only tested for NIL at this point; its range is left to
  // WidgetSidesAccepted.
  if (sceneValue == NIL || materialValue == NIL || nilOrMinusOne(techniqueValue) || nilOrMinusOne(passValue) ||
      nilOrMinusOne(unitValue) || widthValue == NIL || heightValue == NIL || nameValue == NIL) {
    return leaveResult(m, 8, NIL);
  }
  int32_t channel = NIL;
  SScene* scene = sceneAndChannel(m, sceneValue, channel);
  if (!scene) return leaveResult(m, 8, NIL);
  SMaterial* material = handleArg<SMaterial>(m, materialValue);
  if (!material) {
    ww->MMechostr(16, "material==NULL\n");
    return leaveResult(m, 8, NIL);
  }
  // The pointer may be null, so the next message falls back to the engine's own material name, and
  // the test after it looks at the pointer before asking for its name.
  Ogre::MaterialPtr ogreMaterial = material->getOgreMaterialPointer();
  // A material carries one widget at most: a second creation is refused, and the first widget
  // stays in place.
  if (material->GetAssociatedWidget()) {
    ww->MMechostr(16, "KQ7BitmapWidgetCreateOnMaterial : %s already have a widget on it!\n",
                  ogreMaterial ? ogreMaterial->getName().c_str() : material->GetName().c_str());
    return leaveResult(m, 8, NIL);
  }
  std::string name;
  if (!nameArg(m, nameValue, name)) return leaveResult(m, 8, NIL);
  // The engine wraps OGRE's "BaseWhite" in a copy; either name stands for the protected material.
  if (!ogreMaterial || ogreMaterial->getName() == "BaseWhite" || material->GetName() == "BaseWhite") {
    // A material with no OGRE material behind it ends here too, with the same two messages.
    criticalOgreLine("Can't load Bitmap Control : Material BaseWhite is Protected!");
    ww->MMechostr(16, "Material BaseWhite is Protected \n");
    return leaveResult(m, 8, NIL);
  }
  const int technique = OTOI(techniqueValue), pass = OTOI(passValue), unit = OTOI(unitValue);
  // Each index is checked before it is used for the next lookup: technique, then pass within it,
  // then texture unit within that pass. With 2 techniques, 0 and 1 are accepted and 2 is refused.
  if (technique < 0 || technique >= ogreMaterial->getNumTechniques()) {
    criticalOgreLine("Can't load Bitmap widget : Material has not enough Technique! ");
    return leaveResult(m, 8, NIL);
  }
  Ogre::Technique* ogreTechnique = ogreMaterial->getTechnique(static_cast<unsigned short>(technique));
  if (pass < 0 || pass >= ogreTechnique->getNumPasses()) {
    criticalOgreLine("Can't load Bitmap widget : Material has not enough Pass! ");
    return leaveResult(m, 8, NIL);
  }
  // The technique and pass objects serve only to count what they hold. The widget manager receives
  // the material and the three indices.
  Ogre::Pass* ogrePass = ogreTechnique->getPass(static_cast<unsigned short>(pass));
  if (unit < 0 || unit >= ogrePass->getNumTextureUnitStates()) {
    criticalOgreLine("Can't load Bitmap widget : Material has not enough Texture! ");
    return leaveResult(m, 8, NIL);
  }
  if (!WidgetSidesAccepted("KQ7BitmapWidgetCreateOnMaterial", OTOI(widthValue), OTOI(heightValue))) {
    return leaveResult(m, 8, NIL);
  }
  SWidget* widget = nullptr;
  if (!engineCall(16, CREATION_FAILED, [&] {
        widget = SWidgetManager::getSingleton().CreateWidget(
            scene, name, static_cast<unsigned short>(OTOI(widthValue)), static_cast<unsigned short>(OTOI(heightValue)),
            material, static_cast<unsigned short>(technique), static_cast<unsigned short>(pass),
            static_cast<unsigned short>(unit), BITMAP_WIDGET);
      })) {
    return leaveResult(m, 8, NIL);
  }
  // As in createOnViewport, the eight arguments leave the stack before createWidget, once nothing
  // can refuse any more.
  for (int i = 0; i < 8; i++) ww->MMpull(m);
  return createWidget(m, channel, widget, KQ7MATERIAL, material);
}

int KQ7BitmapWidgetBlit(Mmachine* m) {
  const int32_t bitmapValue = ww->MMget(m, 0), widgetValue = ww->MMget(m, 1);
  if (bitmapValue == NIL || widgetValue == NIL) return leaveResult(m, 2, NIL);
  SWidget* widget = liveWidgetArg(m, widgetValue);
  ObjBitmap colour;
  if (!widget || !colourBitmap(m, bitmapValue, colour)) return leaveResult(m, 2, NIL);
  SBitmapWidget* bitmapWidget = asBitmapWidget(widget);
  // The widget receives the address of a local record, which is valid only for the duration of
  // this call. An exception in the update is answered with NIL, success with 1.
  if (!bitmapWidget || !engineCall(16, EXCEPTION_LINE, [&] { bitmapWidget->UpdateRawData(&colour); })) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

// The alpha layer, when the pair holds one, is an 8-bit bitmap of the colour bitmap's size.
int KQ7BitmapWidgetBlitAlpha(Mmachine* m) {
  const int32_t pair = ww->MMget(m, 0), widgetValue = ww->MMget(m, 1);
  if (pair == NIL || widgetValue == NIL) return leaveResult(m, 2, NIL);
  SWidget* widget = liveWidgetArg(m, widgetValue);
  ObjBitmap colour, alpha;
  // Field 0 of the pair is the colour bitmap and field 1 the alpha. The pair was tested for NIL
  // above, so both fields are read from a real value.
  if (!widget || !colourBitmap(m, fieldOf(m, pair, 0), colour)) return leaveResult(m, 2, NIL);
  const int32_t alphaValue = fieldOf(m, pair, 1);
  const bool withAlpha = alphaValue != NIL;
  // A NIL alpha is allowed and means colour only. An alpha that is present but does not fit
  // refuses the whole blit: a 64 x 32 colour bitmap needs a 64 x 32 alpha of 8 bits, and nothing
  // is drawn otherwise.
  if (withAlpha && (!lib2d::readLiveBitmap(m, alphaValue, alpha) || alpha.bitsPerPixel != 8 ||
                    alpha.width != colour.width || alpha.height != colour.height)) {
    return leaveResult(m, 2, NIL);
  }
  SBitmapWidget* bitmapWidget = asBitmapWidget(widget);
  if (!bitmapWidget || !engineCall(16, EXCEPTION_LINE, [&] {
        bitmapWidget->UpdateRawData(&colour, withAlpha ? &alpha : nullptr);
      })) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BitmapWidgetBlitBuffer(Mmachine* m) {
  const int32_t bppValue = ww->MMget(m, 0), heightValue = ww->MMget(m, 1), widthValue = ww->MMget(m, 2),
                buffer = ww->MMget(m, 3), widgetValue = ww->MMget(m, 4);
  if (bppValue == NIL || heightValue == NIL || widthValue == NIL || buffer == NIL || widgetValue == NIL) {
    return leaveResult(m, 5, NIL);
  }
  SWidget* live = liveWidgetArg(m, widgetValue);
  SBitmapWidget* widget = live ? asBitmapWidget(live) : nullptr;
  if (!widget) return leaveResult(m, 5, NIL);
  const int32_t given = OTOI(bppValue);
  // 131 means 3 bytes with packed rows, and 3 means 3 bytes with padded rows. 128 itself is not
  // above the limit, so it stays 128 and is refused below.
  const int32_t bytesPerPixel = given > 128 ? given - 128 : given;
  // Depths of 2 bytes or less, 130 included, answer 1 and leave the widget as it was. This comes
  // before the size checks, so the sides are not looked at in that case.
  if (bytesPerPixel <= 2) return leaveResult(m, 5, ITOO(1));
  const int32_t width = OTOI(widthValue), height = OTOI(heightValue);
  // Only 3 and 4 bytes per pixel remain. With both sides capped, the largest row is 16384 * 4 =
  // 65536 bytes, and 16384 such rows make 1073741824 bytes.
  if (bytesPerPixel > 4 || width < 1 || height < 1 || width > MAX_BUFFER_SIDE || height > MAX_BUFFER_SIDE) {
    return leaveResult(m, 5, NIL);
  }
  const zelm::PixelLayout layout{width, height, bytesPerPixel, strideOf(width, given, bytesPerPixel)};
  // The layout says how much memory the update will read, so it has to be complete before the
  // buffer is asked for its pixels. A null answer refuses the blit.
  const uint8_t* pixels = zelm::objBuffFor(m, "KQ7BitmapWidgetBlitBuffer", buffer, layout);
  if (!pixels) return leaveResult(m, 5, NIL);
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        widget->UpdateRawData(pixels, width, height, bytesPerPixel, static_cast<size_t>(layout.span()),
                              static_cast<size_t>(layout.stride));
      })) {
    return leaveResult(m, 5, NIL);
  }
  return leaveResult(m, 5, ITOO(1));
}

// The number in each row is the count of arguments its native takes off the stack, so it must
// change together with the type string and the native's leaveResult calls. The header's extern
// declaration gives this const array external linkage.
const NativeDefinition natKQ7BmpWidget[] = {
    {"KQ7BitmapWidgetCreate", 8, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I I] KQ7_WIDGET",
     NATIVE_FUNCTION(KQ7BitmapWidgetCreate)},
    {"KQ7BitmapWidgetCreateBackground", 7, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I] KQ7_WIDGET",
     NATIVE_FUNCTION(KQ7BitmapWidgetCreateBackground)},
    {"KQ7BitmapWidgetCreateOnMaterial", 8, "fun [KQ7_SCENE KQ7_MATERIAL S I I I I I] KQ7_WIDGET",
     NATIVE_FUNCTION(KQ7BitmapWidgetCreateOnMaterial)},
    {"KQ7BitmapWidgetBlit", 2, "fun [KQ7_WIDGET ObjBitmap] I", NATIVE_FUNCTION(KQ7BitmapWidgetBlit)},
    {"KQ7BitmapWidgetBlitAlpha", 2, "fun [KQ7_WIDGET AlphaBitmap] I", NATIVE_FUNCTION(KQ7BitmapWidgetBlitAlpha)},
    {"KQ7BitmapWidgetBlitBuffer", 5, "fun [KQ7_WIDGET ObjBuff I I I] I", NATIVE_FUNCTION(KQ7BitmapWidgetBlitBuffer)},
};
// Computed here because the header declares the array without a size, so sizeof could not be
// applied to it elsewhere.
const size_t natKQ7BmpWidgetCount = sizeof natKQ7BmpWidget / sizeof natKQ7BmpWidget[0];

int ZELMloadBitmapWidget(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7BmpWidget.pkg", static_cast<int32_t>(natKQ7BmpWidgetCount), natKQ7BmpWidget);
}

// The package keeps nothing of its own to release.
int ZELMfreeBitmapWidget() { return 0; }

}  // namespace KQ7
