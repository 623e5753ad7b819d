// The engine's configuration keys (see KQ7Config.h). Values sit at fixed positions after their key
// (the key's length plus one separator), as the engine writes them.
#include "KQ7Config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "plugin_files.h"

namespace KQ7 {

namespace {

// Reads the renderer, antialiasing, stereo and vsync settings from a text file and writes them
// back when some were absent. ParseConfig collects values in locals, fills the gaps with defaults,
// lets the caller's selector set up the renderer, and then calls WriteConfig, which replaces the
// engine's own lines and keeps the rest.
const int OPENGL = 2;

std::string lower(std::string s) {
  // Goes through unsigned char because tolower is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool isOn(const std::string& value) {
  const std::string v = lower(value);
  return v == "1" || v == "yes" || v == "true" || v == "on";
}

bool contains(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

float readFloat(const std::string& text) {
  std::istringstream in(text);
  // Text that does not start with a number gives 0.
  float value = 0.0f;
  in >> value;
  return value;
}

}  // namespace

std::string RenderSystemWord(int renderSystem) {
  switch (renderSystem) {
    case 0: return "DirectX9";
    case 1: return "DirectX11";
    case 2: return "OpenGL";
    case 4: return "Vulkan";
    case 5: return "Metal";
    case 6: return "Tiny";
    // Covers -1, the value for no renderer chosen yet; WriteConfig then leaves the renderer line
    // out.
    default: return "";
  }
}

std::string ChooseConfigFile(const std::string& userDir, const std::string& execDir) {
  const std::string user = userDir + "/vbquser.ini";
  // Opening for reading is the test, so a user file that exists but cannot be read also falls back
  // to the one in execDir.
  if (FILE* f = fopen(user.c_str(), "r")) {
    fclose(f);
    return user;
  }
  return execDir + "/vbq.ini";
}

void ParseConfig(const std::string& path, ConfigState& state, const RenderSystemSelector& select) {
  // -1 marks a key not seen yet, which keeps it apart from a value that was read as 0.
  int renderer = -1;
  std::string fsaa;
  int quadBuffer = -1;
  bool focalSeen = false, eyeSeen = false, rewrite = false;
  std::ifstream in(path);
  if (!in) {
    renderer = OPENGL;
    quadBuffer = 0;
    rewrite = true;
  } else {
    std::string line;
    while (std::getline(in, line)) {
      // Cuts comments off first, so a key behind a # is not taken as a setting.
      size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
      if (contains(line, "KQ7Renderer")) {
        if (contains(line, "OpenGL")) renderer = 2;
        else if (contains(line, "Vulkan")) renderer = 4;
        else if (contains(line, "Tiny")) renderer = 6;
        else if (contains(line, "Metal")) renderer = 5;
      }
      // "3DFSAA" has 6 characters and a separator follows, so "3DFSAA 4" yields "4" from position
      // 7. The size test skips a key without a value. When a key is repeated, the last line wins.
      if (contains(line, "3DFSAA") && line.size() > 7) fsaa = line.substr(7);
      if (contains(line, "VSYNC") && line.size() > 6 && isOn(line.substr(6))) state.vsync = true;
      if (contains(line, "QuadBuffer") && line.size() > 11) quadBuffer = isOn(line.substr(11)) ? 1 : 0;
      if (contains(line, "FocalLength") && line.size() > 12) {
        state.focalLength = readFloat(line.substr(12));
        focalSeen = true;
      }
      if (contains(line, "EyeSeparation") && line.size() > 14) {
        state.eyeSeparation = readFloat(line.substr(14));
        eyeSeen = true;
      }
    }
    // Also reached for a renderer word the loop does not know, such as DirectX11.
    if (renderer == -1) {
      renderer = OPENGL;
      rewrite = true;
    }
    if (quadBuffer == -1) {
      quadBuffer = 0;
      rewrite = true;
    }
    if (!focalSeen || !eyeSeen) rewrite = true;
  }
  if (fsaa.empty()) {
    fsaa = "0";
    rewrite = true;
  }
  state.defaultFSAA = fsaa;
  // A renderer already chosen is kept. The selector has to run before WriteConfig, which stores
  // state.renderSystem.
  if (state.renderSystem == -1) select(state, renderer, quadBuffer == 1);
  if (rewrite) WriteConfig(path, state);
}

bool WriteConfig(const std::string& path, const ConfigState& state) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream text;
  bool hasQuadBuffer = false;
  std::string line;
  while (std::getline(in, line)) {
    // These lines are dropped here and added again at the end with current values, so repeated
    // writes do not pile up duplicates.
    if (contains(line, "KQ7Renderer") || contains(line, "3DFSAA") || contains(line, "FocalLength") ||
        contains(line, "EyeSeparation")) {
      continue;
    }
    if (contains(line, "QuadBuffer")) hasQuadBuffer = true;
    text << line << "\n";
  }
  // Closed before the same path is replaced, as Windows can refuse to replace an open file.
  in.close();
  const std::string word = RenderSystemWord(state.renderSystem);
  if (!word.empty()) text << "KQ7Renderer " << word << "\n";
  text << "3DFSAA " << state.defaultFSAA << "\n";
  // An existing QuadBuffer line is kept as it stands; the default is added only when there is
  // none.
  if (state.hasOgreRenderSystem && !hasQuadBuffer) text << "QuadBuffer no\n";
  text << "FocalLength " << static_cast<double>(state.focalLength) << "\n";
  text << "EyeSeparation " << static_cast<double>(state.eyeSeparation) << "\n";
  std::string error;
  return zelm::writeFileAtomically(path, text.str(), error);
}

}  // namespace KQ7
