// The line package "KQ7Line.pkg": line entities made from a list of points, and the natives that
// edit their points, colour and dashes (KQ7::SLineEntity). Every native but the four creators
// refuses an object that is no line entity; the point editors draw again after each change.
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7ConversionTools.h"
#include "KQ7LineEntity.h"
#include "KQ7LineNatives.h"
#include "KQ7NodeCall.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// A format whose %s takes the exception's text. createLine and KQ7LineEntitySetDiffuse use it; the
// other natives pass a fixed line with their own name.
const char* const LINE_EXCEPTION_LINE = "An exception has occurred : %s\n";

// Visits the points of a script list of [F F F] tuples, NIL and NaN components read as 0; an
// element that is no point adds none. The cells are read in place: nothing allocates in the VM
// while the list is walked.
template <typename Visit>
void forEachPoint(Mmachine* m, int32_t list, Visit&& visit) {
  // A list cell has two fields, the element and the next cell. NIL ends the list, and so does a
  // value that is no reference or a cell that is too small: the walk stops quietly there and the
  // points already visited stay.
  while (list != NIL && ISREF(list) && ww->MMsize(m, OTOP(list)) >= 2) {
    // This is a raw pointer into VM memory, which an allocation could move. A visitor must
    // therefore not push or create anything in the VM, as cell[1] is still read after it returns.
    const int32_t* cell = ww->MMstart(m, OTOP(list));
    Ogre::Vector3 point;
    // For the list [1 2 3], [NIL 0 5] the visitor gets (1, 2, 3) and (0, 0, 5).
    if (readVector(m, cell[0], point, true)) visit(point);
    list = cell[1];
  }
}

// Copies the points into C++ memory, so createLine can go on using them without touching the
// script list again.
std::vector<Ogre::Vector3> pointList(Mmachine* m, int32_t list) {
  std::vector<Ogre::Vector3> points;
  forEachPoint(m, list, [&](const Ogre::Vector3& point) { points.push_back(point); });
  return points;
}

// Runs `body` on the lines of the native's first argument; an engine exception logs "<native> error".
template <typename Body>
int onLines(Mmachine* m, int arity, const char* errorLine, Body&& body, const char* native = __builtin_FUNCTION()) {
  // onNode resolves the object and checks its type; the bodies then work on the SLines inside the
  // entity and never see the entity itself. `native` is passed on so that the script native's name
  // is used and not that of this helper.
  return onNode<SLineEntity>(
      m, arity, SNode::TYPE_LINE_ENTITY, errorLine, [&](SLineEntity* entity) { return body(entity->GetSLines()); }, NIL,
      nullptr, native);
}

// An index argument; NIL is the last point's index (-1 for a line without points).
int indexArg(int32_t value, const SLines* lines) {
  // With 4 points NIL gives 3. The count is cast to int before 1 is subtracted, so an empty line
  // gives -1 and not a huge unsigned number. A negative index from the script comes through
  // unchanged, so callers test for below 0; the upper end is not tested here.
  return value == NIL ? static_cast<int>(lines->GetNumberOfPoints()) - 1 : static_cast<int>(OTOI(value));
}

// Shared by the four creators. Positions are taken relative to `first` because the optional fifth
// argument shifts the others: with an arity of 4 the scene is at 3 and the colour at 0, with 5
// they are at 4 and 1.
int createLine(Mmachine* m, int arity, bool dashed, const char* native = __builtin_FUNCTION()) {
  const int first = arity - 1;
  std::string name;
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, first), native);
  // The new object is made on the same channel as its scene; a scene for which no channel is found
  // is refused before anything is created.
  const int32_t channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  if (!scene || channel == NIL || !textArg(m, ww->MMget(m, first - 1), name)) return leaveResult(m, arity, NIL);
  const std::vector<Ogre::Vector3> points = pointList(m, ww->MMget(m, first - 2));
  // Tells a NIL list from one that yielded no points: the second still leads to a Draw below.
  const bool hasPoints = ww->MMget(m, first - 2) != NIL;
  const int32_t colour = ww->MMget(m, first - 3);
  // The arity is tested first because in the short forms index 0 holds the colour, which would
  // otherwise be taken for the flag.
  const bool noDepth = arity == 5 && flagPositive(ww->MMget(m, 0));
  SLineEntity* entity = nullptr;
  if (!engineCall(16, LINE_EXCEPTION_LINE, [&] {
        entity = scene->CreateLineEntity(name, dashed, noDepth);
        SLines* lines = entity->GetSLines();
        for (const Ogre::Vector3& point : points) lines->AddPoint(point);
        // One Draw after all the points are in, not one for each point.
        if (hasPoints) lines->Draw();
        // NIL leaves the colour the line was created with, unlike KQ7LineEntitySetDiffuse, which
        // reads NIL as 0.
        if (colour != NIL) lines->SetColour(ConversionTools::ZelmToOgreColorRGBA(static_cast<int>(OTOI(colour))));
      })) {
    return leaveResult(m, arity, NIL);
  }
  // The arguments are removed by hand because createObject leaves the result itself, so
  // leaveResult is not used on this path. The values still needed are already in local variables.
  for (int i = 0; i < arity; i++) ww->MMpull(m);
  return createObject(m, channel, entity, scene);
}

// The arity passed here must match the table entry, and only the Ex forms, with 5, have the depth
// flag.
int KQ7LineEntityCreate(Mmachine* m) { return createLine(m, 4, false); }
int KQ7LineEntityCreateDashed(Mmachine* m) { return createLine(m, 4, true); }
int KQ7LineEntityCreateEx(Mmachine* m) { return createLine(m, 5, false); }
int KQ7LineEntityCreateDashedEx(Mmachine* m) { return createLine(m, 5, true); }

int KQ7LineEntityGetDiffuse(Mmachine* m) {
  return onLines(m, 1, "KQ7LineEntityGetDiffuse error\n", [&](SLines* lines) {
    return leaveResult(m, 1, ITOO(ConversionTools::OgreToZelmColorRGBA(lines->GetColour())));
  });
}

// Only the colour is changed and no Draw follows. NIL is not refused: it sets the colour converted
// from 0.
int KQ7LineEntitySetDiffuse(Mmachine* m) {
  return onLines(m, 2, LINE_EXCEPTION_LINE, [&](SLines* lines) {
    const int32_t value = ww->MMget(m, 0);
    lines->SetColour(ConversionTools::ZelmToOgreColorRGBA(value == NIL ? 0 : static_cast<int>(OTOI(value))));
    return leaveResult(m, 2, ITOO(1));
  });
}

// A NIL index asks for the last point; on an empty line that is -1, and the answer is NIL.
int KQ7LineEntityGetPoint(Mmachine* m) {
  return onLines(m, 2, "KQ7LineEntityGetPoint error\n", [&](SLines* lines) {
    const int index = indexArg(ww->MMget(m, 0), lines);
    if (index < 0) return leaveResult(m, 2, NIL);
    return leaveVector(m, 2, lines->GetPoint(static_cast<unsigned int>(index)));
  });
}

// Both arguments are checked before the line is touched, so a refused call leaves the points and
// the drawing as they were.
int KQ7LineEntitySetPoint(Mmachine* m) {
  return onLines(m, 3, "KQ7LineEntitySetPoint error\n", [&](SLines* lines) {
    Ogre::Vector3 point;
    const int index = indexArg(ww->MMget(m, 1), lines);
    if (!readVector(m, ww->MMget(m, 0), point, true) || index < 0) return leaveResult(m, 3, NIL);
    lines->SetPoint(static_cast<unsigned int>(index), point);
    lines->Draw();
    return leaveResult(m, 3, ITOO(1));
  });
}

// Only a negative index takes the append form, which includes NIL on an empty line. NIL on a line
// of 3 points becomes 2 and takes the form with an index.
int KQ7LineEntityAddPoint(Mmachine* m) {
  return onLines(m, 3, "KQ7LineEntityAddPoint error\n", [&](SLines* lines) {
    Ogre::Vector3 point;
    const int index = indexArg(ww->MMget(m, 1), lines);
    if (!readVector(m, ww->MMget(m, 0), point, true)) return leaveResult(m, 3, NIL);
    if (index < 0) {
      lines->AddPoint(point);
    } else {
      lines->AddPoint(static_cast<unsigned int>(index), point);
    }
    lines->Draw();
    return leaveResult(m, 3, ITOO(1));
  });
}

// NIL removes the last point. An empty line answers NIL without a Draw.
int KQ7LineEntityRemovePoint(Mmachine* m) {
  return onLines(m, 2, "KQ7LineEntityRemovePoint error\n", [&](SLines* lines) {
    const int index = indexArg(ww->MMget(m, 0), lines);
    if (index < 0) return leaveResult(m, 2, NIL);
    lines->RemovePoint(static_cast<unsigned int>(index));
    lines->Draw();
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7LineEntityGetNumberOfPoints(Mmachine* m) {
  return onLines(m, 1, "KQ7LineEntityGetNumberOfPoints error\n",
                 [&](SLines* lines) { return leaveResult(m, 1, ITOO(static_cast<int>(lines->GetNumberOfPoints()))); });
}

// The points are read from the line's C++ memory one at a time while the list is built, so
// allocations in the VM cannot disturb the source.
int KQ7LineEntityGetPoints(Mmachine* m) {
  return onLines(m, 1, "KQ7LineEntityGetPoints error\n", [&](SLines* lines) {
    const unsigned int count = lines->GetNumberOfPoints();
    return leavePushed(m, 1, [&] {
      return zelm::pushList(m, count, [&](size_t i) { return pushVector(m, lines->GetPoint(static_cast<unsigned int>(i))); });
    });
  });
}

int KQ7LineEntitySetPoints(Mmachine* m) {
  return onLines(m, 2, "KQ7LineEntitySetPoints error\n", [&](SLines* lines) {
    const int32_t list = ww->MMget(m, 0);
    // Cleared before the list is tested, so NIL empties the line as well, even though it answers
    // NIL and returns before the Draw.
    lines->Clear();
    if (list == NIL) return leaveResult(m, 2, NIL);
    // Straight into the line's own list, which keeps its room from the last replacement.
    forEachPoint(m, list, [&](const Ogre::Vector3& point) { lines->AddPoint(point); });
    // Also reached when no element of the list was a point; the line is then drawn with none.
    lines->Draw();
    return leaveResult(m, 2, ITOO(1));
  });
}

// Does the same Clear as KQ7LineEntitySetPoints with a NIL list, but answers 1 where that one
// answers NIL.
int KQ7LineEntityClearPoints(Mmachine* m) {
  return onLines(m, 1, "KQ7LineEntityClearPoints error\n", [&](SLines* lines) {
    lines->Clear();
    return leaveResult(m, 1, ITOO(1));
  });
}

// The flag goes through flagPositive, the same reading as the depth flag of the Ex creators.
int KQ7LineEntitySetDashed(Mmachine* m) {
  return onLines(m, 2, "KQ7LineEntitySetDashed error\n", [&](SLines* lines) {
    lines->SetDashed(flagPositive(ww->MMget(m, 0)));
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7LineEntityGetDashed(Mmachine* m) {
  return onLines(m, 1, "KQ7LineEntityGetDashed error\n",
                 [&](SLines* lines) { return leaveResult(m, 1, flagAnswer(lines->GetDashed())); });
}

// In the type, r1 refers back to the enclosing list tuple: a cell is a point followed by another
// such cell, which is the layout forEachPoint walks.
const char* const CREATE_TYPE = "fun [KQ7_SCENE S [[F F F] r1] I] KQ7_OBJECT";
const char* const CREATE_EX_TYPE = "fun [KQ7_SCENE S [[F F F] r1] I I] KQ7_OBJECT";

}  // namespace

// The arity of an entry has to agree with its type string and with the number its function gives
// to onLines or createLine. A point [F F F] or a whole list is one argument.
const NativeDefinition natKQ7Line[] = {
    {"KQ7LineEntityCreate", 4, CREATE_TYPE, NATIVE_FUNCTION(KQ7LineEntityCreate)},
    {"KQ7LineEntityCreateDashed", 4, CREATE_TYPE, NATIVE_FUNCTION(KQ7LineEntityCreateDashed)},
    {"KQ7LineEntityCreateEx", 5, CREATE_EX_TYPE, NATIVE_FUNCTION(KQ7LineEntityCreateEx)},
    {"KQ7LineEntityCreateDashedEx", 5, CREATE_EX_TYPE, NATIVE_FUNCTION(KQ7LineEntityCreateDashedEx)},
    {"KQ7LineEntityGetDiffuse", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LineEntityGetDiffuse)},
    {"KQ7LineEntitySetDiffuse", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LineEntitySetDiffuse)},
    {"KQ7LineEntityGetPoint", 2, "fun [KQ7_OBJECT I] [F F F]", NATIVE_FUNCTION(KQ7LineEntityGetPoint)},
    {"KQ7LineEntitySetPoint", 3, "fun [KQ7_OBJECT I [F F F]] I", NATIVE_FUNCTION(KQ7LineEntitySetPoint)},
    {"KQ7LineEntityAddPoint", 3, "fun [KQ7_OBJECT I [F F F]] I", NATIVE_FUNCTION(KQ7LineEntityAddPoint)},
    {"KQ7LineEntityRemovePoint", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LineEntityRemovePoint)},
    {"KQ7LineEntityGetNumberOfPoints", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LineEntityGetNumberOfPoints)},
    {"KQ7LineEntityGetPoints", 1, "fun [KQ7_OBJECT] [[F F F] r1]", NATIVE_FUNCTION(KQ7LineEntityGetPoints)},
    {"KQ7LineEntitySetPoints", 2, "fun [KQ7_OBJECT [[F F F] r1]] I", NATIVE_FUNCTION(KQ7LineEntitySetPoints)},
    {"KQ7LineEntityClearPoints", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LineEntityClearPoints)},
    {"KQ7LineEntitySetDashed", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LineEntitySetDashed)},
    {"KQ7LineEntityGetDashed", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LineEntityGetDashed)},
};
// Taken from the array itself, so it follows when entries are added or removed.
const size_t natKQ7LineCount = sizeof(natKQ7Line) / sizeof(natKQ7Line[0]);

// Hands the table to the kernel and returns its status; the second parameter is unused.
int ZELMloadLineEntity(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Line.pkg", static_cast<int32_t>(natKQ7LineCount), natKQ7Line);
}

// Loading keeps nothing of its own here, so this only reports 0.
int ZELMfreeLineEntity() { return 0; }

}  // namespace KQ7
