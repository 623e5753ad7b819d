// The alpha bitmap of the 2D plugin, the tuple [colour bitmap, alpha layer or NIL, background,
// transparency] that "AlphaBitmap.pkg-1.1" makes: its fields and the reading of its live parts,
// for the plugin's natives and for the other plugins that draw or read alpha bitmaps.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lib2d/bitmap_record.h"
#include "plugin_kernel.h"

namespace lib2d {

// Fields 0 and 1 (ALPHA_COLOUR, ALPHA_LAYER) are named in bitmap_record.h.
constexpr int32_t ALPHA_BACKGROUND = 2;    // a colour integer or NIL
constexpr int32_t ALPHA_TRANSPARENCY = 3;  // a colour integer; NIL or negative means none

// The tuple block of an alpha bitmap value, or -1 for NIL or a value of another shape. Valid until
// the next allocation.
inline int32_t alphaBitmapBlock(Mmachine* m, int32_t value) {
  return zelm::tupleBlock(m, value, ALPHA_TUPLE_FIELDS);
}

// Field `index` (0 to 3) of an alpha bitmap as stored, or NIL for another shape.
inline int32_t alphaField(Mmachine* m, int32_t value, int32_t index) {
  int32_t block = alphaBitmapBlock(m, value);
  return block < 0 ? NIL : ww->MMfetch(m, block, index);
}

// Stores a field; false (nothing stored) for another shape.
inline bool setAlphaField(Mmachine* m, int32_t value, int32_t index, int32_t field) {
  int32_t block = alphaBitmapBlock(m, value);
  if (block < 0) return false;
  ww->MMstore(m, block, index, field);
  return true;
}

// A 24-bit colour bitmap or an 8-bit layer that is alive: false for NIL, a destroyed bitmap or one
// of the other depth (whose pixels the blending loops would address wrongly).
inline bool readLiveComponent(Mmachine* m, int32_t value, int32_t bitsPerPixel, BitmapFields& out) {
  BitmapFields f;
  if (!readLiveBitmap(m, value, f) || f.bitsPerPixel != bitsPerPixel) return false;
  out = f;
  return true;
}

// What an alpha bitmap holds, read at one moment. The pixel pointers are native memory and stay
// valid across allocations until a component is destroyed.
struct AlphaBitmapParts {
  bool colourLive = false;
  BitmapFields colour;
  bool layerLive = false;
  BitmapFields layer;
  int32_t background = NIL;    // the value words as stored
  int32_t transparency = NIL;

  // The size drawn: the colour's, or the smaller of both sizes with a live layer.
  int32_t width() const { return layerLive ? std::min(colour.width, layer.width) : colour.width; }
  int32_t height() const { return layerLive ? std::min(colour.height, layer.height) : colour.height; }
  // The transparency as the blending loops take it: -1 for none.
  int32_t transparencyColour() const { return (transparency & 1) ? -1 : OTOI(transparency); }
};

// Reads an alpha bitmap; false for NIL or a value of another shape (nothing filled then).
inline bool readAlphaBitmap(Mmachine* m, int32_t value, AlphaBitmapParts& out) {
  int32_t block = alphaBitmapBlock(m, value);
  if (block < 0) return false;
  AlphaBitmapParts p;
  p.colourLive = readLiveComponent(m, ww->MMfetch(m, block, ALPHA_COLOUR), 24, p.colour);
  p.layerLive = readLiveComponent(m, ww->MMfetch(m, block, ALPHA_LAYER), 8, p.layer);
  p.background = ww->MMfetch(m, block, ALPHA_BACKGROUND);
  p.transparency = ww->MMfetch(m, block, ALPHA_TRANSPARENCY);
  out = p;
  return true;
}

}  // namespace lib2d
