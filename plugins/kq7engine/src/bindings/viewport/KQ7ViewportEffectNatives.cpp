// The effect natives of "KQ7Viewport.pkg" and their rows (see KQ7ViewportNatives.h): the HDR and
// SSAO switches and settings of a viewport, the compositors stacked on it and their tree, and the
// pictures of it written at any size. The dispatcher of KQ7ViewportPackage.cpp has checked the
// viewport argument before a body runs.
#include <algorithm>
#include <string>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7Compositor.h"
#include "KQ7EnginePaths.h"
#include "KQ7Exception.h"
#include "KQ7ScreenshotManager.h"
#include "KQ7SsaoHandler.h"
#include "KQ7ViewPort.h"
#include "KQ7ViewportNatives.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Carries out script calls on a viewport's effects: the table at the end ties a script name,
// argument count and type to a body, which receives the call and the viewport. Arguments count
// from the viewport at 0, so call.arg(1) is the first one after it. A call must be answered once,
// and lookup helpers that return a null pointer have already answered NIL, so the body then just
// returns 0. SSAO bodies work through the viewport's handler, compositor bodies walk down from a
// named compositor, and writeContent hands the viewport to a screenshot manager.
constexpr const char* VP = "vp is NULL \n";
constexpr const char* INVALID = "Invalid parameters!\n";
constexpr const char* NO_SSAO = "SSAO not activated on viewport!\n";
constexpr const char* WRITE = "KQ7ViewportWriteContent";

// The largest side and the most pixels a picture of a viewport may have.
constexpr int MAX_SIDE = 16384;
// 1 << 28 is 268435456, exactly 16384 x 16384, so the largest square picture is still allowed.
constexpr long long MAX_PICTURE_PIXELS = 1ll << 28;

using Ssao = SSsaoHandler;

// Amounts are held between 0 and 1: 1.7 gives 1 and -0.2 gives 0. The constants stand first in
// both calls on purpose: std::max returns its first argument when the comparison fails, so a NaN
// becomes 0 and does not reach the viewport.
float clampedAmount(int32_t value) { return std::min(1.0f, std::max(0.0f, readFloat(value))); }

int setHdrEnabled(const ViewportCall& call, SViewPort* viewport) {
  viewport->SetHDREnable(flagIsOne(call.arg(1)));
  return call.answer(ITOO(1));
}

int getHdrEnabled(const ViewportCall& call, SViewPort* viewport) {
  return call.answer(flagAnswer(viewport->GetHDREnable()));
}

// The viewport's setter is a template argument, so each amount gets a plain function that the
// constexpr table can hold, with the clamping written once.
template <void (SViewPort::*Set)(float const&)>
int setHdrAmount(const ViewportCall& call, SViewPort* viewport) {
  (viewport->*Set)(clampedAmount(call.arg(1)));
  return call.answer(ITOO(1));
}

// Gamma has no upper bound.
int setHdrGamma(const ViewportCall& call, SViewPort* viewport) {
  // The constant comes first here too, so a NaN reads as 0; 2.2 passes unchanged.
  viewport->SetHDRGamma(std::max(0.0f, readFloat(call.arg(1))));
  return call.answer(ITOO(1));
}

int setSsaoEnabled(const ViewportCall& call, SViewPort* viewport) {
  viewport->SetSSAOEnable(flagIsOne(call.arg(1)));
  return call.answer(ITOO(1));
}

int getSsaoEnabled(const ViewportCall& call, SViewPort* viewport) {
  return call.answer(flagAnswer(viewport->GetSSAOEnable()));
}

// Runs a handler call; an engine error is logged with `line` and answers false.
template <typename Body>
bool ssaoCall(const char* line, Body&& body) {
  // Only SException is caught; another kind of exception passes through to the caller. False means
  // the line is logged but nothing is answered yet, so the caller must still leave NIL.
  try {
    body();
    return true;
  } catch (const SException&) {
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    ww->MMechostr(16, "%s", line);
  }
  return false;
}

// One of the handler's choices with its range and its error line: values past the enumeration are
// refused like the handler's own errors, since the handler would index its tables with them.
struct SsaoChoice {
  // Both bounds are themselves accepted. The same line serves a value out of range and an error
  // thrown by the handler, so a script's log reads alike for both.
  int lowest, highest;
  const char* line;
  void (*set)(Ssao* ssao, int value);
};

int setSsaoChoice(const ViewportCall& call, SViewPort* viewport, const SsaoChoice& choice, int value) {
  // The handler is fetched anew in each call and may be null, which is reported before the value
  // is looked at.
  Ssao* ssao = viewport->GetSSAOhandler();
  if (!ssao) return call.refuse(NO_SSAO);
  if (value < choice.lowest || value > choice.highest) return call.refuse(choice.line);
  // ssaoCall has logged the line already, so the plain answer is used and not refuse with the same
  // text.
  if (!ssaoCall(choice.line, [&] { choice.set(ssao, value); })) return call.answer(NIL);
  return call.answer(ITOO(1));
}

// The bounds name the first and last enumerators. A technique added after the last one is refused
// until the upper bound here is moved to it; the same holds for the filters and debug modes below.
const SsaoChoice TECHNIQUE{Ssao::SSAO_TECHNIQUE_NONE, Ssao::SSAO_TECHNIQUE_CREASE_SHADING, "Invalid SSAO technique!\n",
                           [](Ssao* ssao, int value) { ssao->SetTechnique(static_cast<Ssao::SsaoTechnique>(value)); }};
const SsaoChoice FILTER{Ssao::SSAO_FILTER_NONE, Ssao::SSAO_FILTER_BOX_SMART, "Invalid SSAO filter!\n",
                        [](Ssao* ssao, int value) { ssao->SetFilter(static_cast<Ssao::SsaoFilter>(value)); }};
const SsaoChoice DEBUG_MODE{Ssao::SSAO_DEBUG_MODE_NONE, Ssao::SSAO_DEBUG_MODE_SSAO_ONLY, "Invalid SSAO debug mode!\n",
                            [](Ssao* ssao, int value) { ssao->SetDebugMode(static_cast<Ssao::SsaoDebugMode>(value)); }};

// The technique must be given; the filter and the debug mode read NIL as none.
int setSsaoTechnique(const ViewportCall& call, SViewPort* viewport) {
  // intArg is called without a default here, so NIL has to be turned away first.
  if (call.arg(1) == NIL) return call.refuse(INVALID);
  return setSsaoChoice(call, viewport, TECHNIQUE, intArg(call.arg(1)));
}

int setSsaoFilter(const ViewportCall& call, SViewPort* viewport) {
  return setSsaoChoice(call, viewport, FILTER, intArg(call.arg(1), Ssao::SSAO_FILTER_NONE));
}

int setSsaoDebugMode(const ViewportCall& call, SViewPort* viewport) {
  return setSsaoChoice(call, viewport, DEBUG_MODE, intArg(call.arg(1), Ssao::SSAO_DEBUG_MODE_NONE));
}

// The enumeration type and its getter are both template arguments, so three table rows share this
// body. The number answered is the one the matching setter takes.
template <typename Choice, Choice (Ssao::*Get)() const>
int getSsaoChoice(const ViewportCall& call, SViewPort* viewport) {
  Ssao* ssao = viewport->GetSSAOhandler();
  if (!ssao) return call.refuse(NO_SSAO);
  return call.answer(ITOO(static_cast<int>((ssao->*Get)())));
}

// The handler behind a parameter native once its technique (and name, from `named` on) is given.
Ssao* parameterHandler(const ViewportCall& call, SViewPort* viewport, bool named, std::string& name) {
  // With `named` false the third argument is left alone: KQ7ViewportGetSSAOTechniqueParameters has
  // only two, and in KQ7ViewportSetSSAOTechniqueParameters the third is a list, not a text.
  if (call.arg(1) == NIL || (named && !textArg(call.m, call.arg(2), name))) {
    call.refuse(INVALID);
    return nullptr;
  }
  Ssao* ssao = viewport->GetSSAOhandler();
  // A missing handler is answered here and returned as null, so callers need one test for both
  // refusals.
  if (!ssao) call.refuse(NO_SSAO);
  return ssao;
}

// The conversion has no NIL test of its own; call it only after parameterHandler has returned a
// handler, which proves that the technique was given.
Ssao::SsaoTechnique techniqueArg(const ViewportCall& call) {
  return static_cast<Ssao::SsaoTechnique>(OTOI(call.arg(1)));
}

// Builds one [S [S F F F]] element from the inside out. The name goes first and waits on the stack
// under the four inner values. A non-zero return means that a push failed and the element is
// incomplete.
int pushParameter(Mmachine* m, const std::string& name, const Ssao::SsaoTechniqueParameter& parameter) {
  if (zelm::pushString(m, name) || zelm::pushString(m, parameter.text)) return -1;
  // Floats are words of their own: pushed as they are, nothing is allocated between the strings
  // and the tuple that holds them.
  for (float f : {parameter.minimum, parameter.maximum, parameter.value}) {
    if (ww->MMpush(m, floatAnswer(f))) return -1;
  }
  // With "radius", "text", 0, 1 and 0.5 on the stack, folding 4 gives "radius" and ["text" 0 1
  // 0.5], and folding 2 then gives the finished pair. Swapping the folds would break the type
  // declared in the table.
  if (zelm::pushTuple(m, 4)) return -1;
  return zelm::pushTuple(m, 2);
}

int getSsaoParameters(const ViewportCall& call, SViewPort* viewport) {
  std::string unused;
  Ssao* ssao = parameterHandler(call, viewport, false, unused);
  if (!ssao) return 0;
  Ssao::SsaoParameters parameters;
  if (!ssaoCall("Error while getting SSAO parameters!\n",
                [&] { parameters = ssao->GetTechniqueParameters(techniqueArg(call)); })) {
    return call.answer(NIL);
  }
  // pushList asks for its elements by index, which the parameter map does not offer, so the rows
  // are copied into a vector first.
  const std::vector<std::pair<std::string, Ssao::SsaoTechniqueParameter>> rows(parameters.begin(), parameters.end());
  return leavePushed(call.m, call.arity, [&] {
    return zelm::pushList(call.m, rows.size(),
                          [&](size_t i) { return pushParameter(call.m, rows[i].first, rows[i].second); });
  });
}

int getSsaoParameterValue(const ViewportCall& call, SViewPort* viewport) {
  std::string name;
  Ssao* ssao = parameterHandler(call, viewport, true, name);
  if (!ssao) return 0;
  float value = 0;
  // On an error the script gets NIL and not the initial 0, so a failed read can be told from a
  // parameter whose value is 0.
  if (!ssaoCall("Error while getting SSAO parameter!\n",
                [&] { value = ssao->GetTechniqueParameterValue(techniqueArg(call), name); })) {
    return call.answer(NIL);
  }
  return call.answer(floatAnswer(value));
}

int setSsaoParameterValue(const ViewportCall& call, SViewPort* viewport) {
  std::string name;
  Ssao* ssao = parameterHandler(call, viewport, true, name);
  if (!ssao) return 0;
  // The fourth argument is the new value, after the viewport, technique and name.
  const float value = readFloat(call.arg(3));
  if (!ssaoCall("Error while setting SSAO parameter!\n",
                [&] { ssao->SetTechniqueParameterValue(techniqueArg(call), name, value); })) {
    return call.answer(NIL);
  }
  return call.answer(ITOO(1));
}

// The first of two equal names stays; elements that are NIL or have no name are passed over.
int setSsaoParameters(const ViewportCall& call, SViewPort* viewport) {
  std::string unused;
  Ssao* ssao = parameterHandler(call, viewport, false, unused);
  if (!ssao) return 0;
  Ssao::SsaoParameters given;
  forEachListElement(call.m, call.arg(2), "KQ7ViewportSetSSAOTechniqueParameters", [&](int32_t element) {
    std::string name;
    if (element == NIL || !textArg(call.m, fieldOf(call.m, element, 0), name)) return;
    // A script gives only names and values, so the text and bounds are left blank. emplace does
    // not overwrite: ["a" 0.5] followed by ["a" 0.9] sets a to 0.5.
    given.emplace(name, Ssao::SsaoTechniqueParameter{"", 0, 0, readFloat(fieldOf(call.m, element, 1))});
  });
  // The whole set goes to the handler in one call, made once the list has been read through; an
  // empty set is passed on as well.
  if (!ssaoCall("Error while setting SSAO parameters!\n",
                [&] { ssao->SetTechniqueParameters(techniqueArg(call), given); })) {
    return call.answer(NIL);
  }
  return call.answer(ITOO(1));
}

int addCompositor(const ViewportCall& call, SViewPort* viewport) {
  std::string name, scheme;
  if (!textArg(call.m, call.arg(1), name)) return call.refuse();
  // The scheme is optional: the result of this read is ignored, and only a NIL name refuses the
  // call.
  textArg(call.m, call.arg(2), scheme);
  viewport->CreateCompositor(name, scheme);
  return call.answer(ITOO(1));
}

int removeCompositor(const ViewportCall& call, SViewPort* viewport) {
  std::string name;
  if (!textArg(call.m, call.arg(1), name)) return call.refuse();
  try {
    // A name the viewport does not have is passed over and still answered with 1, so a script may
    // remove a compositor twice.
    if (viewport->GetCompositor(name)) viewport->DeleteCompositor(name);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "KQ7ViewportRemoveCompositor : exception > %s\n", e.getDescription().c_str());
  }
  return call.answer(ITOO(1));
}

// In byte order of the names, whatever the order of the viewport's map.
int listEnabledCompositors(const ViewportCall& call, SViewPort* viewport) {
  std::vector<std::string> names;
  for (const auto& entry : viewport->GetCompositorList()) {
    // An entry may hold a null compositor, so the pointer is tested before it is asked for its
    // state.
    if (entry.second && entry.second->GetEnable()) names.push_back(entry.first);
  }
  std::sort(names.begin(), names.end());
  return leavePushed(call.m, call.arity, [&] {
    return zelm::pushList(call.m, names.size(), [&](size_t i) { return zelm::pushString(call.m, names[i]); });
  });
}

// The compositor of the name argument; null, with NIL answered, for a NIL name or none of that name.
SCompositor* compositorArg(const ViewportCall& call, SViewPort* viewport) {
  std::string name;
  SCompositor* compositor = textArg(call.m, call.arg(1), name) ? viewport->GetCompositor(name) : nullptr;
  if (!compositor) call.refuse();
  return compositor;
}

int setCompositorEnable(const ViewportCall& call, SViewPort* viewport) {
  // A NIL flag is refused before the compositor is looked up; compositorArg may answer by itself,
  // and this order keeps it to one answer.
  if (call.arg(2) == NIL) return call.refuse();
  SCompositor* compositor = compositorArg(call, viewport);
  if (!compositor) return 0;
  // The flag is read with flagNonZero here, whereas the HDR and SSAO switches use flagIsOne.
  compositor->SetEnable(flagNonZero(call.arg(2)));
  return call.answer(ITOO(1));
}

// Does not use compositorArg, because an unknown name is not refused here: it is answered like a
// compositor that is switched off. Only a NIL name gives NIL.
int getCompositorEnable(const ViewportCall& call, SViewPort* viewport) {
  std::string name;
  if (!textArg(call.m, call.arg(1), name)) return call.refuse();
  SCompositor* compositor = viewport->GetCompositor(name);
  return call.answer(flagAnswer(compositor && compositor->GetEnable()));
}

// The index argument `i`; false, with NIL answered, when it is NIL or negative.
bool indexArg(const ViewportCall& call, int i, unsigned& index) {
  // NIL becomes -1 and so fails the same test as a negative index. The upper limit is not known
  // here; the callers find it out when the lookup returns null.
  const int value = intArg(call.arg(i), -1);
  if (value < 0) {
    call.refuse();
    return false;
  }
  index = static_cast<unsigned>(value);
  return true;
}

// The technique, target and pass of the indexes that follow the name; null, with NIL answered, when
// one is missing or out of range.
SCompositorTechnique* techniqueAt(const ViewportCall& call, SViewPort* viewport) {
  unsigned index = 0;
  SCompositor* compositor = compositorArg(call, viewport);
  // The order of the two tests matters: when compositorArg has answered NIL, indexArg is not run
  // and cannot answer a second time. targetAt and passAt rely on the same order.
  if (!compositor || !indexArg(call, 2, index)) return nullptr;
  SCompositorTechnique* technique = compositor->GetCompositorTechnique(index);
  if (!technique) call.refuse();
  return technique;
}

// Builds on techniqueAt, so the argument positions are fixed along the chain: name 1, technique 2,
// target 3, pass 4. A call with "Bloom", 0, 1, 2 reaches pass 2 of target 1 of technique 0.
SCompositorTarget* targetAt(const ViewportCall& call, SViewPort* viewport) {
  unsigned index = 0;
  SCompositorTechnique* technique = techniqueAt(call, viewport);
  if (!technique || !indexArg(call, 3, index)) return nullptr;
  SCompositorTarget* target = technique->GetCompositorTarget(index);
  if (!target) call.refuse();
  return target;
}

SCompositorPass* passAt(const ViewportCall& call, SViewPort* viewport) {
  unsigned index = 0;
  SCompositorTarget* target = targetAt(call, viewport);
  if (!target || !indexArg(call, 4, index)) return nullptr;
  SCompositorPass* pass = target->GetCompositorPass(index);
  if (!pass) call.refuse();
  return pass;
}

int getNumTechniques(const ViewportCall& call, SViewPort* viewport) {
  SCompositor* compositor = compositorArg(call, viewport);
  // 0 is the return code for a call already answered, not a count of zero; a real count goes
  // through call.answer.
  return compositor ? call.answer(ITOO(static_cast<int>(compositor->GetNumCompositorTechniques()))) : 0;
}

int getNumTargets(const ViewportCall& call, SViewPort* viewport) {
  SCompositorTechnique* technique = techniqueAt(call, viewport);
  return technique ? call.answer(ITOO(static_cast<int>(technique->GetNumCompositorTargets()))) : 0;
}

int getNumPasses(const ViewportCall& call, SViewPort* viewport) {
  SCompositorTarget* target = targetAt(call, viewport);
  return target ? call.answer(ITOO(static_cast<int>(target->GetNumCompositorPasses()))) : 0;
}

int getPassType(const ViewportCall& call, SViewPort* viewport) {
  SCompositorPass* pass = passAt(call, viewport);
  return pass ? call.answer(ITOO(static_cast<int>(pass->GetType()))) : 0;
}

// The material's existing object; none is made for a material no script has seen.
int getPassMaterial(const ViewportCall& call, SViewPort* viewport) {
  SCompositorPass* pass = passAt(call, viewport);
  if (!pass) return 0;
  SMaterial* material = pass->GetMaterial();
  // A pass without a material answers NIL, the same as a missing pass.
  return call.answer(material ? objectValueOf(call.m, KQ7MATERIAL, material) : NIL);
}

// A side as the log line shows it: NIL reads as 0.
int sideArg(int32_t value) { return intArg(value, 0); }

int writeContent(const ViewportCall& call, SViewPort* viewport) {
  std::string path;
  // An empty path is refused along with a NIL one, and both are logged with the same line.
  if (!textArg(call.m, call.arg(1), path) || path.empty()) {
    ww->MMechostr(2, "%s : file path is NIL \n", WRITE);
    return call.answer(NIL);
  }
  // The sides are read before they are tested so that the log line can show them.
  const int width = sideArg(call.arg(2)), height = sideArg(call.arg(3));
  // The tests run from left to right, so the product is formed only from two positive sides within
  // MAX_SIDE, and in 64 bits. 1920 x 1080 is 2073600 pixels and passes; 20000 x 10 fails on its
  // width though it has few pixels.
  if (call.arg(2) == NIL || call.arg(3) == NIL || width <= 0 || height <= 0 || width > MAX_SIDE ||
      height > MAX_SIDE || static_cast<long long>(width) * height > MAX_PICTURE_PIXELS) {
    ww->MMechostr(2, "%s : bad size %d x %d\n", WRITE, width, height);
    return call.answer(NIL);
  }
  // Asked before the screenshot manager exists, so a refused path costs no rendering.
  if (!WritablePath(WRITE, path)) return call.answer(NIL);
  const bool overlays = flagPositive(call.arg(4)), transparent = flagPositive(call.arg(5));
  try {
    // The manager lives only inside the try block, so it is destroyed before the answer is given,
    // also when MakeScreenshot throws.
    SScreenshotManager manager(viewport, static_cast<unsigned>(width), static_cast<unsigned>(height), overlays,
                               transparent);
    manager.MakeScreenshot(path);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(2, "%s failed :%s\n", WRITE, e.getDescription().c_str());
    return call.answer(NIL);
  }
  return call.answer(ITOO(1));
}

using V = SViewPort;

}  // namespace

// A row's count must equal the number of types in its signature, and its body may read arguments
// only up to that count less one: KQ7CompositorGetPassType has 5 and reads up to call.arg(4).
// VIEWPORT_EFFECT_COUNT has to change with the rows. One row too many does not compile, but one
// too few does, and leaves a last row filled with zeros and null pointers.
constexpr ViewportRow VIEWPORT_EFFECT_ROWS[VIEWPORT_EFFECT_COUNT] = {
    {"KQ7ViewportSetHDREnabled", 2, "fun [KQ7_VIEWPORT I] I", setHdrEnabled, true, nullptr, VP},
    {"KQ7ViewportGetHDREnabled", 1, "fun [KQ7_VIEWPORT] I", getHdrEnabled, true, VP, VP},
    {"KQ7ViewportSetHDRBlurAmount", 2, "fun [KQ7_VIEWPORT F] I", setHdrAmount<&V::SetHDRBlurAmount>, true, nullptr,
     VP},
    {"KQ7ViewportSetHDREffectAmount", 2, "fun [KQ7_VIEWPORT F] I", setHdrAmount<&V::SetHDREffectAmount>, true,
     nullptr, VP},
    {"KQ7ViewportSetHDRGamma", 2, "fun [KQ7_VIEWPORT F] I", setHdrGamma, true, nullptr, VP},
    {"KQ7ViewportSetSSAOEnabled", 2, "fun [KQ7_VIEWPORT I] I", setSsaoEnabled, true, nullptr, VP},
    {"KQ7ViewportGetSSAOEnabled", 1, "fun [KQ7_VIEWPORT] I", getSsaoEnabled, true, VP, VP},
    {"KQ7ViewportSetSSAOTechnique", 2, "fun [KQ7_VIEWPORT I] I", setSsaoTechnique, true, INVALID, VP},
    {"KQ7ViewportGetSSAOTechnique", 1, "fun [KQ7_VIEWPORT] I",
     getSsaoChoice<Ssao::SsaoTechnique, &Ssao::GetTechnique>, true, VP, VP},
    {"KQ7ViewportSetSSAOFilter", 2, "fun [KQ7_VIEWPORT I] I", setSsaoFilter, true, "vp is NULL \n\n", VP},
    {"KQ7ViewportGetSSAOFilter", 1, "fun [KQ7_VIEWPORT] I", getSsaoChoice<Ssao::SsaoFilter, &Ssao::GetFilter>, true,
     VP, VP},
    {"KQ7ViewportSetSSAODebugMode", 2, "fun [KQ7_VIEWPORT I] I", setSsaoDebugMode, true, "KQ7_VIEWPORT is NIL\n",
     "vp is NULL\n"},
    {"KQ7ViewportGetSSAODebugMode", 1, "fun [KQ7_VIEWPORT] I",
     getSsaoChoice<Ssao::SsaoDebugMode, &Ssao::GetDebugMode>, true, VP, VP},
    {"KQ7ViewportGetSSAOTechniqueParameters", 2, "fun [KQ7_VIEWPORT I] [[S [S F F F]] r1]", getSsaoParameters, true,
     INVALID, VP},
    {"KQ7ViewportGetSSAOTechniqueParameterValue", 3, "fun [KQ7_VIEWPORT I S] F", getSsaoParameterValue, true,
     INVALID, VP},
    {"KQ7ViewportSetSSAOTechniqueParameterValue", 4, "fun [KQ7_VIEWPORT I S F] I", setSsaoParameterValue, true,
     INVALID, VP},
    {"KQ7ViewportSetSSAOTechniqueParameters", 3, "fun [KQ7_VIEWPORT I [[S F] r1]] I", setSsaoParameters, true,
     INVALID, VP},
    {"KQ7ViewportAddCompositor", 3, "fun [KQ7_VIEWPORT S S] I", addCompositor, true, nullptr, VP},
    {"KQ7ViewportRemoveCompositor", 2, "fun [KQ7_VIEWPORT S] I", removeCompositor, true, nullptr, VP},
    {"KQ7ViewportListEnabledCompositors", 1, "fun [KQ7_VIEWPORT] [S r1]", listEnabledCompositors, true, VP, VP},
    {"KQ7CompositorSetEnable", 3, "fun [KQ7_VIEWPORT S I] I", setCompositorEnable, true, nullptr, VP},
    {"KQ7CompositorGetEnable", 2, "fun [KQ7_VIEWPORT S] I", getCompositorEnable, true, nullptr, VP},
    {"KQ7CompositorGetNumTechniques", 2, "fun [KQ7_VIEWPORT S] I", getNumTechniques, true, nullptr, VP},
    {"KQ7CompositorGetNumTargets", 3, "fun [KQ7_VIEWPORT S I] I", getNumTargets, true, nullptr, VP},
    {"KQ7CompositorGetNumPasses", 4, "fun [KQ7_VIEWPORT S I I] I", getNumPasses, true, nullptr, VP},
    {"KQ7CompositorGetPassType", 5, "fun [KQ7_VIEWPORT S I I I] I", getPassType, true, nullptr, VP},
    {"KQ7CompositorGetMaterial", 5, "fun [KQ7_VIEWPORT S I I I] KQ7_MATERIAL", getPassMaterial, true, nullptr, VP},
    {"KQ7ViewportWriteContent", 6, "fun [KQ7_VIEWPORT W I I I I] I", writeContent, true,
     "KQ7ViewportWriteContent : viewport is NIL \n", VP, 2},
};

}  // namespace KQ7
