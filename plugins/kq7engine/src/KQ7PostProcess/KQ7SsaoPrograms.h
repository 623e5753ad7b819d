// The generated fragment programs of the ambient-occlusion chain, one row each, and the one text
// frame that turns a row into shader source. Read by the generators of KQ7::SSsaoHandler.
#pragma once

#include <string>
#include <vector>

namespace KQ7 {

// A texture unit: fed by a compositor's texture (target index) or by a media file.
struct SsaoSampler {
  std::string name;
  std::string compositor;
  std::string texture;
  int target;
  std::string file;
};

// A uniform: bound to an OGRE auto constant when `autoConstant` is set, else given `initial`.
struct SsaoUniform {
  std::string type;
  std::string name;
  std::string autoConstant;
  float initial;
};

// How the program's compositor is laid out: a method renders into the occlusion texture; an output
// draws the viewport's image (some of them also reference the occlusion texture); a G-buffer
// program is drawn by the scene in the G-buffer scheme and has no compositor of its own.
enum class SsaoLayout { METHOD, OUTPUT, OUTPUT_WITH_OCCLUSION, GBUFFER };

struct SsaoProgramRow {
  std::string program;
  std::string material;
  std::string compositor;
  std::vector<SsaoSampler> samplers;
  std::vector<std::string> defines;
  std::vector<SsaoUniform> uniforms;
  std::vector<std::string> inputs;  // "type name, SEMANTIC"; the quad's oUv when empty
  std::string body;
  SsaoLayout layout;
};

// The rows by program name; throws std::out_of_range for a name that has none.
const SsaoProgramRow& SsaoProgram(const std::string& program);
const std::vector<SsaoProgramRow>& SsaoPrograms();

// The six header lines every generated program starts with.
std::string SsaoShaderHeader();
// The whole fragment program text of a row.
std::string SsaoFragmentText(const SsaoProgramRow& row);
// The vertex program of every quad pass of the chain, and the G-buffer pass's (`alpha` for the
// alpha-rejection one, which also passes the texture coordinate on).
std::string SsaoRenderQuadVertexText();
std::string SsaoGBufferVertexText(bool alpha);

}  // namespace KQ7
