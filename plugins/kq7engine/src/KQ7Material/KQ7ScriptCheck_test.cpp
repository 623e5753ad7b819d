// The resource-script check on OGRE's own script compiler, without an engine: each case compiles
// files through the check as the script loader runs it, up to OGRE's translation, and reads the
// refusal, the notes and the values the check left. One table per family: materials (imports,
// nesting, statements OGRE's parser mishandles, variables, inheritance, iterations, shadow
// materials), particle systems (the values brought to their bounds), compositors (the texture
// budget).
#include "KQ7ScriptCheck.h"
#include "KQ7ScriptText.h"

#include <OgreLogManager.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using Files = std::map<std::string, std::string>;

// Plays the script loader's part for a single compile: it is the check's host and the compiler's
// listener at once, and forwards the three listener calls to the check. Files come from a map from
// name to text, and whatever the check reports is collected in public fields for the tests to
// read.
class Compile : public KQ7::SScriptCheck::Host, public Ogre::ScriptCompilerListener {
 public:
  // The parameter hides the member of the same name, so the move in the initializer list takes
  // from the parameter. The check holds a reference to this object, which therefore has to stay
  // where it was built.
  explicit Compile(Files files, bool closing = false) : files(std::move(files)), closing(closing) {
    compiler.setListener(this);
  }
  // Compiles "main"; what OGRE made of it stays in `result` when the check let it through.
  void Run() {
    std::string text = files.at("main"), reason;
    // The same text check the loader makes before OGRE sees a script. The size of the main file is
    // not tested here, so a test of the size bound has to use an import. A refusal at this point
    // ends the run with translated still false.
    if (!KQ7::SScriptCheck::Readable("main", text, reason)) {
      refusals.push_back(reason);
      return;
    }
    // A refused import ends the compile with an OGRE exception, thrown by ImportFile. It is kept
    // as text, because a script that should pass must leave this string empty.
    try {
      compiler.compile(text, "main", "Test");
    } catch (const Ogre::Exception& e) {
      exception = e.getDescription();
    }
  }
  // The first values of every property of that name in what the check let through.
  std::vector<std::string> Values(const std::string& name) const {
    // Walks the tree with a stack instead of recursion. The last node pushed is visited first, so
    // several matches do not come out in script order; the tests that use this expect exactly one.
    // The raw pointers stay valid because result holds the nodes.
    std::vector<std::string> found;
    std::vector<const Ogre::AbstractNode*> pending;
    for (const auto& node : result) pending.push_back(node.get());
    while (!pending.empty()) {
      const Ogre::AbstractNode* node = pending.back();
      pending.pop_back();
      if (node->type == Ogre::ANT_OBJECT) {
        for (const auto& child : static_cast<const Ogre::ObjectAbstractNode*>(node)->children) pending.push_back(child.get());
      } else if (node->type == Ogre::ANT_PROPERTY) {
        auto* property = static_cast<const Ogre::PropertyAbstractNode*>(node);
        // A property without values is skipped, since there is no first value to read.
        if (property->name == name && !property->values.empty()) found.push_back(property->values.front()->getValue());
      }
    }
    return found;
  }

  // Public so that a test can lower a bound after construction; the check reads it through Limits
  // when the compile starts, so the change has to come before Run.
  KQ7::SScriptLimits limits;
  std::vector<std::string> refusals, notes;
  // True only if the check let the final tree through. It stays false when the compile ends
  // earlier, whether in the text check, in an import or by an exception.
  bool translated = false;
  std::string exception;

 private:
  KQ7::SScriptLimits Limits() const override { return limits; }
  bool Closing() const override { return closing; }
  // The group is ignored, as all files sit in one map. A name missing from the map throws
  // std::out_of_range, which Run does not catch, so a mistake in a test's table fails that test
  // instead of looking like a refusal.
  Ogre::DataStreamPtr OpenImport(const std::string& name, const std::string&) const override {
    return KQ7::TextStream(name, files.at(name));
  }
  void Refusal(const std::string& reason) override { refusals.push_back(reason); }
  void Note(const std::string& note) override { notes.push_back(note); }
  void preConversion(Ogre::ScriptCompiler*, Ogre::ConcreteNodeListPtr nodes) override { check.PreConversion(*nodes); }
  Ogre::ConcreteNodeListPtr importFile(Ogre::ScriptCompiler* c, const Ogre::String& name) override {
    return check.ImportFile(name, c->getResourceGroup());
  }
  bool postConversion(Ogre::ScriptCompiler* c, const Ogre::AbstractNodeListPtr& nodes) override {
    translated = check.PostConversion(*nodes, c->getResourceGroup());
    // The list is copied, and its shared pointers keep the nodes alive after the compiler has
    // finished with its own list.
    if (translated) result = *nodes;
    // Translation makes engine objects: the rendering tests and script cases see those.
    return false;
  }
  // Errors from OGRE's compiler are swallowed here; the tests judge a script by refusals, notes
  // and the exception text.
  void handleError(Ogre::ScriptCompiler*, Ogre::uint32, const Ogre::String&, int, const Ogre::String&) override {}

  Files files;
  bool closing;
  Ogre::ScriptCompiler compiler;
  KQ7::SScriptCheck check{*this};
  Ogre::AbstractNodeList result;
};

// OGRE writes to its log manager while compiling, and outside an engine nobody else creates one,
// so each test has its own.
class ScriptCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logs = std::make_unique<Ogre::LogManager>();
    // The flags make it the default log, without debugger output and without a file on disk.
    logs->createLog("test", true, false, true);
  }
  // Released here because OGRE allows a single log manager at a time, and the next test's SetUp
  // creates another.
  void TearDown() override { logs.reset(); }
  std::unique_ptr<Ogre::LogManager> logs;
};

// Joins count copies of the text; a count of zero gives an empty string.
std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; i++) out += text;
  return out;
}

// A refusal names the file and the line where it applies, and the setting that bounds it.
struct RefusalCase {
  const char* what;
  Files files;
  const char* reason;  // the refusal, or "" for a script let through
};

// Runs each case in a fresh Compile with the default limits. A case with a reason must be refused
// with exactly that text; one with an empty reason must pass without a refusal or an exception.
void expectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Compile compile(c.files);
    compile.Run();
    if (*c.reason) {
      // Exactly one refusal also proves that later failures of the same compile are not reported
      // on top of the first. A failed assertion leaves this function, so the cases after it do not
      // run.
      ASSERT_EQ(compile.refusals.size(), 1u);
      EXPECT_EQ(compile.refusals[0], c.reason);
      EXPECT_FALSE(compile.translated) << "nothing of a refused script is made";
    } else {
      // The streamed element is evaluated only when the expectation fails, and there is one to
      // read then.
      EXPECT_TRUE(compile.refusals.empty()) << compile.refusals[0];
      EXPECT_TRUE(compile.translated);
      EXPECT_EQ(compile.exception, "");
    }
  }
}

const char* const PLAIN = "material T/Plain\n{\n  technique\n  {\n    pass\n    {\n      diffuse 1 0 0\n    }\n  }\n}\n";

TEST_F(ScriptCheckTest, MaterialScripts) {
  std::string chain;
  for (int i = 0; i < 70; i++) chain += "set $v" + std::to_string(i) + " \"$v" + std::to_string(i + 1) + "\"\n";
  // Each variable holds the one before it twice, so $v1 expands to 2 words, $v2 to 4 and $v19 to 2
  // to the 19th, 524288. That passes the bound of 100000 while the nesting stays far below 64, so
  // the size of the expansion is what gets refused.
  std::string doubling = "set $v0 \"1\"\n";
  for (int i = 1; i < 20; i++) {
    doubling += "set $v" + std::to_string(i) + " \"$v" + std::to_string(i - 1) + " $v" + std::to_string(i - 1) + "\"\n";
  }
  // The same doubling through inheritance: each material names the one before it twice as its
  // base, so T/M19 would take in T/Plain 524288 times.
  std::string bases = PLAIN;
  for (int i = 1; i < 20; i++) {
    const std::string before = i == 1 ? "T/Plain" : "T/M" + std::to_string(i - 1);
    bases += "material T/M" + std::to_string(i) + " : " + before + " " + before + "\n{\n}\n";
  }
  // A straight line of imports without a loop: main asks for i1, i1 for i2, and so on to i66,
  // which holds a real material. The compile is refused at i65, when main and 64 imports are
  // already listed, so i66 is not reached.
  Files imports{{"main", "import * from \"i1\"\n"}};
  for (int i = 1; i <= 65; i++) {
    imports["i" + std::to_string(i)] = "import * from \"i" + std::to_string(i + 1) + "\"\n";
  }
  imports["i66"] = PLAIN;
  expectRefusals({
      {"a material, its import, a base and variables",
       {{"main", "import * from \"base\"\nset $red \"1 0 0\"\nmaterial T/Child : T/Base\n{\n  technique\n  {\n"
                 "    pass\n    {\n      diffuse $red\n      iteration 256 per_light\n    }\n  }\n}\n"},
        {"base", "material T/Base\n{\n  set $green \"0 1 0\"\n  technique\n  {\n    pass\n    {\n      ambient $green\n"
                 "    }\n  }\n}\n"}},
       ""},
      {"a file importing itself", {{"main", std::string("import * from \"main\"\n") + PLAIN}},
       "main: its imports lead back to main"},
      {"two files importing each other",
       {{"main", std::string("import * from \"a\"\n") + PLAIN}, {"a", "import * from \"b\"\n"}, {"b", "import * from \"a\"\n"}},
       "main: its imports lead back to a"},
      {"an import refused inside an imported file",
       {{"main", std::string("import * from \"a\"\n") + PLAIN}, {"a", "import * from \"b\"\nmaterial T/A { }\n"},
        {"b", "import *\n"}},
       "b line 1: an import that is not \"import target from source\""},
      {"an object imported by name that the import lacks", {{"main", "import T/Missing from \"a\"\n"}, {"a", PLAIN}},
       "main: it imports T/Missing from a, which does not define it"},
      {"imports 66 deep", imports, "main: it imports more than scriptmaxdepth (64) files"},
      {"braces 65 deep", {{"main", "material T/Deep\n" + repeat("{ technique\n", 64) + "{\n" + repeat("}\n", 65)}},
       "main line 66: braces nest deeper than scriptmaxdepth (64)"},
      {"passes nested 100,000 deep", {{"main", "material T/Deep {" + repeat(" pass {", 100000) + repeat(" }", 100001)}},
       "main line 1: braces nest deeper than scriptmaxdepth (64)"},
      {"a brace left open around an object that reads a variable",
       {{"main", "abstract pass Lit\n{\n  x\n  {\n    diffuse $c\n  }\n"}}, "main line 2: a brace is not closed"},
      {"an import cut short at the end", {{"main", std::string(PLAIN) + "import *"}},
       "main line 11: an import that is not \"import target from source\""},
      {"a closing brace that closes nothing, which would drop the rest",
       {{"main", std::string("x\n}\n") + PLAIN}}, "main line 2: a closing brace without its opening one"},
      {"two variables reading each other",
       {{"main", std::string("set $a \"$b\"\nset $b \"$a\"\n") + "material T/V { technique { pass { diffuse $a } } }\n"}},
       "main line 1: the variable $a expands into itself"},
      {"a variable reading itself", {{"main", "set $a \"1 $a\"\nmaterial T/V { technique { pass { diffuse $a } } }\n"}},
       "main line 1: the variable $a expands into itself"},
      {"a variable reading itself inside an object, never read",
       {{"main", "material T/V\n{\n  set $a \"$a\"\n}\n"}}, "main line 3: the variable $a expands into itself"},
      {"an imported variable closing a loop",
       {{"main", "import * from \"vars\"\nset $a \"$b\"\nmaterial T/V { technique { pass { diffuse $a } } }\n"},
        {"vars", "set $b \"2 $a\"\n"}},
       "main line 2: the variable $a expands into itself"},
      {"70 variables in a chain", {{"main", chain + "material T/V { technique { pass { diffuse $v0 } } }\n"}},
       "main line 6: the variable $v5 expands through variables deeper than scriptmaxdepth (64)"},
      {"variables doubling 19 times", {{"main", doubling + "material T/V { technique { pass { diffuse $v19 } } }\n"}},
       "main: its variables and bases would add more than scriptmaxexpansion (100000) words"},
      {"bases doubling 19 times", {{"main", bases}},
       "main: its variables and bases would add more than scriptmaxexpansion (100000) words"},
      {"a technique inheriting from the material it is in",
       {{"main", "material T/Self\n{\n  technique t : T/Self\n  {\n  }\n}\n"}},
       "main: object T/Self inherits from itself or from an object it is in"},
      {"a pass of 2,000,000,000 iterations",
       {{"main", "material T/I\n{\n  technique\n  {\n    pass\n    {\n      iteration 2000000000\n    }\n  }\n}\n"}},
       "main line 7: a pass of 2000000000 iterations passes scriptmaxiterations (256)"},
      {"iterations below zero, read by OGRE as a huge count",
       {{"main", "material T/I { technique { pass { iteration -1 per_light } } }\n"}},
       "main line 1: a pass of -1 iterations passes scriptmaxiterations (256)"},
      {"iterations from a variable",
       {{"main", "set $n 100000\nmaterial T/I { technique { pass { iteration $n } } }\n"}},
       "main line 2: a pass of 100000 iterations passes scriptmaxiterations (256)"},
      {"a material its own shadow caster",
       {{"main", "material T/S\n{\n  technique\n  {\n    shadow_caster_material T/S\n  }\n}\n"}},
       "main line 5: material T/S is its own shadow caster or receiver, directly or not"},
      {"two materials each other's shadow receiver",
       {{"main", "material T/A { technique { shadow_receiver_material T/B } }\n"
                 "material T/B { technique { shadow_caster_material T/A } }\n"}},
       "main line 1: material T/A is its own shadow caster or receiver, directly or not"},
      {"a shadow caster inherited from an abstract technique",
       {{"main", "abstract technique Self { shadow_caster_material T/S }\nmaterial T/S { technique : Self { } }\n"}},
       "main line 1: material T/S is its own shadow caster or receiver, directly or not"},
      {"another material as shadow caster", {{"main", "material T/S { technique { shadow_caster_material T/Plain } }\n"}},
       ""},
  });
}

TEST_F(ScriptCheckTest, ImportsPastTheSizeBoundAndClosingAreRefused) {
  // The main file is tiny and passes; the import has 5000 spaces plus the 82 bytes of PLAIN. Its
  // size is measured as stored, so the blanks count although they mean nothing to the parser.
  Compile large({{"main", "import * from \"big\"\n"}, {"big", std::string(5000, ' ') + PLAIN}});
  large.limits.bytes = 4096;
  large.Run();
  EXPECT_EQ(large.refusals, std::vector<std::string>{"big holds 5082 bytes, more than scriptmaxbytes (4096)"});
  EXPECT_FALSE(large.translated);

  // The script itself is fine and passes the text check, so the refusal comes from the closing
  // test at the start of PreConversion.
  Compile closing({{"main", PLAIN}}, true);
  closing.Run();
  EXPECT_EQ(closing.refusals, std::vector<std::string>{"the machine is closing"});
  EXPECT_FALSE(closing.translated);
}

// A particle value past its bound is brought to it in the tree OGRE translates, with one note.
struct ClampCase {
  const char* what;
  const char* lines;     // inside the system
  const char* property;  // its value after the check
  const char* value;
  const char* note;  // "" for none
};

// Unlike the other families, values past a bound are not refused here: the script goes through
// with the value changed. Negative numbers and nan come down to 0, and values that are too large
// come down to the setting's bound. The last case checks that values within their bounds are left
// as written, without a note.
TEST_F(ScriptCheckTest, ParticleSystems) {
  const ClampCase cases[] = {
      {"a quota of 2,000,000,000", "quota 2000000000", "quota", "100000",
       "main line 3: quota 2000000000 brought to particlemaxquota (100000)"},
      {"a quota below zero, read by OGRE as a huge one", "quota -5", "quota", "0", "main line 3: quota -5 brought to 0"},
      {"a quota from a variable", "set $q 2000000000\nquota $q", "quota", "100000",
       "main line 4: quota 2000000000 brought to particlemaxquota (100000)"},
      {"emitted emitters", "emit_emitter_quota 2000000000", "emit_emitter_quota", "1000",
       "main line 3: emit_emitter_quota 2000000000 brought to particlemaxemitters (1000)"},
      {"a negative height", "particle_height -1", "particle_height", "0", "main line 3: particle_height -1 brought to 0"},
      {"a huge width", "particle_width 1e38", "particle_width", "100000",
       "main line 3: particle_width 1e38 brought to particlemaxsize (100000)"},
      {"a width that is no number", "particle_width nan", "particle_width", "0",
       "main line 3: particle_width nan brought to 0"},
      {"a huge emission rate", "emitter Point\n{\nemission_rate 1000000000\n}", "emission_rate", "100000",
       "main line 5: emission_rate 1000000000 brought to particlemaxrate (100000)"},
      {"values within their bounds", "quota 5000\nparticle_width 2.5\nemitter Box\n{\nemission_rate 40\n}", "particle_width",
       "2.5", ""},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.what);
    Compile compile({{"main", std::string("particle_system T/P\n{\n") + c.lines + "\n}\n"}});
    compile.Run();
    EXPECT_TRUE(compile.refusals.empty());
    // Stops the test on failure, because Values would have no tree to search.
    ASSERT_TRUE(compile.translated);
    // Compares the whole list, so the property must occur exactly once in the tree and hold the
    // changed value as text.
    EXPECT_EQ(compile.Values(c.property), std::vector<std::string>{c.value});
    if (*c.note) {
      // Requires this one note and no other, so a value that is brought down twice or reported
      // twice fails.
      EXPECT_EQ(compile.notes, std::vector<std::string>{c.note});
    } else {
      EXPECT_TRUE(compile.notes.empty());
    }
  }
}

TEST_F(ScriptCheckTest, CompositorTextures) {
  auto compositor = [](const std::string& textures) {
    return Files{{"main", "compositor T/C\n{\n  technique\n  {\n" + textures +
                              "    target_output\n    {\n      input previous\n    }\n  }\n}\n"}};
  };
  expectRefusals({
      {"3,000 textures of 1024 x 1024", compositor(repeat("    texture t 1024 1024 PF_R8G8B8A8\n", 3000)),
       "main line 261: the textures of compositor T/C take more than compositormaxbytes (1073741824)"},
      {"full-screen textures, two of them of two layers",
       compositor("    texture a target_width target_height PF_R8G8B8A8\n"
                  "    texture b target_width_scaled 0.5 target_height_scaled 0.5 PF_FLOAT16_RGBA PF_FLOAT16_RGBA\n"
                  "    texture c 0 0 PF_FLOAT32_RGBA\n"),
       ""},
      {"a texture a hundred screens wide",
       compositor("    texture a target_width_scaled 100 target_height PF_FLOAT32_RGBA\n"),
       "main line 5: the textures of compositor T/C take more than compositormaxbytes (1073741824)"},
      {"a scale below zero", compositor("    texture a target_width_scaled -1 target_height PF_R8G8B8A8\n"),
       "main line 5: the textures of compositor T/C take more than compositormaxbytes (1073741824)"},
      {"a width below zero, read by OGRE as a huge one", compositor("    texture a -1 16 PF_R8G8B8A8\n"),
       "main line 5: the textures of compositor T/C take more than compositormaxbytes (1073741824)"},
  });
}

}  // namespace
