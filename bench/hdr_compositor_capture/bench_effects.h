// What both programs of the HDR, compositor and capture benchmark share: the compositor scripts the
// plain program adds (the engine's HDR definition written out, and a copy through an intermediate
// texture that the engine adds as a script compositor), the screenshot's sizes and the order of the
// figures they print.
#pragma once

#include <OgreDataStream.h>
#include <OgreScriptCompiler.h>

#include "frame_timing.h"

#include <string>

constexpr unsigned int SHOT_WIDTH = 3000, SHOT_HEIGHT = 2000;
// The measures in printing order: frames without effect, with HDR, with the copy compositor, and
// one screenshot.
enum BenchMeasure { PLAIN_FRAME, HDR_FRAME, COPY_FRAME, SCREENSHOT, MEASURE_COUNT };
// The frames each side times for a measure in one round: fewer than one long run, as the rounds
// repeat them and the median of the rounds is what counts.
inline FrameCounts roundCounts(const FrameCounts& c) {
  return c.frames < 300 ? c : FrameCounts{20, 3, 100, c.child};
}
// The request line that asks the plain peer, kept alive between rounds, for each measure.
inline const char* const MEASURE_REQUESTS[MEASURE_COUNT] = {"plain", "hdr", "copy", "shot"};
// The request answered once the peer is set up: its start would weigh on the engine's first measure.
inline const char* const READY_REQUEST = "ready";

inline const char* const COPY_COMPOSITOR = "Bench/Copy";
inline const char* const HDR_COMPOSITOR = "Bench/Hdr";

// The engine's "KQ7/Internal/Hdr" as a script: its twelve textures and thirteen target passes.
inline std::string hdrScript() {
  const std::string t = "KQ7/Internal/Hdr/Input/Texture/";
  std::string s = "compositor " + std::string(HDR_COMPOSITOR) + "\n{\n technique\n {\n";
  const struct {
    const char* name;
    const char* size;
  } textures[] = {{"Previous", "target_width target_height"}, {"lum4", "128 128"}, {"lum3", "64 64"},
                  {"lum2", "16 16"}, {"lum1", "4 4"}, {"lum0", "1 1"}, {"adaptLastLum", "1 1"},
                  {"adaptedLum", "1 1"}, {"key", "1 1"}, {"brightpass", "128 128"}, {"bloom0", "128 128"},
                  {"bloom1", "128 128"}};
  for (const auto& x : textures) s += "  texture " + t + x.name + " " + x.size + " PF_FLOAT32_RGB\n";
  s += "  target " + t + "Previous\n  {\n   input previous\n   shadows off\n  }\n";
  const struct {
    const char* output;
    const char* material;
    const char* inputs[4];
    int id;
  } passes[] = {{"lum4", "Downsample2x2Luminence", {"Previous"}, 994},
                {"lum3", "Downsample3x3", {"lum4"}, 993},
                {"lum2", "Downsample3x3", {"lum3"}, 992},
                {"lum1", "Downsample3x3", {"lum2"}, 991},
                {"lum0", "FinalLuminance", {"lum1"}, 990},
                {"adaptLastLum", "Copy", {"adaptedLum"}, 0},
                {"adaptedLum", "AdaptLuminance", {"lum0", "adaptLastLum"}, 0},
                {"key", "AutoKey", {"lum0"}, 0},
                {"brightpass", "Brightpass", {"Previous", "adaptedLum", "key"}, 800},
                {"bloom1", "GaussianBloom", {"brightpass"}, 701},
                {"bloom0", "GaussianBloom", {"bloom1"}, 700},
                {"", "ToneMapping", {"Previous", "bloom0", "adaptedLum", "key"}, 1000}};
  for (const auto& p : passes) {
    s += *p.output ? "  target " + t + p.output + "\n  {\n" : std::string("  target_output\n  {\n");
    s += "   input none\n   shadows off\n   pass render_quad\n   {\n    material Ogre/Compositor/HDR/" +
         std::string(p.material) + "\n";
    for (int i = 0; i < 4 && p.inputs[i]; i++) s += "    input " + std::to_string(i) + " " + t + p.inputs[i] + "\n";
    if (p.id) s += "    identifier " + std::to_string(p.id) + "\n";
    s += "   }\n  }\n";
  }
  return s + " }\n}\n";
}

inline std::string copyScript() {
  return "compositor " + std::string(COPY_COMPOSITOR) +
         "\n{\n technique\n {\n  texture scene target_width target_height PF_BYTE_RGBA\n"
         "  target scene\n  {\n   input previous\n  }\n  target_output\n  {\n   input none\n"
         "   pass render_quad\n   {\n    material Ogre/Compositor/HDR/Copy\n    input 0 scene\n   }\n  }\n }\n}\n";
}

// Compiles a script held in memory into `group`.
inline void parseScript(const std::string& text, const std::string& name, const std::string& group) {
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(name, const_cast<char*>(text.data()), text.size(), false, true));
  Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, group);
}
