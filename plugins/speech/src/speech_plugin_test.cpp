// The natives of ObjSpeech in the machine: their answers for NIL, destroyed and fresh objects, and
// events that reach an object which does not play, or is gone, calling nothing.
#include "speech_plugin.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "plugin_fixture.h"
#include "record_refusals.h"
#include "speech.h"
#include "speech_natives.h"

namespace {

// Runs the natives from compiled script code and reads their results and log lines. Each test
// starts with a fresh object in the script variable speech, whose text and buffer callbacks count
// into calls. The event tests bypass the synthesiser: they post straight to the kernel sink, let
// the machine handle events for a while and expect calls to be 0 still. No test sets a voice, so
// the answers are those of an object that has none.
class SpeechNativesTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("speech");
    ASSERT_EQ(compile("var calls = 0;;\n"
                      "typeof speech = ObjSpeech;;\n"
                      "fun onText(s, u, t) = set calls = calls + 1; 0;;\n"
                      "fun onBuffer(s, u, t) = set calls = calls + 1; 0;;\n"
                      "fun make() = set speech = _CRSpeech _channel;\n"
                      "  _CBSpeechText speech @onText 0; _CBSpeechBuffer speech @onBuffer 0; 0;;\n"),
              0)
        << log->text();
    // The object is made and its callbacks are bound after the script has compiled, through make,
    // which needs the variable and both functions.
    ASSERT_EQ(evaluate("make"), 1) << log->text();
  }
  // Gives a result as text. NIL is told apart first; then a set low bit marks a pointer, read as a
  // string, and a clear one an integer.
  std::string answer(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    if (result() == NIL) return "nil";
    return (result() & 1) ? resultString() : std::to_string(resultInt());
  }
};

TEST_F(SpeechNativesTest, AnswersOfAFreshObject) {
  const struct {
    const char* expression;
    const char* answer;
  } rows[] = {
      {"_GetSpeechVoiceSampleRate speech", "22050"},
      {"_SetSpeechRate speech 4", "1"},
      {"_GetSpeechRate speech", "3"},
      {"_SetSpeechRate speech nil", "nil"},
      {"_GetSpeechVoice speech", "nil"},
      {"_GetSpeechVoices speech 0", "nil"},
      {"_SetSpeechVoice speech \"\"", "nil"},
      {"_SetSpeechVoice speech \"bob\"", "1"},
      {"_SetSpeechVoiceModel speech nil", "nil"},
      {"_SetSpeechText speech nil", "1"},
      {"_AddSpeechText speech \"more\"", "1"},
      {"_PlaySpeech speech", "1"},
      {"_PauseSpeech speech", "1"},
      {"_ResumeSpeech speech", "1"},
      {"_StopSpeech speech", "1"},
      {"_SetSpeechVolume speech 3", "nil"},
      {"_GetSpeechVolume speech", "nil"},
  };
  // The rows run in order on one object and build on each other: the rate is set before it is
  // read, and text is waiting when _PlaySpeech comes.
  for (const auto& row : rows) EXPECT_EQ(answer(row.expression), row.answer) << row.expression;
  EXPECT_TRUE(log->contains("Voice file is NIL\n"));
  EXPECT_TRUE(log->contains("ObjSpeech Not implemented\n"));
  EXPECT_TRUE(log->contains("ObjSpeech NIL\n"));  // the NIL rate
}

TEST_F(SpeechNativesTest, NilAndDestroyedObjects) {
  const char* natives[] = {"_PlaySpeech", "_StopSpeech", "_GetSpeechRate", "_GetSpeechVoiceSampleRate", "_DSSpeech"};
  for (const char* native : natives) {
    // Each native gets a new log, so the line found is its own. The old capture is destroyed
    // first, because the assignment alone would make the second while the first still lives.
    log.reset();
    log = std::make_unique<LogCapture>();
    EXPECT_EQ(answer(std::string(native) + " nil"), "nil") << native;
    EXPECT_TRUE(log->contains("ObjSpeech NIL\n")) << native;
  }
  EXPECT_EQ(answer("_DSSpeech speech"), "1");
  EXPECT_TRUE(log->contains("ObjSpeech destroyed.\n"));
  log.reset();
  log = std::make_unique<LogCapture>();
  // The variable still holds the word of the destroyed object, and _DSSpeech is in the list too,
  // so destroying twice is covered.
  for (const char* native : natives) EXPECT_EQ(answer(std::string(native) + " speech"), "nil") << native;
  // Here lies the difference from NIL: a destroyed object gets the same answer without that line.
  EXPECT_FALSE(log->contains("ObjSpeech NIL\n")) << log->text();
}

// Every native of a speech or a recogniser handed words that are none: NIL and its line. (The
// callback natives bind through the kernel, which finds no object for such a word.)
TEST_F(SpeechNativesTest, WordsThatAreNoSpeechOrRecogniserAreRefused) {
  // These three do not log the usual refusal: the volume natives never look the object up, and
  // _SetSpeechRate turns a NIL rate away before it does.
  const std::map<std::string, std::string> lines = {{"_SetSpeechVolume", "ObjSpeech NIL\n"},
                                                    {"_GetSpeechVolume", "ObjSpeech Not implemented\n"},
                                                    {"_SetSpeechRate", "ObjSpeech NIL\n"}};
  const std::set<std::string> refusedByTheirArguments = {"_FillRecognitionBuffer", "_AddRecognitionWord"};
  std::vector<RecordNative> natives;
  for (RecordNative& row : firstArgumentTakers(speechNatives, speechNativeCount, {"ObjSpeech", "ObjRecognition"})) {
    const std::string name = row.name;
    // True for names that begin with "_CB", the callback natives.
    if (name.rfind("_CB", 0) == 0) continue;
    if (lines.count(name)) row.line = lines.at(name);
    row.logs = !refusedByTheirArguments.count(name);
    natives.push_back(row);
  }
  // Keeps the test from passing on a list that the filters have emptied.
  ASSERT_GE(natives.size(), 20u);
  expectRecordsRefused(m, *log, natives);
}

TEST_F(SpeechNativesTest, EventsOfAStoppedOrVanishedSpeechCallNothing) {
  ASSERT_EQ(evaluate("speech"), 1);
  Speech* speech = zelm::objectOf<Speech>(m, result());
  ASSERT_NE(speech, nullptr);
  // The serial is read while the object lives, as the pointer is no longer valid after _DSSpeech.
  const uint64_t serial = speech->serial();
  auto& sink = KernelSpeechEvents::instance();
  // Nothing called Play, so IsPlaying is false and the handlers drop this text and the buffer
  // after taking their records.
  sink.post(serial, SpeechEvent::TEXT, std::make_unique<cbData>(cbData{{}, "said", {}, 0}));
  sink.post(serial, SpeechEvent::BUFFER, std::make_unique<cbData>(cbData{{}, {}, "\1\2", 0}));
  runEventsFor(50);
  ASSERT_EQ(evaluate("_DSSpeech speech"), 1);
  // Now the serial finds no object. The handlers still run, take their records and return without
  // calling the script.
  sink.post(serial, SpeechEvent::BUFFER, std::make_unique<cbData>(cbData{{}, {}, "\1\2", 0}));
  sink.post(serial, std::make_unique<cbCustomEventData>(cbCustomEventData{"n", "v", 1}));
  sink.post(serial, SpeechEvent::START, 0);
  runEventsFor(50);
  ASSERT_EQ(evaluate("calls"), 1);
  EXPECT_EQ(resultInt(), 0);
}

// A VISEME event ends in ignoredEvent, and VISEME_PRESTON asks for a slot of its own, which this
// script leaves unbound. The function bound with _CBSpeechViseme is therefore reached by neither.
TEST_F(SpeechNativesTest, AVisemeCallbackAloneIsNeverCalled) {
  ASSERT_EQ(compile("fun onViseme(s, u, v) = set calls = calls + 1; 0;;\n"
                    "fun onlyViseme() = _CBSpeechViseme speech @onViseme 0; 0;;\n"),
            0)
      << log->text();
  ASSERT_EQ(evaluate("onlyViseme"), 1);
  ASSERT_EQ(evaluate("speech"), 1);
  Speech* speech = zelm::objectOf<Speech>(m, result());
  ASSERT_NE(speech, nullptr);
  auto& sink = KernelSpeechEvents::instance();
  sink.post(speech->serial(), SpeechEvent::VISEME, 0);
  sink.post(speech->serial(), SpeechEvent::VISEME_PRESTON, std::make_unique<cbData>(cbData{{{"MBP", 40}}, {}, {}, 0}));
  runEventsFor(50);
  ASSERT_EQ(evaluate("calls"), 1);
  EXPECT_EQ(resultInt(), 0);
}

}  // namespace
