// The HarfBuzz calls of the TrueType fonts, taken from the library at their first call: libharfbuzz
// brings GLib, graphite2 and PCRE2, which every start loaded for a program that never shapes a line.
// Called by freetype_font.cpp under HarfBuzz's own names and declarations; without the library no
// face opens (no shaping font is made) and no glyph comes out.
#include <hb-ft.h>
#include <hb.h>

#include "kits/lazy_library/lazy_library.h"

#define HB_FORWARD(...) LAZY_FORWARD("libharfbuzz.so.0", __VA_ARGS__)
#define HB_FORWARD_VOID(...) LAZY_FORWARD_VOID("libharfbuzz.so.0", __VA_ARGS__)

extern "C" {

HB_FORWARD(hb_buffer_t*, hb_buffer_create, (), (), nullptr)
HB_FORWARD_VOID(hb_buffer_destroy, (hb_buffer_t * buffer), (buffer))
HB_FORWARD_VOID(hb_buffer_reset, (hb_buffer_t * buffer), (buffer))
HB_FORWARD_VOID(hb_buffer_guess_segment_properties, (hb_buffer_t * buffer), (buffer))
HB_FORWARD_VOID(hb_buffer_add_utf8,
                (hb_buffer_t * buffer, const char* text, int text_length, unsigned int item_offset, int item_length),
                (buffer, text, text_length, item_offset, item_length))
HB_FORWARD_VOID(hb_shape, (hb_font_t * font, hb_buffer_t* buffer, const hb_feature_t* features, unsigned int count),
                (font, buffer, features, count))
HB_FORWARD(hb_font_t*, hb_ft_font_create, (FT_Face face, hb_destroy_func_t destroy), (face, destroy), nullptr)
HB_FORWARD_VOID(hb_font_destroy, (hb_font_t * font), (font))

// No glyphs, as for an empty buffer, when the library is missing.
hb_glyph_info_t* hb_buffer_get_glyph_infos(hb_buffer_t* buffer, unsigned int* length) {
  using Infos = hb_glyph_info_t* (*)(hb_buffer_t*, unsigned int*);
  static const auto f = reinterpret_cast<Infos>(lazyLibrarySymbol("libharfbuzz.so.0", "hb_buffer_get_glyph_infos"));
  if (f) return f(buffer, length);
  if (length) *length = 0;
  return nullptr;
}

}  // extern "C"
