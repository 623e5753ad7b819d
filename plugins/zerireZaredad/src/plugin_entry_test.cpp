// The plugin entry: the loader table's lines in order, a failing package registration, the pause and
// resume hooks and the unload entry.
#include <cstring>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "callback_table.h"
#include "entry_points.h"
#include "packages.h"
#include "toolkit_fixture.h"
#include "toolkits.h"

namespace {

// Each search starts from the toolkit's own loading line, so a success line counts only if it lies
// between that line and the next loading line.
TEST_F(ToolkitTest, EveryLoaderOfTheTableLogsItsLinesInTableOrder) {
  int from = 0;
  for (size_t i = 0; i < toolkitLoaderCount; i++) {
    std::string loading = std::string(" > Loading ") + toolkitLoaders[i].title + "\n";
    int at = messageIndex(loading, from);
    ASSERT_GE(at, 0) << loading << log->text();
    // The success line comes before the next toolkit starts (collections may log between).
    int loaded = messageIndex(" > Successfully Loaded\n", at);
    int next = messageIndex(" > Loading ", at + 1);
    EXPECT_GT(loaded, at) << log->text();
    // The last toolkit has no loading line after it, and the search then gives a negative index.
    if (next >= 0) {
      EXPECT_LT(loaded, next) << log->text();
    }
    from = at + 1;
  }
  // The log shows titles only; these checks tie the first four positions to their functions.
  EXPECT_EQ(toolkitLoaders[0].load, &LoadMathToolkit);
  EXPECT_EQ(toolkitLoaders[1].load, &LoadZerireZareDad);
  EXPECT_EQ(toolkitLoaders[2].load, &LoadCaptureToolkit);
  EXPECT_EQ(toolkitLoaders[3].load, &LoadArToolkit);
}

// The registrations the load entry makes, with the one of `failing` refused.
struct Registrations {
  // Position of the registration to refuse, counted from 0 over both functions below, as they
  // share `seen`.
  static inline size_t failing = 0;
  static inline std::vector<std::pair<std::string, int>> seen;
  static int PKhardpak2(Mmachine* m, const char* name, int32_t count, const NativeDefinition* rows) {
    // The size of `seen` before the push is the position of this call. A refused call answers -2
    // without reaching the kernel; the leading :: picks the kernel's function, not this member
    // again.
    int k = seen.size() == failing ? -2 : ::PKhardpak2(m, name, count, rows);
    seen.emplace_back(name, k);
    return k;
  }
  // Toolkits that register from parallel columns.
  static int PKhardpak(Mmachine* m, const char* name, int32_t count, const char* const* names, const intptr_t* values,
                       const int32_t* kinds, const char* const* types) {
    int k = seen.size() == failing ? -2 : ::PKhardpak(m, name, count, names, values, kinds, types);
    seen.emplace_back(name, k);
    return k;
  }
};

class FailingRegistration : public ToolkitTest {
 protected:
  // The test boots the machine itself with bootWith, once for every toolkit that is made to fail.
  bool loadsItself() const override { return false; }
};

TEST_F(FailingRegistration, LeavesTheLaterToolkitsRegisteredAndTheEntryAnsweringZero) {
  static CBmachine table;
  for (size_t failing = 0; failing < toolkitLoaderCount; failing++) {
    SCOPED_TRACE(toolkitLoaders[failing].title);
    Registrations::failing = failing;
    Registrations::seen.clear();
    // The table is set up anew each round, and the two replacements go in after SCinitCBm so that
    // they are the entries in place at boot.
    SCinitCBm(&table);
    table.PKhardpak2 = Registrations::PKhardpak2;
    table.PKhardpak = Registrations::PKhardpak;
    bootWith(&table);
    // As many registrations as toolkits: a refused one neither ends the load entry's loop nor is
    // tried again.
    ASSERT_EQ(Registrations::seen.size(), toolkitLoaderCount);
    for (size_t i = 0; i < toolkitLoaderCount; i++) EXPECT_EQ(Registrations::seen[i].second == 0, i != failing);
    // The packages that did register are there for scripts.
    EXPECT_EQ(compile("fun usesMath() = SMOOTHER_METHOD_LINEAR;;") == 0, failing != 0);
    EXPECT_EQ(compile("fun usesBitmaps(b) = _BTGETbitmapBuffer b;;") == 0, failing != 1);
    // Ends this round's machine before the next boot. The test framework calls TearDown once more
    // after the body, so it has to bear being repeated.
    TearDown();
  }
}

// Each hook runs twice in a row, in two rounds, so a pause while paused and a resume while resumed
// are both covered.
TEST_F(ToolkitTest, PauseAndResumeLogTheirLinesAndMayBeRepeated) {
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(ZelmZerireZaredadPauseWindowPlugin(m), 0);
    EXPECT_EQ(ZelmZerireZaredadPauseWindowPlugin(m), 0);
    EXPECT_EQ(ZelmZerireZaredadResumeWindowPlugin(m), 0);
    EXPECT_EQ(ZelmZerireZaredadResumeWindowPlugin(m), 0);
  }
  const char* pause = "BT : Pause plugin -> pause cameras";
  const char* resume = "BT : Resume plugin -> resume cameras";
  int at = -1;
  for (int i = 0; i < 2; i++) {
    for (const char* line : {pause, pause, resume, resume}) {
      // Searching from behind the last hit makes the eight expected lines eight separate messages
      // in this order.
      at = messageIndex(line, at + 1);
      ASSERT_GE(at, 0) << line << log->text();
    }
  }
}

TEST_F(ToolkitTest, UnloadRunsOpenCvOnOneThreadAndUnloadsTheArThenTheMediaPlayerToolkit) {
  int before = static_cast<int>(log->messages().size());
  // OpenCV's thread count belongs to the whole process, so it is put back at the end. The checks
  // between are EXPECTs, which do not leave the test early.
  int threads = cv::getNumThreads();
  EXPECT_EQ(ZelmZerireZaredadUnloadPlugin(), 0);
  EXPECT_EQ(cv::getNumThreads(), 1);
  int ar = messageIndex(" > Unloading ArToolkit", before);
  // At least one message of the unload comes before the ArToolkit line.
  EXPECT_GE(ar, before + 1) << log->text();
  EXPECT_EQ(messageIndex(" > Successfully Unloaded", ar), ar + 1) << log->text();
  int media = messageIndex(" > Unloading MediaPlayerToolkit", ar);
  // Message ar + 1 is the ArToolkit's success line, so the media player's unloading can only start
  // after it.
  EXPECT_GT(media, ar + 1) << log->text();
  EXPECT_GT(messageIndex(" > Successfully Unloaded", media), media) << log->text();
  cv::setNumThreads(threads);
}

}  // namespace
