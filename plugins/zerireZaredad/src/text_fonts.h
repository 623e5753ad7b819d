// The font records of the text natives ("ObjBTFont"): the family registry of the built-in fonts, the
// style constants, the reference texts and the making of built-in and file fonts. The font natives
// and the text layout use them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "freetype_font.h"

namespace btfonts {

struct type {
  int32_t family;
  bool bold;
  bool black;
  bool italic;
};

extern std::map<std::string, type> font_to_cv;
extern bool initialized;

void initialize();
// The entry of `name`, inserted as {0, false, false, false} when there is none.
type& get(const std::string& name);
bool has(const std::string& name);

}  // namespace btfonts

enum : int32_t {
  BT_FONT_BOLD = 1,
  BT_FONT_ITALIC = 16,
  BT_FONT_ANTIALIAS = 256,
  BT_FONT_FILLED = 0,
  BT_FONT_HOLLOW = 4096,
  BT_FONT_SANS = 0,
  BT_FONT_SERIF = 1,
  BT_FONT_SCRIPT = 2,
};

extern const char capsReference[];
extern const std::string fullReference;

struct ObjBTFont {
  int32_t face = 0;
  float scale = 1.0f;
  int32_t thickness = 1;
  int32_t lineType = 16;
  float lineSpacing = 1.0f;
  int32_t margin = 0;
  int32_t fontHeight = 16;
  bool isFreeType = false;
  cv::Size refSize{0, 0};
  std::shared_ptr<bt::freetype::FreeTypeFont> renderer;

  int32_t lineHeight() const;
};

// The style arguments of the creation natives, with their NIL defaults already applied.
struct FontRequest {
  int32_t size = 16;
  int32_t flags = BT_FONT_ANTIALIAS;
  bool hasSpacing = false;
  float spacing = 0.0f;
};

// Largest size the creation natives accept, so that no script asks for glyphs of gigabytes.
constexpr int32_t maxFontSize = 4096;

// A built-in (Hershey) font of the family `name`.
std::unique_ptr<ObjBTFont> makeBuiltinFont(const std::string& name, const FontRequest& request);
// The file a file font loads: the "bi", "b" or "i" variant next to `path` that the flags ask for and
// that exists, else `path` itself.
std::string fontVariantPath(const std::string& path, int32_t flags);
// A file font loaded from `file` (already the chosen variant); null when it does not load.
std::unique_ptr<ObjBTFont> makeFileFont(const std::string& file, const FontRequest& request);
