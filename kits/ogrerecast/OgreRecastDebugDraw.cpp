// recastnavigation's debug drawing into an Ogre::ManualObject (see OgreRecastDebugDraw.h).
#include "OgreRecastDebugDraw.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>

namespace {

// Turns recastnavigation's debug primitives into sections of one manual object. Between begin and
// end the vertex overloads all lead to the one taking three coordinates and a colour, which emits
// a corner at once or holds it until a quad is complete; texture coordinates are dropped, and
// vertices sent while no section is open are ignored. Each begin asks for the shared material, and
// the first request builds it with its two programs, all in one resource group so that names and
// the shader header resolve together.
const char* const VERTEX_SOURCE = R"(#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>
OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)
MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 colour, COLOR)
OUT(vec4 vertexColour, COLOR)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    vertexColour = colour;
}
)";

const char* const FRAGMENT_SOURCE = R"(#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>
MAIN_PARAMETERS
IN(vec4 vertexColour, COLOR)
MAIN_DECLARATION
{
    gl_FragColor = vertexColour;
}
)";

// The programs include the dialect's header, which OGRE finds only in the program's own group: the
// programs live in the group that holds it.
Ogre::String shaderGroup() {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  try {
    // OGRE throws when no group holds the header; the default group then stands in, so callers
    // still get a group name to look up and create in.
    return groups.findGroupContainingResource("OgreUnifiedShader.h");
  } catch (const Ogre::Exception&) {
    return Ogre::RGN_DEFAULT;
  }
}

// The program of the name in the group, made from the source when the group does not have it yet.
void program(const Ogre::String& name, const Ogre::String& group, Ogre::GpuProgramType type, const char* source) {
  Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  // Creating a second resource of the same name in a group makes OGRE throw, so an existing
  // program is kept as it is.
  if (programs.getByName(name, group)) return;
  Ogre::HighLevelGpuProgramPtr made = programs.createProgram(name, group, "glsl", type);
  made->setSource(source);
  if (type == Ogre::GPT_VERTEX_PROGRAM) {
    // The name must match the uniform in the vertex source. OGRE then refreshes the matrix for
    // each object drawn; the fragment source has no uniform to bind.
    made->getDefaultParameters()->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  }
}

}  // namespace

Ogre::MaterialPtr OgreRecastDebugDraw::material() {
  static const Ogre::String name = "OgreRecast/DebugDraw";
  const Ogre::String group = shaderGroup();
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  if (Ogre::MaterialPtr known = materials.getByName(name, group)) return known;
  // Both programs have to exist before the pass below refers to them by name.
  program("OgreRecast/DebugDraw_vp", group, Ogre::GPT_VERTEX_PROGRAM, VERTEX_SOURCE);
  program("OgreRecast/DebugDraw_fp", group, Ogre::GPT_FRAGMENT_PROGRAM, FRAGMENT_SOURCE);
  Ogre::MaterialPtr made = materials.create(name, group);
  Ogre::Pass* pass = made->getTechnique(0)->getPass(0);
  pass->setLightingEnabled(false);
  // Both sides are drawn, so the winding of the corners sent in does not matter.
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setDepthWriteEnabled(false);
  // The mesh lies on the surfaces it was made from: it is drawn just in front of them.
  pass->setDepthBias(1.0f, 1.0f);
  pass->setVertexProgram("OgreRecast/DebugDraw_vp");
  pass->setFragmentProgram("OgreRecast/DebugDraw_fp");
  return made;
}

void OgreRecastDebugDraw::begin(duDebugDrawPrimitives kind, float) {
  // A manual object throws on a begin inside an open section, so a section left open is closed
  // first.
  if (open) end();
  primitive = kind;
  quad.clear();
  // Triangles and quads both keep the triangle list, as quads are split before they are emitted.
  Ogre::RenderOperation::OperationType operation = Ogre::RenderOperation::OT_TRIANGLE_LIST;
  if (kind == DU_DRAW_POINTS) operation = Ogre::RenderOperation::OT_POINT_LIST;
  if (kind == DU_DRAW_LINES) operation = Ogre::RenderOperation::OT_LINE_LIST;
  const Ogre::MaterialPtr drawing = material();
  object->begin(drawing->getName(), operation, drawing->getGroup());
  open = true;
}

void OgreRecastDebugDraw::vertex(const float x, const float y, const float z, unsigned int colour) {
  if (!open) return;
  if (primitive == DU_DRAW_QUADS) {
    quad.push_back({x, y, z, colour});
    if (quad.size() < 4) return;
    // Corners a, b, c, d become the triangles a b c and a c d: four vertices in, six out, sharing
    // the diagonal from a to c.
    for (int corner : {0, 1, 2, 0, 2, 3}) emit(quad[corner]);
    quad.clear();
    return;
  }
  emit({x, y, z, colour});
}

// Recast's colours are bytes red to alpha from the lowest up.
void OgreRecastDebugDraw::emit(const Corner& c) {
  // The position starts a new vertex in the manual object and the colour applies to that vertex,
  // so this order matters. A colour of 0x800000ff gives red 1, green 0, blue 0 and alpha 128/255,
  // about one half.
  object->position(c.x, c.y, c.z);
  object->colour(Ogre::ColourValue((c.colour & 0xff) / 255.0f, ((c.colour >> 8) & 0xff) / 255.0f,
                                   ((c.colour >> 16) & 0xff) / 255.0f, ((c.colour >> 24) & 0xff) / 255.0f));
}

void OgreRecastDebugDraw::vertex(const float* position, unsigned int colour) {
  vertex(position[0], position[1], position[2], colour);
}

void OgreRecastDebugDraw::vertex(const float* position, unsigned int colour, const float*) {
  vertex(position[0], position[1], position[2], colour);
}

void OgreRecastDebugDraw::vertex(const float x, const float y, const float z, unsigned int colour, const float, const float) {
  vertex(x, y, z, colour);
}

void OgreRecastDebugDraw::end() {
  if (!open) return;
  open = false;
  // A quad with fewer than four corners is dropped here and does not leak into the next section.
  quad.clear();
  object->end();
}
