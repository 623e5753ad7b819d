// The engine's texture blit against plain OGRE's upload of the same pixels, in the same run on one
// display: KQ7::STexture::BlitTexture of a 1024 x 1024 24-bit bitmap into the manual texture of that
// size that the engine's scene makes (every level written, the top one kept for reloads), the same
// through the script native KQ7TextureBlit given a 2D-plugin bitmap value (as the interpreter calls
// it), a 512 x 512 bitmap scaled into that texture beside them, and plain_ogre_blit (beside this
// program) run as a child process before and after, into a texture of the same format. Prints the
// medians and the ratios.
// Run: build/bench/texture_blit/texture_blit [--smoke]
#include <cstring>

#include "KQ7MaterialNatives.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "KQ7Window.h"
#include "blit_pixels.h"
#include "engine_machine.h"
#include "lib2d/bitmap_record.h"
#include "plugin_kernel.h"
#include "peer_figures.h"

namespace {

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke, const std::string& format) {
  return peerMedian(programDir() + "/plain_ogre_blit --child --format " + format + (smoke ? " --smoke" : ""));
}

// The bitmap fields of `side` x `side` pixels of 24 bits, rows unpadded (a multiple of 4 for both sides).
KQ7::ObjBitmap bitmapOf(std::vector<uint8_t>& pixels, int side) {
  KQ7::ObjBitmap bitmap;
  bitmap.width = side;
  bitmap.height = side;
  bitmap.bitsPerPixel = 24;
  bitmap.bytesPerPixel = 3;
  bitmap.bytesPerLine = side * 3;
  bitmap.pixels = pixels.data();
  return bitmap;
}

// The script value of a 2D-plugin bitmap over the pixels, as the 2D plugin lays it out: the value
// block marked 22 whose word 2 refers to the record. NIL when the heap cannot hold it.
int32_t bitmapValue(Mmachine* m, const KQ7::ObjBitmap& bitmap) {
  const int32_t record = MMmallocCLR(m, lib2d::BITMAP_RECORD_WORDS, TYPEBUF);
  if (record < 0) return NIL;
  int32_t* words = lib2d::bitmapRecord(m, record);
  words[lib2d::BMREC_WIDTH] = bitmap.width;
  words[lib2d::BMREC_HEIGHT] = bitmap.height;
  words[lib2d::BMREC_BITS_PER_PIXEL] = bitmap.bitsPerPixel;
  words[lib2d::BMREC_BYTES_PER_PIXEL] = bitmap.bytesPerPixel;
  words[lib2d::BMREC_BYTES_PER_LINE] = bitmap.bytesPerLine;
  lib2d::writeBitmapPointer(words, lib2d::BMREC_PIXELS, bitmap.pixels);
  if (MMpush(m, PTOO(record))) return NIL;
  const int32_t value = MMmallocCLR(m, lib2d::BITMAP_VALUE_WORDS, TYPETAB);
  const int32_t held = MMpull(m);
  if (value < 0) return NIL;
  MMstore(m, value, lib2d::BMVALUE_MARK, lib2d::BITMAP_VALUE_MARK);
  MMstore(m, value, lib2d::BMVALUE_SPARE, NIL);
  MMstore(m, value, lib2d::BMVALUE_RECORD, held);
  MMstore(m, value, lib2d::BMVALUE_FILE, NIL);
  return PTOO(value);
}

int (*blitNative())(Mmachine*) {
  for (size_t i = 0; i < KQ7::natKQ7MatCount; i++) {
    if (!strcmp(KQ7::natKQ7Mat[i].name, "KQ7TextureBlit")) return reinterpret_cast<int (*)(Mmachine*)>(KQ7::natKQ7Mat[i].value);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = blitCounts(argc, argv);
  const bool smoke = counts.frames < 20;
  double ms = -1, nativeMs = -1, scaledMs = -1;
  std::string format;
  unsigned levels = 0;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    KQ7::STexture* texture = scene->CreateTexture("benchGeneral", "blit", "", BLIT_SIDE, BLIT_SIDE);
    int (*native)(Mmachine*) = blitNative();
    if (texture && texture->getOgreTexturePointer() && native) {
      std::vector<uint8_t> pixels = blitPixels();
      KQ7::ObjBitmap bitmap = bitmapOf(pixels, BLIT_SIDE);
      format = Ogre::PixelUtil::getFormatName(texture->getOgreTexturePointer()->getFormat());
      levels = texture->getOgreTexturePointer()->getNumMipmaps();
      ms = medianFrameMs(counts, [&] { texture->BlitTexture(&bitmap); });
      // The native's arguments stay on the stack between calls: the texture's value and the bitmap's.
      Mmachine* m = &mzelm;
      if (!zelm::pushPointer(m, texture)) {
        const int32_t value = bitmapValue(m, bitmap);
        if (value != NIL && !MMpush(m, value)) {
          bool answered = true;
          nativeMs = medianFrameMs(counts, [&] {
            MMpush(m, MMget(m, 1));
            MMpush(m, MMget(m, 1));
            native(m);
            answered = answered && MMpull(m) == ITOO(1);
          });
          if (!answered) nativeMs = -1;
          MMpull(m);
        }
        MMpull(m);
      }
      std::vector<uint8_t> half = blitPixels();
      KQ7::ObjBitmap small = bitmapOf(half, BLIT_SIDE / 2);
      scaledMs = medianFrameMs(counts, [&] { texture->BlitTexture(&small); });
    }
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  if (ms < 0 || nativeMs < 0 || scaledMs < 0) {
    fprintf(stderr, "the engine's run failed\n");
    return 1;
  }
  const double before = runPeer(smoke, format);
  const double after = runPeer(smoke, format);
  if (before < 0 || after < 0) {
    fprintf(stderr, "a peer run failed: %.3f / %.3f\n", before, after);
    return 1;
  }
  const double plain = (before + after) / 2;
  printf("1024 x 1024 24-bit bitmap into %s, %u levels below the top\n", format.c_str(), levels);
  printf("%-32s %10s\n", "blit", "ms/blit");
  printf("%-32s %10.3f\n", "plain OGRE 1.12 blitFromMemory", plain);
  printf("%-32s %10.3f\n", "engine BlitTexture", ms);
  printf("%-32s %10.3f\n", "native KQ7TextureBlit", nativeMs);
  printf("%-32s %10.3f\n", "engine BlitTexture 512 scaled", scaledMs);
  printf("%-32s %10.2f\n", "ratio engine / plain", ms / plain);
  printf("%-32s %10.2f\n", "ratio native / plain", nativeMs / plain);
  return 0;
}
