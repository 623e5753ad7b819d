// The engine's keys in the machine's configuration file ("vbquser.ini" in the user's folder, else
// "vbq.ini" beside the executable): reading them into the root's settings and rewriting the file
// when some are missing. The root's ParseConfigFile runs this with its own fields.
#pragma once

#include <functional>
#include <string>

namespace KQ7 {

// The root's settings that the keys feed; render system -1 means none selected yet.
struct ConfigState {
  int renderSystem = -1;
  bool hasOgreRenderSystem = false;
  std::string defaultFSAA = "2";
  bool vsync = false;
  float focalLength = 1.0f;
  float eyeSeparation = 0.06f;
};

// Selects the render system (the requested value and the quad-buffer switch) and updates the
// state's render system and hasOgreRenderSystem.
using RenderSystemSelector = std::function<void(ConfigState& state, int renderer, bool quadBuffer)>;

// The file the keys are read from: <userDir>/vbquser.ini when it can be read, else <execDir>/vbq.ini.
std::string ChooseConfigFile(const std::string& userDir, const std::string& execDir);
// Reads `path` into `state`, selects the render system when none is selected yet, and rewrites
// the file when keys are missing.
void ParseConfig(const std::string& path, ConfigState& state, const RenderSystemSelector& select);
// Rewrites `path` with the engine's block at its end; an unreadable file is left alone (never
// created), and a write that fails leaves the old file whole. False when nothing was written.
bool WriteConfig(const std::string& path, const ConfigState& state);
// The word the file names a render system by, or "" for none and values without a word.
std::string RenderSystemWord(int renderSystem);

}  // namespace KQ7
