// The natives of ObjRecognition in the machine: the edge cases of creation, words, confidence and
// volume, NIL and destroyed objects, and the package's 44 rows as registered.
#include <gtest/gtest.h>

#include <unistd.h>

#include "partitions.h"
#include "plugin_fixture.h"
#include "testsupport/temp_folder.h"
#include "recognition.h"
#include "speech_natives.h"
#include "speech_plugin.h"

namespace {

// Runs the natives through scripts in the machine and compares their answers as text. SetUp makes
// a temporary partition with a model folder and compiles a script whose `make` creates a
// recogniser and gives it callbacks; these append to `heard`, so the order of events can be read
// as one string. Tests use answer for a printable value and evaluate where they need the raw
// result, for example to reach the C++ object behind `reco`. The table test at the end needs no
// machine.
class RecognitionNativesTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("speech");
    // The partition's model folder: links to Debian's model parts beside a plain file to name.
    SPdesallocpackdir();
    // The old partitions are dropped before this one is registered, so _checkpack finds the tests'
    // names in the temporary folder.
    SPregistPart((folder.path() + "/").c_str(), "0", 2);
    SPinitpack();
    // The file's content plays no part in the load: the recogniser's constructor cuts the file
    // name off and loads the folder.
    folder.write("model/model.conf", "model");
    for (const char* part : {"en-us", "cmudict-en-us.dict", "en-us.lm.bin", "en-us-phone.lm.bin"})
      ASSERT_EQ(symlink((std::string(ZELM_SPHINX_MODEL) + "/" + part).c_str(), folder.at(std::string("model/") + part).c_str()), 0);
    ASSERT_EQ(compile("typeof reco = ObjRecognition;;\n"
                      "var heard = \"\";;\n"
                      "fun note(r, u, t) = set heard = strcat strcat heard u t; 0;;\n"
                      "fun mark(r, u) = set heard = strcat heard u; 0;;\n"
                      "fun alt(r, u, l) = set heard = strcat heard u; 0;;\n"
                      "fun make(p) = set reco = _CRRecognition2 _channel p nil;\n"
                      "  _CBRecognitionStart reco @mark \"<\"; _CBRecognitionEnd reco @mark \">\";\n"
                      "  _CBRecognitionText reco @note \" text:\"; _CBRecognitionPartialText reco @note \" partial:\";\n"
                      "  _CBRecognitionTextsAlt reco @alt \"alt\"; 0;;\n"),
              0)
        << log->text();
  }
  // The partition is dropped after the base class has finished, while the folder still exists,
  // since members are destroyed after TearDown.
  void TearDown() override {
    PluginTest::TearDown();
    SPdesallocpackdir();
  }
  // NIL is tested first; after that the lowest bit tells a string from an integer. The number 1
  // and the string "1" therefore read the same here.
  std::string answer(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    if (result() == NIL) return "nil";
    return (result() & 1) ? resultString() : std::to_string(resultInt());
  }
  TempFolder folder;
};

TEST_F(RecognitionNativesTest, CreationThatFails) {
  EXPECT_EQ(answer("_CRRecognition _channel"), "nil");
  EXPECT_TRUE(log->contains("_CRRecognition is deprecated, use _CRRecognition2 instead.\n"));
  // A nil file is answered before a recogniser is made, so the "failed!" line checked below comes
  // from the next creation.
  EXPECT_EQ(answer("_CRRecognition2 _channel nil \"x\""), "nil");
  // This folder has the file but no model parts, so the path resolves and it is the load that
  // fails. The expected log line names the folder without the file.
  folder.write("nomodel/model.conf", "model");
  EXPECT_EQ(answer("_CRRecognition2 _channel _checkpack \"nomodel/model.conf\" nil"), "nil");
  EXPECT_TRUE(log->contains("Speech recognition failed to load model in " + folder.at("nomodel") + "\n")) << log->text();
  EXPECT_TRUE(log->contains("_CRRecognition2 failed!\n"));
}

TEST_F(RecognitionNativesTest, AnswersOfALoadedObject) {
  ASSERT_EQ(evaluate("make _checkpack \"model/model.conf\""), 1) << log->text();
  ASSERT_EQ(evaluate("reco"), 1);
  ASSERT_NE(result(), NIL) << log->text();
  Recognition* r = zelm::objectOf<Recognition>(m, result());
  ASSERT_NE(r, nullptr);
  // The rows run in order on one object. The volume still reads -1 after being set to 5, because
  // setVolume does nothing and getVolume is fixed. A word needs a tag and a text, neither nil nor
  // empty, to be answered with 1.
  const struct {
    const char* expression;
    const char* answer;
  } rows[] = {
      {"_GetRecogntionVolume reco", "-1"},
      {"_SetRecogntionVolume reco 5", "1"},
      {"_GetRecogntionVolume reco", "-1"},
      {"_AddRecognitionWord reco \"\" \"yes\"", "nil"},
      {"_AddRecognitionWord reco \"t\" \"\"", "nil"},
      {"_AddRecognitionWord reco nil \"yes\"", "nil"},
      {"_AddRecognitionWord reco \"t\" \"yes\"", "1"},
      {"_ResetRecognitionWords reco", "1"},
      {"_FillRecognitionBuffer reco nil", "nil"},
      {"_FillRecognitionBuffer reco \"ab\"", "1"},
      {"_ClearRecognitionBuffer reco", "1"},
  };
  for (const auto& row : rows) EXPECT_EQ(answer(row.expression), row.answer) << row.expression;
  // The limit starts at 0.85, so the 0 of the first row shows that a negative value was stored as
  // 0, and the 0.3 before the nil row shows the same for nil.
  const struct {
    const char* value;
    float confidence;
  } confidences[] = {{"(0.0 -. 0.5)", 0}, {"0.3", 0.3f}, {"nil", 0}, {"0.0", 0}};
  for (const auto& c : confidences) {
    EXPECT_EQ(answer(std::string("_SetRecogntionWordsConfidence reco ") + c.value), "1") << c.value;
    EXPECT_FLOAT_EQ(r->confidence(), c.confidence) << c.value;
  }
  // `r` must not be used from here on; the checks below go through the script's `reco`.
  EXPECT_EQ(answer("_DSRecognition reco"), "1");
  EXPECT_TRUE(log->contains("ObjRecognition destroyed.\n"));
  // The old capture is ended before the new one is made. A plain assignment would construct the
  // new one first, and both would exist for a moment.
  log.reset();
  log = std::make_unique<LogCapture>();
  // `reco` still holds the destroyed object, which is not NIL: the answer is nil, but without the
  // NIL log line.
  for (const char* native : {"_GetRecogntionVolume reco", "_ClearRecognitionBuffer reco", "_DSRecognition reco"})
    EXPECT_EQ(answer(native), "nil") << native;
  EXPECT_FALSE(log->contains("ObjRecognition NIL\n"));
  EXPECT_EQ(answer("_ClearRecognitionBuffer nil"), "nil");
  EXPECT_TRUE(log->contains("ObjRecognition NIL\n"));
  log.reset();
  log = std::make_unique<LogCapture>();
  // Unlike the other natives tried here, _DSRecognition says nothing about a nil object.
  EXPECT_EQ(answer("_DSRecognition nil"), "nil");
  EXPECT_FALSE(log->contains("ObjRecognition NIL\n"));
}

TEST_F(RecognitionNativesTest, EventsReachTheirCallbacksWhileTheObjectLives) {
  ASSERT_EQ(evaluate("make _checkpack \"model/model.conf\""), 1) << log->text();
  ASSERT_EQ(evaluate("reco"), 1);
  Recognition* r = zelm::objectOf<Recognition>(m, result());
  ASSERT_NE(r, nullptr);
  // Taken while the object lives, because the late events below need it after the object has gone.
  const uint64_t serial = r->serial();
  auto text = [](const char* t) {
    auto record = std::make_unique<cbData>();
    record->text = t;
    return record;
  };
  // Posts straight to the sink, so the way from event to callback is tested without audio or the
  // kit.
  auto& sink = KernelRecognitionEvents::instance();
  sink.post(serial, RecognitionEvent::START, nullptr);
  sink.post(serial, RecognitionEvent::PARTIAL_TEXT, text("st"));
  sink.post(serial, RecognitionEvent::TEXTS_ALT, text("never"));
  sink.post(serial, RecognitionEvent::TEXT, text("stop"));
  sink.post(serial, RecognitionEvent::END, nullptr);
  runEventsFor(100);
  ASSERT_EQ(evaluate("heard"), 1);
  // START adds "<", the partial text " partial:" and "st", the text " text:" and "stop", and END
  // ">". The TEXTS_ALT event leaves no trace, although `alt` is registered for it.
  EXPECT_EQ(resultString(), "< partial:st text:stop>");
  ASSERT_EQ(evaluate("_DSRecognition reco"), 1);
  // The serial no longer names a live object, so these two events must reach no callback and leave
  // `heard` as it was.
  sink.post(serial, RecognitionEvent::TEXT, text("late"));
  sink.post(serial, RecognitionEvent::END, nullptr);
  runEventsFor(100);
  ASSERT_EQ(evaluate("heard"), 1);
  EXPECT_EQ(resultString(), "< partial:st text:stop>");
}

TEST(SpeechPackage, TheRowsOfTheTable) {
  // The array has the table's size: a name too many does not compile, and a missing one leaves a
  // null pointer that fails the comparison below. The order counts as well, since names are
  // compared by index.
  const char* names[speechNativeCount] = {
      "ObjSpeech", "ObjRecognition", "_CRSpeech", "_DSSpeech", "_SetSpeechText", "_AddSpeechText",
      "_SetSpeechVolume", "_GetSpeechVolume", "_SetSpeechRate", "_GetSpeechRate", "_PlaySpeech", "_PauseSpeech",
      "_ResumeSpeech", "_StopSpeech", "_CBSpeechStart", "_CBSpeechEnd", "_GetSpeechVoices", "_GetSpeechVoice",
      "_SetSpeechVoice", "_GetSpeechVoiceSampleRate", "_SetSpeechVoiceModel", "_CBSpeechWord", "_CBSpeechText",
      "_CBSpeechTextExt", "_CBSpeechPhoneme", "_CBSpeechViseme", "_CBSpeechVisemePreston", "_CBSpeechBuffer",
      "_CBSpeechCustom", "_CRRecognition", "_CRRecognition2", "_DSRecognition", "_FillRecognitionBuffer",
      "_ClearRecognitionBuffer", "_CBRecognitionEnd", "_CBRecognitionText", "_CBRecognitionPartialText",
      "_CBRecognitionTextsAlt", "_CBRecognitionStart", "_SetRecogntionVolume", "_GetRecogntionVolume",
      "_AddRecognitionWord", "_ResetRecognitionWords", "_SetRecogntionWordsConfidence"};
  for (int i = 0; i < speechNativeCount; ++i) {
    EXPECT_STREQ(speechNatives[i].name, names[i]) << i;
    // The first two rows are the types ObjSpeech and ObjRecognition; the others must carry a value
    // other than 0.
    if (i < 2)
      EXPECT_EQ(speechNatives[i].kind, NATIVE_TYPE) << i;
    else
      EXPECT_NE(speechNatives[i].value, 0) << names[i];
  }
}

}  // namespace
