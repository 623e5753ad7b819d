// The engine's exceptions: the kind texts, the full text with and without a line, the lazily built
// text, OGRE's log at construction (and not for copies), assignment and catching by either base.
#include "KQ7Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "KQ7Prerequisites.h"

namespace {

// Checks the texts, logging, copying and catching of the engine's exceptions. The fixture gives
// each of its tests an in-memory OGRE log and listens to it itself, so whatever an exception logs
// ends up in `lines`. The tests then compare that list with the exceptions' own texts. The last
// test does without the fixture, because it needs a process in which no log manager exists.
class ExceptionTest : public ::testing::Test, public Ogre::LogListener {
 protected:
  void SetUp() override {
    logs = std::make_unique<Ogre::LogManager>();
    // The log is made the default one and its file output suppressed, so a run leaves no log file
    // behind.
    logs->createLog("test", true, false, true)->addListener(this);
  }
  // Destroying the manager also clears OGRE's singleton, which the test without a log relies on.
  void TearDown() override { logs.reset(); }
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                     bool&) override {
    lines.push_back(message);
  }
  std::unique_ptr<Ogre::LogManager> logs;
  std::vector<std::string> lines;
};

using Thrower = std::function<void()>;
// Each row pairs the kind's name as text with a function throwing it; the last argument, false,
// keeps the throw out of the log.
#define KQ7_KIND_ROW(Kind) {#Kind, [] { throw KQ7::Kind("D", "S::M", "F.cpp", 7, false); }},
const std::pair<const char*, Thrower> KINDS[] = {KQ7_EXCEPTION_KINDS(KQ7_KIND_ROW)};
#undef KQ7_KIND_ROW

TEST_F(ExceptionTest, EveryKindCarriesItsNameAndIsCaughtByBothBases) {
  // A kind added to or removed from the list must change this number too.
  EXPECT_EQ(std::size(KINDS), 15u);
  for (const auto& kind : KINDS) {
    const std::string expected = std::string("KQ7 EXCEPTION(") + kind.first + "): D in S::M at F.cpp (line 7)";
    try {
      kind.second();
      ADD_FAILURE() << kind.first << " not thrown";
    } catch (const KQ7::SException& e) {
      EXPECT_EQ(e.GetFullDescription(), expected);
      EXPECT_EQ(e.GetLine(), 7);
      EXPECT_EQ(e.GetFile(), "F.cpp");
    }
    try {
      kind.second();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), expected.c_str());
    }
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(ExceptionTest, FullTextsOfTheThreeForms) {
  KQ7::SExceptionItemIdentity withLine("D", "SScene::CreateNode", "F", 662, false);
  KQ7::SExceptionItemIdentity noLine("D", "SScene::CreateNode", "F", 0, false);
  // Zero and negative lines both count as no line, and the file is then left out of the text as
  // well.
  KQ7::SExceptionItemIdentity negativeLine("D", "SScene::CreateNode", "F", -4, false);
  KQ7::SException shortForm("D", "S", false);
  EXPECT_STREQ(withLine.what(), "KQ7 EXCEPTION(SExceptionItemIdentity): D in SScene::CreateNode at F (line 662)");
  EXPECT_STREQ(noLine.what(), "KQ7 EXCEPTION(SExceptionItemIdentity): D in SScene::CreateNode");
  EXPECT_STREQ(negativeLine.what(), "KQ7 EXCEPTION(SExceptionItemIdentity): D in SScene::CreateNode");
  EXPECT_STREQ(shortForm.what(), "KQ7 EXCEPTION(): D in S");
  EXPECT_EQ(shortForm.GetFile(), "");
  EXPECT_EQ(shortForm.GetLine(), 0);
  EXPECT_EQ(shortForm.GetSource(), "S");
  EXPECT_EQ(shortForm.GetDescription(), "D");
}

TEST_F(ExceptionTest, TextIsBuiltOnceAndLoggedAtConstruction) {
  KQ7::SExceptionOutOfBound quiet("index 9", "SLineEntity::GetPoint", "L.cpp", 3, false);
  const char* first = quiet.what();
  // Compares addresses, not characters: a text built anew could move and leave earlier pointers
  // dangling.
  EXPECT_EQ(quiet.what(), first);
  EXPECT_EQ(&quiet.GetFullDescription(), &quiet.GetFullDescription());
  EXPECT_TRUE(lines.empty());

  KQ7::SExceptionOutOfBound loud("index 9", "SLineEntity::GetPoint", "L.cpp", 3, true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], loud.GetFullDescription());
  const char* built = loud.GetFullDescription().c_str();
  EXPECT_EQ(loud.what(), built);

  KQ7::SExceptionOutOfBound copy(loud);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_STREQ(copy.what(), loud.what());
}

TEST_F(ExceptionTest, AssignmentDescribesTheAssignedValues) {
  KQ7::SException target("old", "Old::M", "OldKind", "old.cpp", 1, false);
  // Reading the text here builds it before the assignment, so a stale one would show up below.
  EXPECT_STREQ(target.what(), "KQ7 EXCEPTION(OldKind): old in Old::M at old.cpp (line 1)");
  KQ7::SExceptionInvalidParameters source("new", "New::M", "new.cpp", 12, true);
  target = source;
  EXPECT_STREQ(target.what(), "KQ7 EXCEPTION(SExceptionInvalidParameters): new in New::M at new.cpp (line 12)");
  // The one line comes from constructing `source`; assigning adds none.
  EXPECT_EQ(lines.size(), 1u);
}

TEST(ExceptionWithoutLog, LoggingBeforeOgreHasALogIsSkipped) {
  ASSERT_EQ(Ogre::LogManager::getSingletonPtr(), nullptr);
  KQ7::SExceptionIO e("D", "S", "F", 1, true);
  EXPECT_STREQ(e.what(), "KQ7 EXCEPTION(SExceptionIO): D in S at F (line 1)");
}

}  // namespace
