// The maths package: its rows, its reading and writing rules on every native, the edge cases with
// their exact value words, SciPy's answers for 2,000 random cases (maths_oracle.py, run at build
// time), and properties of round trips and rotations over 10,000 random inputs. The natives are
// called as the interpreter calls them, on a booted machine.
#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7MathsNatives.h"
#include "engine_fixture.h"
#include "value_builders.h"

namespace {

const char* const QV = "fun [[F F F F]] [F F F]";
const char* const VQ = "fun [[F F F]] [F F F F]";
const char* const QQ = "fun [[F F F F] [F F F F]] [F F F F]";
const char* const QA = "fun [[F F F F] I] F";
const char* const VVQ = "fun [[F F F] [F F F]] [F F F F]";

// The table is compared with the package index by index, so a new native needs its row at the same
// position. The order is not regular: ZYX comes before ZXY among the natives that make quaternions
// from angles. The test of NIL arguments also runs over these rows.
const std::pair<const char*, const char*> ROWS[] = {
    {"KQ7MathsQuatToEulerXYZ", QV},       {"KQ7MathsQuatToEulerXZY", QV},
    {"KQ7MathsQuatToEulerYXZ", QV},       {"KQ7MathsQuatToEulerYZX", QV},
    {"KQ7MathsQuatToEulerZXY", QV},       {"KQ7MathsQuatToEulerZYX", QV},
    {"KQ7MathsQuatToEulerDegreeXYZ", QV}, {"KQ7MathsQuatToEulerDegreeXZY", QV},
    {"KQ7MathsQuatToEulerDegreeYXZ", QV}, {"KQ7MathsQuatToEulerDegreeYZX", QV},
    {"KQ7MathsQuatToEulerDegreeZXY", QV}, {"KQ7MathsQuatToEulerDegreeZYX", QV},
    {"KQ7MathsEulerXYZToQuat", VQ},       {"KQ7MathsEulerXZYToQuat", VQ},
    {"KQ7MathsEulerYXZToQuat", VQ},       {"KQ7MathsEulerYZXToQuat", VQ},
    {"KQ7MathsEulerZYXToQuat", VQ},       {"KQ7MathsEulerZXYToQuat", VQ},
    {"KQ7MathsQuatDiff", QQ},             {"KQ7MathsQuatSubstract", QQ},
    {"KQ7MathsQuatAdd", QQ},              {"KQ7MathsDegreeToRadian", "fun [F] F"},
    {"KQ7MathsRadianToDegree", "fun [F] F"}, {"KQ7MathsQuatGetRoll", QA},
    {"KQ7MathsQuatGetYaw", QA},           {"KQ7MathsQuatGetPitch", QA},
    {"KQ7MathsQuatGetDegreeRoll", QA},    {"KQ7MathsQuatGetDegreeYaw", QA},
    {"KQ7MathsQuatGetDegreePitch", QA},   {"KQ7MathsQuatToAxes", "fun [[F F F F]] [[F F F] [F F F] [F F F]]"},
    {"KQ7MathsQuatFromAxes", "fun [[F F F] [F F F] [F F F]] [F F F F]"},
    {"KQ7MathsQuatGetXaxis", QV},         {"KQ7MathsQuatGetYaxis", QV},
    {"KQ7MathsQuatGetZaxis", QV},         {"KQ7MathsQuatInterpolate", "fun [[F F F F] [F F F F] F I] [F F F F]"},
    {"KQ7MathsQuatGetDirection", "fun [[F F F F] [F F F]] [F F F]"},
    {"KQ7MathsQuatFromAngle", VQ},        {"KQ7MathsQuatFromDegreeAngle", VQ},
    {"KQ7MathsQuatFromAngleAxis", "fun [F [F F F]] [F F F F]"},
    {"KQ7MathsGetRotationTo", VVQ},       {"KQ7MathsGetRotationToAxis", VVQ},
    {"KQ7MathsClampValue", "fun [F F F] F"}, {"KQ7MathsVectorDotProduct", "fun [[F F F] [F F F]] F"},
    {"KQ7MathsQuatRotate", "fun [[F F F F] [F F F]] [F F F F]"}, {"KQ7MathsQuatToEulerDegreePYR", QV},
    {"KQ7MathsQuatToEulerPYR", QV},       {"KQ7MathsEulerPYRToQuat", VQ},
    {"KQ7MathsQuatIsEqual", "fun [[F F F F] [F F F F]] I"},
};

// The text between the brackets of a signature's argument list.
std::string argumentList(const std::string& type) {
  int depth = 0;
  // Position 4 is the outer bracket behind "fun ". The scan ends where the depth is back at 0: for
  // "fun [F [F F F]] [F F F F]" that is position 14, and the result is "F [F F F]".
  for (size_t k = 4; k < type.size(); k++) {
    if (type[k] == '[') depth++;
    if (type[k] == ']' && --depth == 0) return type.substr(5, k - 5);
  }
  return "";
}

TEST(MathsPackageTableTest, TheFortyEightRowsInTheirOrder) {
  // The counts must agree before the loop, because it indexes both tables with one counter.
  ASSERT_EQ(KQ7::natKQ7MathsCount, std::size(ROWS));
  for (size_t i = 0; i < std::size(ROWS); i++) {
    const NativeDefinition& row = KQ7::natKQ7Maths[i];
    SCOPED_TRACE(ROWS[i].first);
    EXPECT_STREQ(row.name, ROWS[i].first);
    EXPECT_STREQ(row.type, ROWS[i].second);
    // The arity is the number of arguments the signature names.
    const std::string args = argumentList(ROWS[i].second);
    int depth = 0, count = 0;
    for (size_t k = 0; k < args.size(); k++) {
      if (depth == 0 && args[k] != ' ' && (k == 0 || args[k - 1] == ' ')) count++;
      if (args[k] == '[') depth++;
      if (args[k] == ']') depth--;
    }
    // A row's kind holds the arity and its value the function's address, which call() casts back
    // to a function.
    EXPECT_EQ(row.kind, count);
    EXPECT_NE(row.value, 0);
  }
}

// An argument: a tuple of value words, or one value word.
struct Arg {
  std::vector<int32_t> words;
  bool tuple;
};
Arg tuple(std::initializer_list<float> values) {
  Arg a{{}, true};
  // FTOO clears bit 0 of the float, so a word can hold a value one step away from the one given.
  // Exact checks therefore compare FTOO words and not floats.
  for (float v : values) a.words.push_back(FTOO(v));
  return a;
}
Arg floatArg(float v) { return {{FTOO(v)}, false}; }
Arg intArg(int v) { return {{ITOO(v)}, false}; }
// One plain word, so putting it in place of a tuple argument replaces the whole tuple and not its
// components.
const Arg NIL_ARG{{NIL}, false};

// An answer: NIL, a number's word, or the words of a tuple (of tuples for the axes).
struct Answer {
  // These are the values for an answer of NIL. For a plain number words and rows stay empty too,
  // so check the size before indexing where the answer might not be a tuple.
  bool nil = true;
  int32_t word = NIL;
  std::vector<int32_t> words;
  std::vector<std::vector<int32_t>> rows;
};

// NIL becomes NaN, which fails every near comparison, and the integer 0 is how a zero component
// comes back. Any other word is read as a float, so do not use this for flags or counts.
float valueOf(int32_t word) { return word == NIL ? NAN : word == ITOO(0) ? 0.0f : OTOF(word); }

class MathsNativesTest : public EngineTest {
 protected:
  // Finds the native by name, pushes the arguments from first to last, runs it on the machine and
  // copies the answer out before taking it off the stack.
  Answer call(const char* name, const std::vector<Arg>& args) {
    NativeFunction f = nullptr;
    for (size_t i = 0; i < KQ7::natKQ7MathsCount; i++) {
      if (!std::strcmp(KQ7::natKQ7Maths[i].name, name)) f = reinterpret_cast<NativeFunction>(KQ7::natKQ7Maths[i].value);
    }
    // A fatal assertion needs a function that returns void, so a missing native is reported here
    // and an empty answer is returned.
    EXPECT_NE(f, nullptr) << name;
    Answer answer;
    if (!f) return answer;
    const int32_t depth = ww->MMgetPP(m);
    for (const Arg& a : args) {
      for (int32_t w : a.words) EXPECT_EQ(ww->MMpush(m, w), 0);
      // The components are pushed as single words first; pushTuple then gathers that many into one
      // tuple, so each argument takes one place on the stack.
      if (a.tuple) EXPECT_EQ(zelm::pushTuple(m, static_cast<int>(a.words.size())), 0);
    }
    EXPECT_EQ(f(m), 0) << name;
    // The stack grows downwards. One value left in place of all the arguments puts the pointer
    // exactly one below where it was before the pushes.
    EXPECT_EQ(ww->MMgetPP(m), depth - 1) << name << " leaves one value";
    const int32_t result = ww->MMget(m, 0);
    answer.nil = result == NIL;
    answer.word = result;
    if (ISREF(result)) {
      const int32_t block = OTOP(result);
      for (int32_t i = 0; i < ww->MMsize(m, block); i++) {
        const int32_t w = ww->MMfetch(m, block, i);
        answer.words.push_back(w);
        // A tuple of tuples fills both lists: words keeps the references and rows the words they
        // lead to.
        if (ISREF(w)) {
          std::vector<int32_t> row;
          for (int32_t k = 0; k < ww->MMsize(m, OTOP(w)); k++) row.push_back(ww->MMfetch(m, OTOP(w), k));
          answer.rows.push_back(row);
        }
      }
    }
    ww->MMpull(m);
    return answer;
  }
  // Gives the components of a tuple as floats. An answer that is a single number has no
  // components, so the result is empty.
  std::vector<float> floats(const char* name, const std::vector<Arg>& args) {
    const Answer a = call(name, args);
    std::vector<float> out;
    for (int32_t w : a.words) out.push_back(valueOf(w));
    return out;
  }
  // Scripts hold a quaternion as x, y, z, w, while OGRE's constructor takes w first: {0, 0, 0, 1}
  // becomes Quaternion(1, 0, 0, 0).
  Ogre::Quaternion quatOf(const std::vector<float>& q) { return Ogre::Quaternion(q[3], q[0], q[1], q[2]); }
};

const float S = std::sin(0.25f), C = std::cos(0.25f);

TEST_F(MathsNativesTest, EdgeCasesAnswerTheirExactWords) {
  onVm([&] {
    // The single-precision factors: 180 degrees are pi as a script holds it, pi's float with bit 0
    // cleared (3.14159250); that value is one step below pi, so its degrees are one step below 180.
    EXPECT_EQ(call("KQ7MathsDegreeToRadian", {floatArg(180.0f)}).word, FTOO(3.14159274f));
    // The two literals are neighbouring floats that differ in bit 0, so as script words they are
    // the same.
    EXPECT_EQ(FTOO(3.14159274f), FTOO(3.1415925f));
    EXPECT_EQ(call("KQ7MathsRadianToDegree", {floatArg(3.14159274f)}).word, FTOO(179.99998f));
    // The factor is the float just below the one nearest to 180/pi, which would be about
    // 57.2957802.
    EXPECT_EQ(call("KQ7MathsRadianToDegree", {floatArg(1.5f)}).word, FTOO(1.5f * 57.2957763671875f));
    // Zeros are the integer 0; a half turn of 0.5 about one axis.
    const std::vector<std::pair<const char*, std::vector<float>>> turns = {
        {"KQ7MathsEulerYXZToQuat", {S, 0, 0, C}},
        {"KQ7MathsEulerPYRToQuat", {S, 0, 0, C}},
        {"KQ7MathsEulerXYZToQuat", {0, S, 0, C}},
    };
    for (const auto& t : turns) {
      // The first angle turns about the middle axis of the order: about X for YXZ and about Y for
      // XYZ. That is why the same input fills different components.
      const Answer a = call(t.first, {tuple({0.5f, 0, 0})});
      ASSERT_EQ(a.words.size(), 4u) << t.first;
      for (int i = 0; i < 4; i++) {
        if (t.second[i] == 0) {
          EXPECT_EQ(a.words[i], ITOO(0)) << t.first << " " << i;
        } else {
          EXPECT_NEAR(valueOf(a.words[i]), t.second[i], 2e-7f) << t.first << " " << i;
          EXPECT_EQ(a.words[i] & 1, 0);
        }
      }
    }
    // Rotating the identity by (0.5, 0, 0) gives the same quaternion as the XYZ order: a turn of
    // 0.5 about Y.
    const Answer rotated = call("KQ7MathsQuatRotate", {tuple({0, 0, 0, 1}), tuple({0.5f, 0, 0})});
    EXPECT_EQ(rotated.words[0], ITOO(0));
    EXPECT_NEAR(valueOf(rotated.words[1]), S, 2e-7f);
    EXPECT_EQ(rotated.words[2], ITOO(0));
    EXPECT_NEAR(valueOf(rotated.words[3]), C, 2e-7f);

    const Arg one = tuple({0, 0, 0, 1});
    EXPECT_EQ(call("KQ7MathsQuatIsEqual", {one, one}).word, ITOO(1));
    // A quaternion and its negative are the same rotation, but this native compares components, so
    // they are not equal.
    EXPECT_EQ(call("KQ7MathsQuatIsEqual", {one, tuple({0, 0, 0, -1})}).word, ITOO(0));
    Arg close = tuple({0.5f, 0, 0, 1});
    Arg bit = close;
    bit.words[0] += 2;  // the next float up: bit 0 is the tag's
    EXPECT_EQ(call("KQ7MathsQuatIsEqual", {close, close}).word, ITOO(1));
    // There is no tolerance: one step in one component is enough for 0. Negative zero still equals
    // zero, as in any float comparison.
    EXPECT_EQ(call("KQ7MathsQuatIsEqual", {close, bit}).word, ITOO(0));
    EXPECT_EQ(call("KQ7MathsQuatIsEqual", {tuple({-0.0f, 0, 0, 1}), one}).word, ITOO(1));

    EXPECT_EQ(call("KQ7MathsClampValue", {floatArg(5), floatArg(0), floatArg(10)}).word, FTOO(5.0f));
    EXPECT_EQ(call("KQ7MathsClampValue", {floatArg(15), floatArg(0), floatArg(10)}).word, FTOO(10.0f));
    // With the limits swapped the first one wins: 5 is below the lower limit of 10, so the answer
    // is 10 and not 0.
    EXPECT_EQ(call("KQ7MathsClampValue", {floatArg(5), floatArg(10), floatArg(0)}).word, FTOO(10.0f));

    const int32_t Z = ITOO(0), ONE = FTOO(1.0f);
    // Equal directions need no turn. Opposite ones have no single axis, and the expected choice is
    // a half turn about Y for X and about Z for Y. A zero vector gives the identity and not NIL.
    const std::vector<std::pair<std::pair<Arg, Arg>, std::vector<int32_t>>> rotations = {
        {{tuple({1, 0, 0}), tuple({1, 0, 0})}, {Z, Z, Z, ONE}},
        {{tuple({1, 0, 0}), tuple({-1, 0, 0})}, {Z, ONE, Z, Z}},
        {{tuple({0, 1, 0}), tuple({0, -1, 0})}, {Z, Z, ONE, Z}},
        {{tuple({0, 0, 0}), tuple({1, 0, 0})}, {Z, Z, Z, ONE}},
    };
    for (const auto& r : rotations) {
      EXPECT_EQ(call("KQ7MathsGetRotationTo", {r.first.first, r.first.second}).words, r.second);
    }

    // The zero quaternion: NaN components are NIL, the clamping arc sine answers -pi/2.
    const Arg zero = tuple({0, 0, 0, 0});
    EXPECT_TRUE(call("KQ7MathsQuatGetRoll", {zero, intArg(1)}).nil);
    EXPECT_TRUE(call("KQ7MathsQuatGetYaw", {zero, intArg(1)}).nil);
    EXPECT_EQ(call("KQ7MathsQuatGetYaw", {zero, intArg(0)}).word, FTOO(-1.57079637f));
    // The answer here is still a tuple, with NIL in each component, so its nil flag would be
    // false.
    EXPECT_EQ(call("KQ7MathsQuatGetXaxis", {zero}).words, (std::vector<int32_t>{NIL, NIL, NIL}));

    // Interpolation ends, with and without the shortest path.
    const Arg a = tuple({0.2f, 0.4f, 0.1f, 0.8f}), b = tuple({-0.3f, 0.1f, 0.5f, -0.6f});
    // Adding the identity leaves the rotation as it is but brings it to unit length. Neither a nor
    // b has length 1 (about 0.92 and 0.84), and the ends of the interpolation are unit
    // quaternions.
    const Ogre::Quaternion na = quatOf(floats("KQ7MathsQuatAdd", {a, one}));
    const Ogre::Quaternion nb = quatOf(floats("KQ7MathsQuatAdd", {b, one}));
    // The dot product is about -0.58. It has to be negative, since otherwise the shortest path
    // would turn nothing around and both flags would give the same end.
    ASSERT_LT(na.Dot(nb), 0.0f);
    for (int shortest : {0, 1}) {
      SCOPED_TRACE(shortest);
      const Ogre::Quaternion start = quatOf(floats("KQ7MathsQuatInterpolate", {a, b, floatArg(0), intArg(shortest)}));
      const Ogre::Quaternion end = quatOf(floats("KQ7MathsQuatInterpolate", {a, b, floatArg(1), intArg(shortest)}));
      EXPECT_TRUE(start.equals(na, Ogre::Radian(1e-5f)));
      const Ogre::Quaternion want = shortest ? -nb : nb;
      // Compared by component because nb and -nb are the same rotation, and the sign is what the
      // flag changes.
      for (int i = 0; i < 4; i++) EXPECT_NEAR(end[i], want[i], 2e-6f) << i;
    }
    for (const char* name : {"KQ7MathsQuatDiff", "KQ7MathsQuatSubstract"}) {
      // The difference of a quaternion and itself is the identity, even for an input that is not
      // of unit length.
      const std::vector<float> q = floats(name, {a, a});
      ASSERT_EQ(q.size(), 4u);
      for (int i = 0; i < 3; i++) EXPECT_NEAR(q[i], 0.0f, 1e-6f) << name;
      EXPECT_NEAR(q[3], 1.0f, 1e-6f) << name;
    }
  });
}

// Ordinary arguments of a signature: a quaternion, vectors, a fraction and the flag 1.
std::vector<Arg> ordinaryArgs(const std::string& type) {
  std::vector<Arg> args;
  const std::string list = argumentList(type);
  size_t k = 0;
  while (k < list.size()) {
    if (list.compare(k, 9, "[F F F F]") == 0) {
      args.push_back(tuple({0.1f, 0.2f, 0.3f, 0.9f}));
      k += 9;
    } else if (list.compare(k, 7, "[F F F]") == 0) {
      // The first vector differs from later ones, so natives that take two directions get a real
      // turn between them. No component is zero, so replacing one with zero or NIL changes the
      // input.
      args.push_back(args.empty() ? tuple({0.3f, -0.4f, 0.5f}) : tuple({0.6f, 0.2f, -0.7f}));
      k += 7;
    } else if (list[k] == 'F') {
      args.push_back(floatArg(0.25f));
      k++;
    } else if (list[k] == 'I') {
      // The NIL test recognises a flag by this very word, so a different value here needs a change
      // there as well.
      args.push_back(intArg(1));
      k++;
    } else {
      // Steps over the spaces between arguments.
      k++;
    }
  }
  return args;
}

TEST_F(MathsNativesTest, ANilArgumentOrComponentAnswersNilButInTheAxesWhereItIsZero) {
  onVm([&] {
    for (const auto& row : ROWS) {
      SCOPED_TRACE(row.first);
      std::vector<Arg> args = ordinaryArgs(row.second);
      ASSERT_FALSE(args.empty());
      const Answer ordinary = call(row.first, args);
      // The unchanged arguments must give an answer first, or the NIL checks below would prove
      // nothing.
      EXPECT_FALSE(ordinary.nil);
      for (size_t i = 0; i < args.size(); i++) {
        // The flags read NIL as false: their natives still answer.
        if (!args[i].tuple && args[i].words[0] == ITOO(1)) continue;
        std::vector<Arg> nilled = args;
        nilled[i] = NIL_ARG;
        EXPECT_TRUE(call(row.first, nilled).nil) << "argument " << i;
        if (!args[i].tuple) continue;
        std::vector<Arg> holed = args, zeroed = args;
        // Only the second component is replaced, so the rest of the tuple stays valid. For the
        // axes the answer must match word for word the one with a zero in that place.
        holed[i].words[1] = NIL;
        zeroed[i].words[1] = ITOO(0);
        const Answer withHole = call(row.first, holed);
        if (std::strcmp(row.first, "KQ7MathsQuatFromAxes") == 0) {
          EXPECT_EQ(withHole.words, call(row.first, zeroed).words) << "argument " << i;
        } else {
          EXPECT_TRUE(withHole.nil) << "argument " << i;
        }
      }
    }
  });
}

bool nearAngle(double got, double want, double tolerance) {
  // The remainder brings the difference into the range from -pi to pi, so 3.14 and -3.14 count as
  // about 0.003 apart. A NaN makes the comparison false and so fails the check.
  const double d = std::remainder(got - want, 2 * M_PI);
  return std::fabs(d) <= tolerance;
}

TEST_F(MathsNativesTest, SciPyAgreesOnTwoThousandRandomCases) {
  std::ifstream in(KQ7_MATHS_ORACLE);
  ASSERT_TRUE(in.good()) << KQ7_MATHS_ORACLE;
  onVm([&] {
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
      ASSERT_EQ(fields.size(), 5u) << line;
      // The five fields are the native's name, the argument shapes separated by commas, the inputs
      // and the expected outputs separated by spaces, and the way to compare.
      std::stringstream inputs(fields[2]), shapes(fields[1]), outputs(fields[3]);
      std::vector<Arg> args;
      for (std::string shape; std::getline(shapes, shape, ',');) {
        double v = 0;
        if (shape == "F" || shape == "I") {
          inputs >> v;
          args.push_back(shape == "F" ? floatArg(static_cast<float>(v)) : intArg(static_cast<int>(v)));
          continue;
        }
        Arg a{{}, true};
        // A shape that is not a letter is the number of components, so "4" reads four inputs into
        // one tuple.
        for (int i = 0; i < std::stoi(shape); i++) {
          inputs >> v;
          a.words.push_back(FTOO(static_cast<float>(v)));
        }
        args.push_back(a);
      }
      std::vector<double> want;
      for (double v; outputs >> v;) want.push_back(v);
      const std::vector<float> got = floats(fields[0].c_str(), args);
      // Answers are read as tuples, so an oracle line for a native that answers one number would
      // stop here with size 0.
      ASSERT_EQ(got.size(), want.size()) << line;
      double sign = 1;
      if (fields[4] == "quat_sign") {
        double dot = 0;
        // Both signs of a quaternion mean the same rotation, and SciPy may choose the other one. A
        // negative dot product shows this, and the expected values are then negated.
        for (size_t i = 0; i < 4; i++) dot += got[i] * want[i];
        sign = dot < 0 ? -1 : 1;
      }
      for (size_t i = 0; i < want.size(); i++) {
        if (fields[4] == "angles") {
          // Angles are compared modulo a full turn, so results on either side of pi still agree.
          EXPECT_TRUE(nearAngle(got[i], want[i], 2e-5)) << line << "\n component " << i << ": " << got[i];
        } else {
          EXPECT_NEAR(got[i], sign * want[i], 2e-5) << line << "\n component " << i;
        }
      }
      cases++;
    }
    // Without this count an empty or shortened oracle file would pass, as the loop would have
    // little or nothing to check.
    EXPECT_EQ(cases, 2000);
  });
}

TEST_F(MathsNativesTest, RoundTripsAndRotationsHoldOverTenThousandRandomInputs) {
  onVm([&] {
    // The fixed seed gives the same inputs on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(75);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const char* const ORDERS[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
    int roundTrips = 0, turns = 0, orientations = 0;
    for (int n = 0; n < 10000; n++) {
      // Inside each order's principal range: the middle angle within (-pi/2, pi/2).
      const std::string order = ORDERS[n % 6];
      // The first angle is the middle one in each order. At 1.45 it stays below pi/2, about 1.571,
      // where the other two angles can no longer be told apart; those stay within 3.1, just below
      // pi.
      const float t0 = 1.45f * unit(random), t1 = 3.1f * unit(random), t2 = 3.1f * unit(random);
      const Answer q = call(("KQ7MathsEuler" + order + "ToQuat").c_str(), {tuple({t0, t1, t2})});
      // The quaternion's words go back in unchanged, so the trip measures the two natives and not
      // another conversion.
      const std::vector<float> back = floats(("KQ7MathsQuatToEuler" + order).c_str(), {Arg{q.words, true}});
      ASSERT_EQ(back.size(), 3u);
      const bool same = nearAngle(back[0], t0, 1e-5) && nearAngle(back[1], t1, 1e-5) && nearAngle(back[2], t2, 1e-5);
      EXPECT_TRUE(same) << order << " " << t0 << " " << t1 << " " << t2 << " -> " << back[0] << " " << back[1] << " "
                        << back[2];
      roundTrips++;

      // The turn of s onto d, away from opposite directions where float precision ends.
      const Ogre::Vector3 s(unit(random), unit(random), unit(random)), d(unit(random), unit(random), unit(random));
      if (s.length() > 0.1f && d.length() > 0.1f &&
          s.normalisedCopy().dotProduct(d.normalisedCopy()) > -0.999f) {
        const Ogre::Quaternion r =
            quatOf(floats("KQ7MathsGetRotationTo", {tuple({s.x, s.y, s.z}), tuple({d.x, d.y, d.z})}));
        // The rotation is checked by its effect: applied to the unit vector of s it must give the
        // unit vector of d.
        EXPECT_TRUE((r * s.normalisedCopy()).positionEquals(d.normalisedCopy(), 1e-5f)) << s << " " << d;
        turns++;
      }

      // Z along a, Y along b's part across a, where the trace branch is well conditioned.
      const Ogre::Vector3 across = d - d.dotProduct(s.normalisedCopy()) * s.normalisedCopy();
      // If d is nearly parallel to s, almost nothing is left across it and the Y axis has no
      // defined direction, so such inputs are left out.
      if (s.length() > 0.1f && across.length() > 0.1f) {
        const std::vector<float> o =
            floats("KQ7MathsGetRotationToAxis", {tuple({s.x, s.y, s.z}), tuple({d.x, d.y, d.z})});
        // The one trace branch loses precision as w falls (its components are divided by 4w).
        if (!std::isnan(o[3]) && o[3] > 0.25f) {
          const Ogre::Quaternion q = quatOf(o);
          // The turned Z axis must lie along the first argument, and the turned Y axis along the
          // part of the second that is perpendicular to it.
          EXPECT_TRUE(q.zAxis().positionEquals(s.normalisedCopy(), 1e-5f)) << s << " " << d;
          EXPECT_TRUE(q.yAxis().positionEquals(across.normalisedCopy(), 1e-5f)) << s << " " << d;
          orientations++;
        }
      }
    }
    EXPECT_EQ(roundTrips, 10000);
    // The conditions above skip inputs, so these lower limits make sure that enough cases were
    // really checked. The one for orientations is lower because results with w up to 0.25 are
    // dropped too.
    EXPECT_GT(turns, 9000);
    EXPECT_GT(orientations, 2000);
  });
}

TEST_F(MathsNativesTest, TheAxesAreThreeVectorsAndScriptsReachThePackage) {
  onVm([&] {
    const Answer axes = call("KQ7MathsQuatToAxes", {tuple({0, 0, 0, 1})});
    const int32_t Z = ITOO(0), ONE = FTOO(1.0f);
    // The identity gives the unit vectors X, Y and Z in that order, with the zeros as integer 0.
    EXPECT_EQ(axes.rows, (std::vector<std::vector<int32_t>>{{ONE, Z, Z}, {Z, ONE, Z}, {Z, Z, ONE}}));
    // This call goes through a script and not through call(), so it also covers the package's name
    // and signature as scripts see them. The product is 4 + 10 + 18 = 32.
    ASSERT_EQ(evaluate("KQ7MathsVectorDotProduct [1.0 2.0 3.0] [4.0 5.0 6.0]"), 1) << log->text();
    EXPECT_EQ(result(), FTOO(32.0f));
  });
}

}  // namespace
