// Plugins linked with zelm_plugin load by their key; records posted by worker threads reach the
// VM thread once, are freed on every path, and never reach an object that is gone.
#include "probe_plugin.h"

#include "plugin_fixture.h"

namespace {

class ProbePluginTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("security");
    ASSERT_EQ(compile("var seen = 0;;\n"
                      "fun onProbe(p, u, v) = set seen = seen + u * v; 0;;\n"
                      "typeof probe = ObjProbe;;\n"
                      "fun make() = set probe = _CBprobe _CRprobe _channel @onProbe 10; 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("make"), 1) << log->text();
    probeRecordsAlive = 0;
    probeCallbacksRun = 0;
  }
};

TEST_F(ProbePluginTest, APostedRecordRunsItsHandlerOnceAndIsFreed) {
  ASSERT_EQ(evaluate("_POSTprobe probe 4"), 1);
  EXPECT_EQ(resultInt(), 0);
  EXPECT_TRUE(runEventsUntil([] { return probeRecordsAlive == 0 && probeCallbacksRun == 1; }));
  runEventsFor(50);
  EXPECT_EQ(probeCallbacksRun, 1);
  ASSERT_EQ(evaluate("seen"), 1);
  EXPECT_EQ(resultInt(), 40);
}

TEST_F(ProbePluginTest, ARecordThatArrivesAfterItsObjectDiedCallsNothingAndIsFreed) {
  ASSERT_EQ(evaluate("_POSTprobe probe 4; _DSprobe probe"), 1);
  EXPECT_EQ(resultInt(), 0);
  // A new object may take the old one's address; the record still names the old one.
  ASSERT_EQ(evaluate("make"), 1);
  EXPECT_TRUE(runEventsUntil([] { return probeRecordsAlive == 0; }));
  runEventsFor(50);
  EXPECT_EQ(probeCallbacksRun, 0);
  ASSERT_EQ(evaluate("seen"), 1);
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(ProbePluginTest, ADestroyedObjectAnswersNil) {
  ASSERT_EQ(evaluate("let probe -> p in (_DSprobe p; _POSTprobe p 1)"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("_DSprobe probe"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_EQ(probeRecordsAlive, 0);
}

TEST_F(ProbePluginTest, AnExceptionInANativeIsLoggedWithItsNameAndAnswersNil) {
  ASSERT_EQ(evaluate("_THROWprobe 3"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_THROWprobe error : index 7 of 3\n")) << log->text();
}

}  // namespace
