// The root's configuration keys (see KQ7Config.h): the file chosen from the kernel's folders, the
// render system selected at the first reading.
#include "KQ7Root.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {
std::string extraText(const char* name) {
  const char* text = static_cast<const char*>(ww->SCgetExtra(name));
  return text ? text : "";
}
}  // namespace

ConfigState SRoot::configState() const {
  ConfigState state;
  state.renderSystem = renderSystem;
  state.hasOgreRenderSystem = ogreRenderSystem != nullptr;
  state.defaultFSAA = defaultFSAA;
  state.vsync = vsync;
  state.focalLength = focalLength;
  state.eyeSeparation = eyeSeparation;
  return state;
}

void SRoot::takeConfigState(const ConfigState& state) {
  defaultFSAA = state.defaultFSAA;
  vsync = state.vsync;
  focalLength = state.focalLength;
  eyeSeparation = state.eyeSeparation;
}

void SRoot::ParseConfigFile() {
  const std::string path = ChooseConfigFile(extraText("userFilesDir"), extraText("zelmExecDir"));
  ConfigState state = configState();
  ParseConfig(path, state, [this](ConfigState& s, int renderer, bool quadBuffer) {
    // The render system reads the vertical-sync key, so the keys read so far come first.
    takeConfigState(s);
    SetRenderSystem(static_cast<RenderSystem>(renderer), quadBuffer);
    s.renderSystem = renderSystem;
    s.hasOgreRenderSystem = ogreRenderSystem != nullptr;
  });
  takeConfigState(state);
}

void SRoot::WriteConfigFile(const std::string& path) { WriteConfig(path, configState()); }

}  // namespace KQ7
