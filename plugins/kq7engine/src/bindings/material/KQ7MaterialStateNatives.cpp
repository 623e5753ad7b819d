// The natives of "KQ7Mat.pkg" on the render state of one pass (alpha rejection, depth, colour
// write, blending, culling, vertex colours, polygon mode, point size, lighting) and on the named
// constants of its programs, see KQ7MaterialNatives.h. The dispatcher of KQ7MaterialPackage.cpp has
// found the pass and guards every body with the style-E line.
#include <OgreException.h>
#include <OgreGpuProgramParams.h>

#include <string>
#include <utility>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7Material.h"
#include "KQ7MaterialNatives.h"

namespace KQ7 {

namespace {

// The last automatic constant that OGRE 1.12 and later versions number alike.
constexpr int LAST_AUTO_CONSTANT = 135;

// An enumerated argument: NIL gives `current`; a number outside OGRE's range is refused (through the
// native's error line) before it becomes one of OGRE's values.
template <typename Enum>
Enum enumArg(int32_t value, Enum current, int low, int high, const char* what) {
  // NIL is tested before any conversion, so a NIL argument never reaches the range check.
  // `current` is returned as it stands, without being checked against low and high.
  if (value == NIL) return current;
  // The second argument, low - 1, lies just outside the accepted range, so wherever intArg answers
  // with it the check below refuses the value instead of mistaking it for the first enumerator.
  const int number = intArg(value, low - 1);
  // Both ends are included: low and high themselves are accepted, low - 1 and high + 1 are not.
  // The cast further down relies on this test, since static_cast checks nothing.
  if (number < low || number > high) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, std::string(what) + " out of range: " + std::to_string(number),
                "KQ7Mat.pkg");
  }
  return static_cast<Enum>(number);
}

SPass::CompareFunction compareArg(int32_t value, SPass::CompareFunction current) {
  // The bounds are the first and last enumerators this native accepts. The check is purely
  // numeric, so it holds only while the accepted values lie between these two without gaps.
  return enumArg(value, current, SPass::CMPF_ALWAYS_FAIL, SPass::CMPF_GREATER, "compare function");
}
SPass::SceneBlendFactor factorArg(int32_t value, SPass::SceneBlendFactor current) {
  return enumArg(value, current, SPass::SBF_ONE, SPass::SBF_ONE_MINUS_SOURCE_ALPHA, "blend factor");
}
SPass::SceneBlendOperation operationArg(int32_t value, SPass::SceneBlendOperation current) {
  return enumArg(value, current, SPass::SBO_ADD, SPass::SBO_MAX, "blend operation");
}

template <typename Value>
int answerInt(const MaterialCall& call, Value value) {
  // The cast lets enumerations and small integers share one path: an alpha reference of 200 held
  // in an unsigned char is answered as the number 200, not as a character.
  return call.answer(ITOO(static_cast<int>(value)));
}

// The setter is a template argument, so each use binds one SPass method at compile time, and only
// a void method taking one bool fits.
template <void (SPass::*Set)(bool)>
int setFlag(MaterialCall& call) {
  (call.pass->*Set)(call.flag());
  // The 1 reports that the setter has run, not the new state: switching a flag off answers 1 as
  // well.
  return call.answer(ITOO(1));
}

// The named constants as a list of [name type] tuples, in the map's ascending order of names.
int leaveParameters(MaterialCall& call, const Ogre::GpuNamedConstants& constants) {
  Mmachine* m = call.m;
  // The list is built by index, which a map does not offer, so the names and types are first
  // copied into a vector in the map's order.
  std::vector<std::pair<std::string, int>> entries;
  for (const auto& entry : constants.map) entries.emplace_back(entry.first, static_cast<int>(entry.second.constType));
  return leavePushed(m, call.row.arity, [&] {
    return zelm::pushList(m, entries.size(), [&](size_t i) {
      // The name goes on the stack before the type because pushTuple then joins the top two
      // values: a constant "tint" whose type number is 4 becomes [tint 4]. If the string push
      // fails, the number is not pushed, and -1 reports the failure to pushList.
      if (zelm::pushString(m, entries[i].first) || ww->MMpush(m, ITOO(entries[i].second))) return -1;
      return zelm::pushTuple(m, 2);
    });
  });
}

using AutoSetter = void (SPass::*)(const std::string&, const Ogre::GpuProgramParameters::AutoConstantType&,
                                   const unsigned int&);
using ValueSetter = void (SPass::*)(const std::string&, const std::string&);

int setAuto(MaterialCall& call, AutoSetter set) {
  std::string name;
  // The name is read before the type is checked, so an unreadable name answers NIL without raising
  // the range error, even when the type is out of range too.
  if (!textArg(call.m, call.arg(3), name)) return call.answer(NIL);
  const int type = intArg(call.arg(4), -1);
  // The fallback of -1 fails this test just as an explicit negative number does. 0 and 135 pass,
  // 136 raises the error, and the setter is then not reached.
  if (type < 0 || type > LAST_AUTO_CONSTANT) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "automatic constant out of range: " + std::to_string(type),
                "KQ7Mat.pkg");
  }
  (call.pass->*set)(name, static_cast<Ogre::GpuProgramParameters::AutoConstantType>(type),
                    static_cast<unsigned>(intArg(call.arg(5), 0)));
  return call.answer(NIL);
}

int setValue(MaterialCall& call, ValueSetter set) {
  std::string name, value;
  // Both texts must be readable before the pass is touched, and && stops at the first that is not.
  // The answer is NIL either way, so a script cannot tell from it whether the value was set.
  if (textArg(call.m, call.arg(3), name) && textArg(call.m, call.arg(4), value)) (call.pass->*set)(name, value);
  return call.answer(NIL);
}

}  // namespace

// The getters change nothing on the pass. They differ in how they encode the answer: on/off states
// go through flagAnswer, enumerations and the alpha reference through answerInt, and the point
// size through floatAnswer.
int stateGetAlphaToCoverage(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetAlphaToCoverage())); }
int stateGetAlphaRejectionFunction(MaterialCall& call) { return answerInt(call, call.pass->GetAlphaRejectionFunction()); }
int stateGetAlphaRejectionValue(MaterialCall& call) { return answerInt(call, call.pass->GetAlphaRejectionValue()); }
int stateGetDepthCheck(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetDepthCheckEnabled())); }
int stateGetDepthWrite(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetDepthWriteEnabled())); }
int stateGetDepthFunction(MaterialCall& call) { return answerInt(call, call.pass->GetDepthFunction()); }
int stateGetColourWrite(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetColourWriteEnabled())); }
int stateGetSourceBlendFactor(MaterialCall& call) { return answerInt(call, call.pass->GetSourceBlendFactor()); }
int stateGetDestBlendFactor(MaterialCall& call) { return answerInt(call, call.pass->GetDestBlendFactor()); }
int stateGetSourceBlendFactorAlpha(MaterialCall& call) { return answerInt(call, call.pass->GetSourceBlendFactorAlpha()); }
int stateGetDestBlendFactorAlpha(MaterialCall& call) { return answerInt(call, call.pass->GetDestBlendFactorAlpha()); }
int stateGetBlendOperation(MaterialCall& call) { return answerInt(call, call.pass->GetSceneBlendingOperation()); }
int stateGetBlendOperationAlpha(MaterialCall& call) {
  return answerInt(call, call.pass->GetSceneBlendingOperationAlpha());
}
// Culling is read as an on/off state, matching stateSetCulling, which sets it from a flag; no
// culling enumerator is answered.
int stateGetCulling(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetCullingMode())); }
int stateGetVertexColour(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetUseVertexColor())); }
int stateGetPolygonMode(MaterialCall& call) { return answerInt(call, call.pass->GetPolygonMode()); }
int stateGetPointSize(MaterialCall& call) { return call.answer(floatAnswer(call.pass->GetPointSize())); }
int stateGetLighting(MaterialCall& call) { return call.answer(flagAnswer(call.pass->GetLightingEnabled())); }

int stateSetAlphaRejection(MaterialCall& call) {
  SPass* pass = call.pass;
  // A NIL argument keeps that part of the current setting. The three values are worked out before
  // the single call to SetAlphaRejection, so a refused compare function leaves the pass unchanged.
  const SPass::CompareFunction function = compareArg(call.arg(3), pass->GetAlphaRejectionFunction());
  const int32_t value = call.arg(4);
  // Only the low eight bits are kept, so the reference wraps instead of being refused: 255 stays
  // 255, 256 becomes 0 and 300 becomes 44.
  const unsigned char reference =
      value == NIL ? pass->GetAlphaRejectionValue() : static_cast<unsigned char>(intArg(value, 0) & 0xFF);
  const bool coverage = call.arg(5) == NIL ? pass->GetAlphaToCoverage() : call.flag();
  pass->SetAlphaRejection(function, reference, coverage);
  return call.answer(ITOO(1));
}

int stateSetDepthCheck(MaterialCall& call) { return setFlag<&SPass::SetDepthCheckEnabled>(call); }
int stateSetDepthWrite(MaterialCall& call) { return setFlag<&SPass::SetDepthWriteEnabled>(call); }

int stateSetDepthFunction(MaterialCall& call) {
  call.pass->SetDepthFunction(compareArg(call.arg(3), call.pass->GetDepthFunction()));
  return call.answer(ITOO(1));
}

int stateSetColourWrite(MaterialCall& call) { return setFlag<&SPass::SetColourWriteEnabled>(call); }

int stateSetSceneBlending(MaterialCall& call) {
  SPass* pass = call.pass;
  const SPass::SceneBlendFactor source = factorArg(call.arg(3), pass->GetSourceBlendFactor());
  const SPass::SceneBlendFactor destination = factorArg(call.arg(4), pass->GetDestBlendFactor());
  // With both alpha factors NIL the two-argument form is called and the current alpha factors are
  // not read. If just one is given, the other is filled in from the pass: a source alpha factor
  // with a NIL destination passes on the current destination alpha factor.
  if (call.arg(5) == NIL && call.arg(6) == NIL) {
    pass->SetSceneBlending(source, destination);
  } else {
    pass->SetSceneBlending(source, destination, factorArg(call.arg(5), pass->GetSourceBlendFactorAlpha()),
                           factorArg(call.arg(6), pass->GetDestBlendFactorAlpha()));
  }
  return call.answer(ITOO(1));
}

int stateSetBlendOperation(MaterialCall& call) {
  SPass* pass = call.pass;
  // Both operations are resolved before the setter runs, so an out-of-range alpha operation also
  // prevents the colour operation from changing.
  pass->SetSceneBlendingOperation(operationArg(call.arg(3), pass->GetSceneBlendingOperation()),
                                  operationArg(call.arg(4), pass->GetSceneBlendingOperationAlpha()));
  return call.answer(ITOO(1));
}

int stateSetCulling(MaterialCall& call) { return setFlag<&SPass::SetCullingMode>(call); }
int stateSetVertexColour(MaterialCall& call) { return setFlag<&SPass::SetUseVertexColor>(call); }

int stateSetPolygonMode(MaterialCall& call) {
  // Unlike the other enumerated setters here, NIL does not keep the current mode: it selects
  // PM_SOLID, which is also the upper bound of the range.
  call.pass->SetPolygonMode(enumArg(call.arg(3), SPass::PM_SOLID, SPass::PM_POINTS, SPass::PM_SOLID, "polygon mode"));
  return call.answer(ITOO(1));
}

int stateSetPointSize(MaterialCall& call) {
  call.pass->SetPointSize(readFloat(call.arg(3), 1.0f));
  return call.answer(ITOO(1));
}

int stateSetLighting(MaterialCall& call) {
  call.pass->SetLightingEnabled(call.flag());
  return call.answer(ITOO(1));
}

int programVertexParameters(MaterialCall& call) {
  // The vertex and fragment natives differ only in the parameter set they hand to leaveParameters,
  // so a change to the shape of the list belongs there and reaches both.
  return leaveParameters(call, call.pass->GetVertexProgramParameters());
}
int programFragmentParameters(MaterialCall& call) {
  return leaveParameters(call, call.pass->GetFragmentProgramParameters());
}
// The four setters below choose only the SPass method; setAuto and setValue read the arguments
// from index 3 on, so each vertex and fragment pair keeps the same argument order.
int programSetVertexAuto(MaterialCall& call) { return setAuto(call, &SPass::SetVertexProgramAutoParameter); }
int programSetFragmentAuto(MaterialCall& call) { return setAuto(call, &SPass::SetFragmentProgramAutoParameter); }
int programSetVertexParameter(MaterialCall& call) { return setValue(call, &SPass::SetVertexProgramParameter); }
int programSetFragmentParameter(MaterialCall& call) { return setValue(call, &SPass::SetFragmentProgramParameter); }

}  // namespace KQ7
