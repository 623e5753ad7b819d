// The check of X3D scenes in their XML encoding (see ALModelChecks.h). Assimp's reader builds
// every shape it knows by recursion over the scene, shares what a USE names and believes the
// indices and arrays it finds: the check accepts only the nodes it knows (others Assimp passes
// over), nests groups at most modelmaxdepth deep, lets a USE name only an earlier node of its kind
// outside its own ancestors, holds every index inside its coordinates, and charges what the shapes
// expand to, shared ones as often as they are used. Inline files and separate colour, normal and
// coordinate indices are not read.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelXml.h"

namespace KQ7 {

namespace {

using Element = ALModelXml::Element;

// Nodes Assimp's reader knows or passes over that the check accepts.
const char* const ACCEPTED[] = {
    "X3D", "head", "meta", "component", "unit", "Scene", "WorldInfo", "NavigationInfo", "Viewpoint", "Background",
    "Transform", "Group", "StaticGroup", "Switch", "Shape", "Appearance", "Material", "ImageTexture",
    "TextureTransform", "TextureCoordinate", "Coordinate", "Normal", "Color", "ColorRGBA", "IndexedFaceSet",
    "IndexedTriangleSet", "IndexedLineSet", "PointSet", "Box", "Sphere", "Cone", "Cylinder", "Extrusion",
    "DirectionalLight", "PointLight", "SpotLight", "MetadataBoolean", "MetadataDouble", "MetadataFloat",
    "MetadataInteger", "MetadataSet", "MetadataString", "TimeSensor", "TouchSensor", "PositionInterpolator",
    "OrientationInterpolator", "ScalarInterpolator", "ColorInterpolator", "ROUTE", "Text", "FontStyle"};
// Nodes that group others.
const char* const GROUPS[] = {"Transform", "Group", "StaticGroup", "Switch"};
// Attributes of the indexed sets that index other arrays than the coordinates.
const char* const SEPARATE_INDICES[] = {"colorIndex", "normalIndex", "texCoordIndex"};
// Numbers attributes must hold, as multiples of their element size.
struct ArrayRow {
  const char* element;
  const char* attribute;
  unsigned int size;
};
const ArrayRow ARRAYS[] = {{"Coordinate", "point", 3}, {"Normal", "vector", 3}, {"Color", "color", 3},
                           {"ColorRGBA", "color", 4}, {"TextureCoordinate", "point", 2}, {"Extrusion", "crossSection", 2},
                           {"Extrusion", "spine", 3}, {"Extrusion", "scale", 2}, {"Extrusion", "orientation", 4},
                           {"Transform", "translation", 3}, {"Transform", "rotation", 4}, {"Transform", "scale", 3},
                           {"Transform", "center", 3}, {"Transform", "scaleOrientation", 4}};

class X3dCheck {
 public:
  explicit X3dCheck(ALModelFile& file) : mFile(file) {}

  bool run() {
    std::string reason;
    if (!mXml.parse(mFile.bytes(), mFile.limits().maxDepth + 8, reason)) return mFile.refuse("%s", reason.c_str());
    if (mXml.root().name != "X3D") return mFile.refuse("its root is not X3D");
    return checkElements() && checkShapes() && checkExpansion();
  }

 private:
  // Numbers of an attribute, separated by blanks or commas; -1 when it holds something else.
  static int64_t numbers(const std::string* text, std::vector<double>* out = nullptr) {
    if (!text) return 0;
    // Assimp's number reader takes a comma between digits for a decimal comma.
    for (size_t at = text->find(','); at != std::string::npos; at = text->find(',', at + 1))
      if (at + 1 < text->size() && (*text)[at + 1] >= '0' && (*text)[at + 1] <= '9') return -1;
    std::string_view rest = *text, word;
    int64_t count = 0;
    double value;
    while (ALModelText::nextWord(rest, word, ",\n\r")) {
      if (!ALModelText::toFloat(word, value)) return -1;
      if (out) out->push_back(value);
      count++;
    }
    return count;
  }

  bool checkElements() {
    for (size_t i = 0; i < mXml.elements().size(); i++) {
      const Element& e = mXml.at(i);
      if (std::none_of(std::begin(ACCEPTED), std::end(ACCEPTED), [&e](const char* name) { return e.name == name; }))
        return mFile.refuse("an X3D node %.*s, which is not read", static_cast<int>(std::min<size_t>(e.name.size(), 32)), e.name.data());
      for (const char* name : SEPARATE_INDICES)
        if (ALModelXml::attribute(e, name)) return mFile.refuse("a %s, which is not read", name);
      for (const char* name : {"colorPerVertex", "normalPerVertex"}) {
        const std::string* value = ALModelXml::attribute(e, name);
        if (value && *value != "true") return mFile.refuse("a %s other than true, which is not read", name);
      }
      for (const ArrayRow& row : ARRAYS) {
        if (e.name != row.element) continue;
        const int64_t count = numbers(ALModelXml::attribute(e, row.attribute));
        if (count < 0 || count % row.size) return mFile.refuse("a %s %s of other than groups of %u numbers", row.element, row.attribute, row.size);
      }
      if (const std::string* def = ALModelXml::attribute(e, "DEF")) {
        if (!mDefined.emplace(*def, i).second) return mFile.refuse("DEF %s given twice", def->c_str());
      }
      // Assimp's reader loses its place after a grouping node without children (an empty one, or
      // one given by USE) and crashes on the next node.
      const bool grouping = std::any_of(std::begin(GROUPS), std::end(GROUPS), [&e](const char* name) { return e.name == name; });
      if (grouping && (e.children.empty() || ALModelXml::attribute(e, "USE"))) return mFile.refuse("an empty or reused %.*s, which is not read", static_cast<int>(e.name.size()), e.name.data());
      if (const std::string* use = ALModelXml::attribute(e, "USE")) {
        auto found = mDefined.find(*use);
        if (found == mDefined.end() || mXml.at(found->second).name != e.name || !e.children.empty())
          return mFile.refuse("a USE of %s that names no earlier node of its kind", use->c_str());
        // A node's ancestors are open while it is read: one of them named here would hold itself.
        for (size_t at = e.parent;; at = mXml.at(at).parent) {
          if (at == found->second) return mFile.refuse("a USE of %s inside it", use->c_str());
          if (at == 0) break;
        }
        mUses[i] = found->second;
      }
    }
    return true;
  }

  // What the scene expands to, a USE standing for the node it names: each node's cost with its
  // subtree's, and the height of that subtree, taken in the order the nodes end (a named node ends
  // before any USE of it begins).
  bool checkExpansion() {
    const size_t n = mXml.elements().size();
    std::vector<uint64_t> cost(n, 0), height(n, 0);
    std::vector<std::pair<size_t, size_t>> path{{0, 0}};
    while (!path.empty()) {
      auto& [at, next] = path.back();
      const Element& e = mXml.at(at);
      if (next < e.children.size()) {
        const size_t child = e.children[next++];
        path.emplace_back(child, 0);
        continue;
      }
      auto use = mUses.find(at);
      if (use != mUses.end()) {
        cost[at] = cost[use->second];
        height[at] = height[use->second];
      } else {
        cost[at] = std::min<uint64_t>(mOwnCost[at] + 256, uint64_t(1) << 50);
        for (size_t child : e.children) {
          cost[at] = std::min<uint64_t>(cost[at] + cost[child], uint64_t(1) << 50);
          height[at] = std::max(height[at], height[child]);
        }
        height[at]++;
      }
      path.pop_back();
    }
    return mFile.nests(height[0] > 8 ? height[0] - 8 : 0, "its nodes") && mFile.charge(cost[0], 1);
  }

  // The node itself, or the node its USE names.
  const Element& resolved(size_t index) const {
    auto use = mUses.find(index);
    return mXml.at(use == mUses.end() ? index : use->second);
  }
  // The number of elements of the child of that kind (its array's groups), or -1 without one.
  int64_t childCount(const Element& e, const char* kind, const char* attribute, unsigned int size) const {
    for (size_t child : e.children) {
      const Element& c = resolved(child);
      if (c.name == kind) return numbers(ALModelXml::attribute(c, attribute)) / size;
    }
    return -1;
  }

  // Indices of the sets, each inside the coordinates and their per-vertex arrays.
  bool checkShapes() {
    mOwnCost.clear();
    for (size_t i = 0; i < mXml.elements().size(); i++) {
      const Element& e = mXml.at(i);
      if (e.name == "Extrusion") {
        const uint64_t sections = static_cast<uint64_t>(numbers(ALModelXml::attribute(e, "crossSection")) / 2);
        const uint64_t spine = static_cast<uint64_t>(numbers(ALModelXml::attribute(e, "spine")) / 3);
        mOwnCost[i] = std::max<uint64_t>(sections, 1) * std::max<uint64_t>(spine, 1) * 6 * VERTEX_BYTES;
        continue;
      }
      const bool faces = e.name == "IndexedFaceSet", lines = e.name == "IndexedLineSet", triangles = e.name == "IndexedTriangleSet";
      if (!faces && !lines && !triangles) continue;
      int64_t limit = childCount(e, "Coordinate", "point", 3);
      for (const auto& [kind, attribute, size] : {std::make_tuple("Normal", "vector", 3u), std::make_tuple("Color", "color", 3u),
                                                  std::make_tuple("ColorRGBA", "color", 4u),
                                                  std::make_tuple("TextureCoordinate", "point", 2u)}) {
        const int64_t count = childCount(e, kind, attribute, size);
        if (count >= 0) limit = std::min(limit, count);
      }
      std::vector<double> indices;
      if (numbers(ALModelXml::attribute(e, triangles ? "index" : "coordIndex"), &indices) < 0) return mFile.refuse("an index that is no number");
      uint64_t corners = 0, run = 0;
      for (double index : indices) {
        if (index != static_cast<int64_t>(index)) return mFile.refuse("an index that is no whole number");
        if (index == -1 && !triangles) {
          if ((faces && run < 3) || (lines && run < 2)) return mFile.refuse("a face of %llu corners", static_cast<unsigned long long>(run));
          run = 0;
          continue;
        }
        if (index < 0 || index >= limit) return mFile.refuse("an index past its coordinates");
        if (++run > MAX_POLYGON_CORNERS && !lines) return mFile.refuse("a face of more than %u corners", MAX_POLYGON_CORNERS);
        corners++;
      }
      if ((faces && run > 0 && run < 3) || (lines && run == 1) || (triangles && indices.size() % 3))
        return mFile.refuse("a set whose last face is broken");
      mOwnCost[i] = corners * VERTEX_BYTES;
    }
    return true;
  }

  ALModelFile& mFile;
  ALModelXml mXml;
  std::map<std::string, size_t> mDefined;
  std::map<size_t, size_t> mUses;
  std::map<size_t, uint64_t> mOwnCost;
};

}  // namespace

bool ALModelChecks::x3d(ALModelFile& file) { return X3dCheck(file).run(); }

}  // namespace KQ7
