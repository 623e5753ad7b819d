// The natives of the three dynamic texture packages (see KQ7RenderTargetNatives.h): cube maps,
// reflection maps and render-to-textures, each a scene node of its own type held as a KQ7_OBJECT.
// The natives shared by the three kinds are written once over the kind's traits below.
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7Compositor.h"
#include "KQ7RenderTargetNatives.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// The largest texture side the natives hand on: a cube map makes six faces of it.
constexpr int MAX_TEXTURE_SIZE = 4096;

// A flag of the cube and reflection maps: 1 or more is on, 0 and negatives but -1 are off, -1 and
// NIL are refused. False when refused.
bool mapFlag(int32_t value, bool& on) {
  // When the flag is refused, on is not written, so a caller must test the result before using it.
  // Thus -1 is refused, -2 gives off and 5 gives on.
  if (value == NIL || OTOI(value) == -1) return false;
  on = OTOI(value) >= 1;
  return true;
}

// A flag of the render textures: 1 or more is on, anything else off, NIL refused.
bool textureFlag(int32_t value, bool& on) {
  // Unlike mapFlag, -1 is an ordinary off here: the same script call that answers NIL on a cube
  // map switches a render texture off and answers 1.
  if (value == NIL) return false;
  on = OTOI(value) >= 1;
  return true;
}

// Traits the shared templates take as Kind. A further kind must supply the same five members: the
// node class, its type tag, the size message, the flag reader and the lookup of a native's script
// name.
struct CubeMap {
  using Node = SDynamicCubeMap;
  // TYPE and Node must name the same class, because nodeArg casts to Node on the strength of this
  // tag alone.
  static constexpr SNode::NodeType TYPE = SNode::TYPE_CUBE_MAP;
  static constexpr const char* SIZE_MESSAGE = "Cube map texture size must be a power of 2 number!";
  static constexpr bool (*FLAG)(int32_t, bool&) = mapFlag;
  // Finds the script name by the address of the function in the kind's table. The templates need
  // it because __builtin_FUNCTION would give the bare template function's name, such as setFlag,
  // for each kind and each setter.
  static const char* nameOf(NativeFunction native) { return rowNameOf(natKQ7CubeMap, natKQ7CubeMapCount, native); }
};

// Reads flags as cube maps do. Its table has no update or auto-update row, so those templates are
// not instantiated for it.
struct ReflectionMap {
  using Node = SDynamicReflectionMap;
  static constexpr SNode::NodeType TYPE = SNode::TYPE_REFLECTION_MAP;
  static constexpr const char* SIZE_MESSAGE = "Reflection map texture size must be a power of 2 number!";
  static constexpr bool (*FLAG)(int32_t, bool&) = mapFlag;
  static const char* nameOf(NativeFunction native) { return rowNameOf(natKQ7RefMap, natKQ7RefMapCount, native); }
};

// The one kind that reads its flags with textureFlag, so -1 is accepted as off.
struct RenderTexture {
  using Node = SRenderToTexture;
  static constexpr SNode::NodeType TYPE = SNode::TYPE_RENDER_TO_TEXTURE;
  static constexpr const char* SIZE_MESSAGE = "Render to texture size must be a power of 2 number!";
  static constexpr bool (*FLAG)(int32_t, bool&) = textureFlag;
  static const char* nameOf(NativeFunction native) { return rowNameOf(natKQ7Rtt, natKQ7RttCount, native); }
};

// The kind's node behind the first of `arity` arguments; null for NIL, a cleared block or a node of
// another type (a camera or an entity object is no dynamic texture).
template <class Kind>
typename Kind::Node* nodeArg(Mmachine* m, int arity, const char* native = __builtin_FUNCTION()) {
  // Arguments are counted from the top of the stack, the last one at 0, so the first of five sits
  // at index 4. The default for native is evaluated at the call site and gives the caller's name,
  // which is why a plain native can leave it out.
  SNode* node = handleArg<SNode>(m, ww->MMget(m, arity - 1), native);
  // The type tag is compared before the cast: scripts hold each of these nodes as a plain
  // KQ7_OBJECT, so the signature cannot keep a wrong node out.
  return node && node->GetNodeType() == Kind::TYPE ? static_cast<typename Kind::Node*>(node) : nullptr;
}

// Makes the node and its object under the scene's, on the scene object's channel; an engine
// exception (a name taken in the scene, a texture that cannot be made) answers NIL.
template <class Node, typename Make>
int create(Mmachine* m, int arity, SScene* scene, int32_t channel, Make&& make) {
  // Stays null if make throws, and a make that returns null is treated the same way. In both cases
  // the arguments are still on the stack and leaveResult puts NIL in their place.
  Node* node = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { node = make(); }) || !node) return leaveResult(m, arity, NIL);
  // The success path takes the arguments off itself before the object is created. Callers must
  // therefore have read the scene, the channel and the name before they come here, as nothing can
  // be read from the arguments afterwards.
  for (int i = 0; i < arity; i++) ww->MMpull(m);
  return createObject(m, channel, node, scene);
}

int KQ7DynamicCubeMapCreate(Mmachine* m) {
  std::string name;
  int32_t channel = NIL;
  // The scene is fetched by boundSceneArg and not by handleArg because the new object also needs
  // the scene object's channel, which comes back through the third parameter.
  SScene* scene = boundSceneArg(m, ww->MMget(m, 1), channel);
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  return create<SDynamicCubeMap>(m, 2, scene, channel, [&] { return scene->CreateDynamicCubeMap(name); });
}

int KQ7DynamicReflectionMapCreate(Mmachine* m) {
  std::string name;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 2), channel);
  // The viewport is the middle of three arguments, index 1, with the scene below it at 2 and the
  // name on top at 0. A missing one refuses the call before the scene is asked for a map.
  SViewPort* viewport = handleArg<SViewPort>(m, ww->MMget(m, 1));
  if (!scene || !viewport || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 3, NIL);
  return create<SDynamicReflectionMap>(m, 3, scene, channel,
                                       [&] { return scene->CreateDynamicReflectionMap(viewport, name); });
}

int KQ7RenderToTextureCreate(Mmachine* m) {
  std::string name;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 2), channel);
  SNode* camera = handleArg<SNode>(m, ww->MMget(m, 0));
  // The camera arrives as a KQ7_OBJECT like any other node, so its type is checked here; the
  // static_cast to SCamera below relies on it. Note the order of this native: the name is at index
  // 1 and the camera at 0.
  if (!scene || !textArg(m, ww->MMget(m, 1), name) || !camera || camera->GetNodeType() != SNode::TYPE_CAMERA) {
    return leaveResult(m, 3, NIL);
  }
  return create<SRenderToTexture>(m, 3, scene, channel,
                                  [&] { return scene->CreateRenderToTexture(name, static_cast<SCamera*>(camera)); });
}

// Binds the texture to a unit of the material; the texture's own object answers.
template <class Kind>
int setTargetMaterial(Mmachine* m) {
  const char* native = Kind::nameOf(setTargetMaterial<Kind>);
  auto* node = nodeArg<Kind>(m, 5, native);
  SMaterial* material = handleArg<SMaterial>(m, ww->MMget(m, 3), native);
  // Kept as raw VM values so that NIL can still be told from a number; they are converted with
  // OTOI only after the test below.
  const int32_t technique = ww->MMget(m, 2), pass = ww->MMget(m, 1), unit = ww->MMget(m, 0);
  if (!node || !material || technique == NIL || pass == NIL || unit == NIL) return leaveResult(m, 5, NIL);
  if (!engineCall(2, EXCEPTION_LINE,
                  [&] { node->SetMaterial(material, OTOI(technique), OTOI(pass), OTOI(unit)); })) {
    return leaveResult(m, 5, NIL);
  }
  // The texture's object is read from the deepest place, index 4, as an argument of leaveResult,
  // so before the five arguments are replaced by it.
  return leaveResult(m, 5, ww->MMget(m, 4));
}

// The setter is a template argument, so one body serves enabling and auto-update alike. Each
// setter gives a separate function with its own table row, and nameOf must be asked with the very
// same template arguments to find that row.
template <class Kind, void (Kind::Node::*Set)(bool)>
int setFlag(Mmachine* m) {
  const char* native = Kind::nameOf(setFlag<Kind, Set>);
  auto* node = nodeArg<Kind>(m, 2, native);
  bool on = false;
  // A refused flag answers NIL before the setter runs, so the node keeps its state.
  if (!node || !Kind::FLAG(ww->MMget(m, 0), on)) return leaveResult(m, 2, NIL);
  (node->*Set)(on);
  return leaveResult(m, 2, ITOO(1));
}

// NIL means that the argument is not a node of this kind; a flag that is off comes back as
// flagAnswer's value for false.
template <class Kind, bool (Kind::Node::*Get)() const>
int getFlag(Mmachine* m) {
  const char* native = Kind::nameOf(getFlag<Kind, Get>);
  auto* node = nodeArg<Kind>(m, 1, native);
  return leaveResult(m, 1, node ? flagAnswer((node->*Get)()) : NIL);
}

// Runs one update at the script's request, without looking at the auto-update flag. Bound for cube
// maps and render textures.
template <class Kind>
int update(Mmachine* m) {
  const char* native = Kind::nameOf(update<Kind>);
  auto* node = nodeArg<Kind>(m, 1, native);
  if (!node) return leaveResult(m, 1, NIL);
  node->Update();
  return leaveResult(m, 1, ITOO(1));
}

// The engine's size is cast to int before it is tagged for the VM. A side set through
// setTextureSize is at most 4096, so the cast keeps its value.
template <class Kind>
int getTextureSize(Mmachine* m) {
  const char* native = Kind::nameOf(getTextureSize<Kind>);
  auto* node = nodeArg<Kind>(m, 1, native);
  return leaveResult(m, 1, node ? ITOO(static_cast<int>(node->GetSize())) : NIL);
}

// Sizes past the largest are refused as the engine refuses a size that is no power of two.
template <class Kind>
int setTextureSize(Mmachine* m) {
  const char* native = Kind::nameOf(setTextureSize<Kind>);
  auto* node = nodeArg<Kind>(m, 2, native);
  const int32_t size = ww->MMget(m, 0);
  if (!node || size == NIL) return leaveResult(m, 2, NIL);
  // 8192 stops here with the kind's message and NIL, 4096 goes on, and 1000 also passes this test
  // and is left for SetSize to refuse.
  if (OTOI(size) > MAX_TEXTURE_SIZE) {
    ww->MMechostr(2, EXCEPTION_LINE, Kind::SIZE_MESSAGE);
    return leaveResult(m, 2, NIL);
  }
  // The test above is signed, so a negative size gets past it. Cast directly, -1 would become
  // 4294967295, far beyond the limit; it is handed on as 0 instead.
  const unsigned side = OTOI(size) < 0 ? 0u : static_cast<unsigned>(OTOI(size));
  if (!engineCall(2, EXCEPTION_LINE, [&] { node->SetSize(side); })) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7DynamicReflectionMapSetRevertClipPlane(Mmachine* m) {
  auto* node = nodeArg<ReflectionMap>(m, 2);
  if (!node) return leaveResult(m, 2, NIL);
  // The flag goes through flagPositive and not the kind's FLAG, so no value of it is refused: once
  // the node is found the answer is 1.
  node->SetRevertClipPlane(flagPositive(ww->MMget(m, 0)));
  return leaveResult(m, 2, ITOO(1));
}

int KQ7RenderToTextureSetMaterialScheme(Mmachine* m) {
  auto* node = nodeArg<RenderTexture>(m, 2);
  if (!node) return leaveResult(m, 2, NIL);
  std::string scheme;
  // The result of textArg is not tested on purpose of the call going on: a NIL scheme does not
  // refuse it, only a wrong node does.
  textArg(m, ww->MMget(m, 0), scheme);
  node->SetMaterialScheme(scheme);
  return leaveResult(m, 2, ITOO(1));
}

// The render texture and the compositor name of a compositor native of `arity` arguments; null for
// a NIL name.
SRenderToTexture* compositorOwner(Mmachine* m, int arity, std::string& name,
                                  const char* native = __builtin_FUNCTION()) {
  // The name is always the second argument, so it sits at arity - 2: index 1 of three arguments,
  // index 0 of two. The native's name is passed on explicitly, or nodeArg would take this helper
  // for the caller.
  auto* node = nodeArg<RenderTexture>(m, arity, native);
  return node && textArg(m, ww->MMget(m, arity - 2), name) ? node : nullptr;
}

// Compositor failures stay in the native: the shared exception line and NIL.
template <typename Body>
int compositorCall(Mmachine* m, int arity, Body&& body) {
  // Written only when body returns, so a body that throws halfway leaves NIL. The arguments stay
  // on the stack until leaveResult, after body has run.
  int32_t answer = NIL;
  if (!engineCall(16, EXCEPTION_LINE, [&] { answer = body(); })) answer = NIL;
  return leaveResult(m, arity, answer);
}

int KQ7RenderToTextureAddCompositor(Mmachine* m) {
  std::string name, scheme;
  SRenderToTexture* node = compositorOwner(m, 3, name);
  if (!node) return leaveResult(m, 3, NIL);
  // Only the name is required. The result of textArg is not tested for the scheme, so a NIL scheme
  // still adds the compositor.
  textArg(m, ww->MMget(m, 0), scheme);
  return compositorCall(m, 3, [&] {
    node->CreateCompositor(name, scheme);
    return ITOO(1);
  });
}

int KQ7RenderToTextureRemoveCompositor(Mmachine* m) {
  std::string name;
  SRenderToTexture* node = compositorOwner(m, 2, name);
  if (!node) return leaveResult(m, 2, NIL);
  // Handled here and not by compositorCall because the answer differs: once the texture and the
  // name are read, the native answers 1 even if no such compositor exists or OGRE throws. The
  // exception is only printed.
  try {
    if (node->GetCompositor(name)) node->DeleteCompositor(name);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "KQ7RenderToTextureRemoveCompositor : exception > %s\n", e.getDescription().c_str());
  }
  return leaveResult(m, 2, ITOO(1));
}

// Any flag but 0, NIL included, is on.
int KQ7RenderToTextureCompositorSetEnable(Mmachine* m) {
  std::string name;
  SRenderToTexture* node = compositorOwner(m, 3, name);
  SCompositor* compositor = node ? node->GetCompositor(name) : nullptr;
  // An unknown compositor answers NIL here, whereas removing one answers 1 and reading its state
  // answers off.
  if (!compositor) return leaveResult(m, 3, NIL);
  const bool on = ww->MMget(m, 0) != ITOO(0);
  return compositorCall(m, 3, [&] {
    compositor->SetEnable(on);
    return ITOO(1);
  });
}

int KQ7RenderToTextureCompositorGetEnable(Mmachine* m) {
  std::string name;
  SRenderToTexture* node = compositorOwner(m, 2, name);
  if (!node) return leaveResult(m, 2, NIL);
  SCompositor* compositor = node->GetCompositor(name);
  // A compositor that does not exist reads as disabled. NIL is left for a wrong texture or a NIL
  // name, so a script cannot use this native to learn whether a compositor exists.
  return leaveResult(m, 2, flagAnswer(compositor && compositor->GetEnable()));
}

using Cube = CubeMap::Node;
using Reflection = ReflectionMap::Node;
using Texture = RenderTexture::Node;

}  // namespace

// The number in each row must match both the signature and the arity its native passes to
// leaveResult, or the stack is left uneven. The names also serve nameOf in error messages. The
// doubled parentheses around setFlag and getFlag keep the comma between template arguments from
// splitting the macro's argument.
const NativeDefinition natKQ7CubeMap[] = {
    {"KQ7DynamicCubeMapCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7DynamicCubeMapCreate)},
    {"KQ7DynamicCubeMapSetTargetMaterial", 5, "fun [KQ7_OBJECT KQ7_MATERIAL I I I] KQ7_OBJECT",
     NATIVE_FUNCTION(setTargetMaterial<CubeMap>)},
    {"KQ7DynamicCubeMapSetEnable", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION((setFlag<CubeMap, &Cube::SetEnable>))},
    {"KQ7DynamicCubeMapGetEnable", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION((getFlag<CubeMap, &Cube::GetEnable>))},
    {"KQ7DynamicCubeMapSetAutoUpdate", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION((setFlag<CubeMap, &Cube::SetAutoUpdate>))},
    {"KQ7DynamicCubeMapGetAutoUpdate", 1, "fun [KQ7_OBJECT] I",
     NATIVE_FUNCTION((getFlag<CubeMap, &Cube::GetAutoUpdate>))},
    {"KQ7DynamicCubeMapUpdate", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(update<CubeMap>)},
    {"KQ7DynamicCubeMapGetTextureSize", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(getTextureSize<CubeMap>)},
    {"KQ7DynamicCubeMapSetTextureSize", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(setTextureSize<CubeMap>)},
};
// The count is taken here because sizeof needs the complete array; the header declares it without
// a bound. It follows the table by itself when rows are added.
const size_t natKQ7CubeMapCount = sizeof(natKQ7CubeMap) / sizeof(natKQ7CubeMap[0]);

// Creation takes the viewport before the name. The clip plane getter is the shared getFlag, while
// its setter is a native of its own because it reads the flag differently.
const NativeDefinition natKQ7RefMap[] = {
    {"KQ7DynamicReflectionMapCreate", 3, "fun [KQ7_SCENE KQ7_VIEWPORT S] KQ7_OBJECT",
     NATIVE_FUNCTION(KQ7DynamicReflectionMapCreate)},
    {"KQ7DynamicReflectionMapSetTargetMaterial", 5, "fun [KQ7_OBJECT KQ7_MATERIAL I I I] KQ7_OBJECT",
     NATIVE_FUNCTION(setTargetMaterial<ReflectionMap>)},
    {"KQ7DynamicReflectionMapSetEnable", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION((setFlag<ReflectionMap, &Reflection::SetEnable>))},
    {"KQ7DynamicReflectionMapGetEnable", 1, "fun [KQ7_OBJECT] I",
     NATIVE_FUNCTION((getFlag<ReflectionMap, &Reflection::GetEnable>))},
    {"KQ7DynamicReflectionMapGetTextureSize", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(getTextureSize<ReflectionMap>)},
    {"KQ7DynamicReflectionMapSetTextureSize", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION(setTextureSize<ReflectionMap>)},
    {"KQ7DynamicReflectionMapSetRevertClipPlane", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION(KQ7DynamicReflectionMapSetRevertClipPlane)},
    {"KQ7DynamicReflectionMapGetRevertClipPlane", 1, "fun [KQ7_OBJECT] I",
     NATIVE_FUNCTION((getFlag<ReflectionMap, &Reflection::GetRevertClipPlane>))},
};
const size_t natKQ7RefMapCount = sizeof(natKQ7RefMap) / sizeof(natKQ7RefMap[0]);

// Creation takes the name before the camera, the reverse of the reflection map's order with its
// viewport. The compositor rows all have the compositor's name second, which compositorOwner
// counts on.
const NativeDefinition natKQ7Rtt[] = {
    {"KQ7RenderToTextureCreate", 3, "fun [KQ7_SCENE S KQ7_OBJECT] KQ7_OBJECT",
     NATIVE_FUNCTION(KQ7RenderToTextureCreate)},
    {"KQ7RenderToTextureSetTargetMaterial", 5, "fun [KQ7_OBJECT KQ7_MATERIAL I I I] KQ7_OBJECT",
     NATIVE_FUNCTION(setTargetMaterial<RenderTexture>)},
    {"KQ7RenderToTextureSetEnable", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION((setFlag<RenderTexture, &Texture::SetEnable>))},
    {"KQ7RenderToTextureGetEnable", 1, "fun [KQ7_OBJECT] I",
     NATIVE_FUNCTION((getFlag<RenderTexture, &Texture::GetEnable>))},
    {"KQ7RenderToTextureSetAutoUpdate", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION((setFlag<RenderTexture, &Texture::SetAutoUpdate>))},
    {"KQ7RenderToTextureGetAutoUpdate", 1, "fun [KQ7_OBJECT] I",
     NATIVE_FUNCTION((getFlag<RenderTexture, &Texture::GetAutoUpdate>))},
    {"KQ7RenderToTextureUpdate", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(update<RenderTexture>)},
    {"KQ7RenderToTextureGetTextureSize", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(getTextureSize<RenderTexture>)},
    {"KQ7RenderToTextureSetTextureSize", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(setTextureSize<RenderTexture>)},
    {"KQ7RenderToTextureSetMaterialScheme", 2, "fun [KQ7_OBJECT S] I",
     NATIVE_FUNCTION(KQ7RenderToTextureSetMaterialScheme)},
    {"KQ7RenderToTextureAddCompositor", 3, "fun [KQ7_OBJECT S S] I", NATIVE_FUNCTION(KQ7RenderToTextureAddCompositor)},
    {"KQ7RenderToTextureRemoveCompositor", 2, "fun [KQ7_OBJECT S] I",
     NATIVE_FUNCTION(KQ7RenderToTextureRemoveCompositor)},
    {"KQ7RenderToTextureCompositorSetEnable", 3, "fun [KQ7_OBJECT S I] I",
     NATIVE_FUNCTION(KQ7RenderToTextureCompositorSetEnable)},
    {"KQ7RenderToTextureCompositorGetEnable", 2, "fun [KQ7_OBJECT S] I",
     NATIVE_FUNCTION(KQ7RenderToTextureCompositorGetEnable)},
};
const size_t natKQ7RttCount = sizeof(natKQ7Rtt) / sizeof(natKQ7Rtt[0]);

// Hands the whole table to the VM under the package's name. The second parameter is left unnamed
// because the loader makes no use of it, but it belongs to the declared signature.
int ZELMloadDynamicCubeMap(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7CubeMap.pkg", static_cast<int32_t>(natKQ7CubeMapCount), natKQ7CubeMap);
}
// The loader allocates nothing and the table is static, so there is nothing to give back.
int ZELMfreeDynamicCubeMap() { return 0; }

int ZELMloadDynamicReflectionMap(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7RefMap.pkg", static_cast<int32_t>(natKQ7RefMapCount), natKQ7RefMap);
}
int ZELMfreeDynamicReflectionMap() { return 0; }

int ZELMloadRenderToTexture(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Rtt.pkg", static_cast<int32_t>(natKQ7RttCount), natKQ7Rtt);
}
int ZELMfreeRenderToTexture() { return 0; }

}  // namespace KQ7
