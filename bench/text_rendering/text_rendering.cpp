// Times a 60-character line drawn 1,000 times with a file font at 24 pixels, blended, against a
// plain FreeType loop drawing the same glyphs at the same places (load, render and blend each glyph,
// no cache), and a built-in font line placed and drawn by the text layout against cv::putText, in
// the same run. Run: bench/text_rendering/run
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

#include "../common/best_time.h"
#include "text_layout.h"

namespace {

constexpr int ROUNDS = 7;
constexpr int DRAWS = 1000;
const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 again";

// The plain loop: every glyph loaded and rendered again at each draw, blended like the renderer.
void plainFreeType(FT_Face face, cv::Mat& image, int height, const cv::Scalar& colour) {
  int penX = 0;
  const int baseline = height;
  for (unsigned char c : line) {
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    for (int r = 0; r < int(b.rows); r++) {
      int y = baseline - slot->bitmap_top + r;
      if (y < 0 || y >= image.rows) continue;
      uint8_t* row = image.ptr<uint8_t>(y);
      for (int col = 0; col < int(b.width); col++) {
        int x = penX + slot->bitmap_left + col;
        int v = b.buffer[r * b.pitch + col];
        if (v == 0 || x < 0 || x >= image.cols) continue;
        double alpha = v / 255.0;
        uint8_t* p = row + x * 3;
        for (int k = 0; k < 3; k++) p[k] = uint8_t(int(alpha * colour[k] + p[k] * (1.0 - alpha)));
      }
    }
    penX += int(slot->advance.x >> 6);
  }
}

void row(const char* what, double ours, double peer, const char* peerName, double target) {
  std::printf("%-34s %8.2f ms  %-22s %8.2f ms  ratio %5.2f  (target %.1f)\n", what, ours, peerName, peer, ours / peer,
              target);
}

}  // namespace

int main() {
  const cv::Scalar colour(30, 140, 250);
  cv::Mat ours(40, 900, CV_8UC3, cv::Scalar::all(0)), peer = ours.clone();

  auto renderer = bt::freetype::createFreeTypeFont();
  FT_Library library;
  FT_Face face;
  if (!renderer->loadFontData(fontFile, 0) || FT_Init_FreeType(&library) || FT_New_Face(library, fontFile, 0, &face)) {
    std::fprintf(stderr, "cannot open %s\n", fontFile);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 24, 24);
  const double fileOurs = bestMs(ROUNDS, [&] {
    for (int i = 0; i < DRAWS; i++) renderer->putText(ours, line, {0, 0}, 24, colour, -1, 16, false);
  });
  const double filePeer = bestMs(ROUNDS, [&] {
    for (int i = 0; i < DRAWS; i++) plainFreeType(face, peer, 24, colour);
  });
  row("file font, 24 px, blended", fileOurs, filePeer, "plain FreeType loop", 1.2);

  FontRequest request;
  request.size = 24;
  std::unique_ptr<ObjBTFont> builtin = makeBuiltinFont("arial", request);
  const double builtinOurs = bestMs(ROUNDS, [&] {
    for (int i = 0; i < DRAWS; i++) {
      PlacedLine placed = anchorTextLine(*builtin, line, {0, 0}, BT_TEXT_VERT_TOP);
      drawTextLine(ours, *builtin, placed.text, placed.origin, colour);
    }
  });
  const double builtinPeer = bestMs(ROUNDS, [&] {
    for (int i = 0; i < DRAWS; i++) {
      cv::putText(peer, line, {0, 30}, builtin->face, builtin->scale, colour, builtin->thickness, builtin->lineType);
    }
  });
  row("built-in font line at a point", builtinOurs, builtinPeer, "cv::putText", 1.1);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
