// Tests of Recognition: the audio buffer and the noise-floor calibration on a kit double, and the
// worker's events on a scripted double (equal partials, "[unk]", low confidences, word-list changes).
#include "recognition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

#include "plugin_fixture.h"

namespace {

// A kit double: every recogniser answers the scripted (accept, document) pairs in turn, one per fed
// block once voice came (the pre-roll aside); then 0 and an empty partial.
struct Script {
  // First what accept returns (1 closes the utterance, 0 leaves it open), then the document that
  // the result functions hand out for that block.
  std::deque<std::pair<int, std::string>> answers;
  std::string grammar;
  std::atomic<int> recognizers{0};  // counted on the worker, read by the test
  // Holds the current document. fakeResult returns a pointer into it, which stays good only until
  // the next accept assigns a new one.
  std::string last;
  // While `hold` is set, applying a grammar waits: the worker then takes no audio.
  std::mutex lock;
  std::condition_variable changed;
  // The test sets `hold`; the double sets `holding` while it waits in fakeGrm, which tells the
  // test that the worker has arrived there.
  bool hold = false, holding = false;
};
// One global serves every recogniser, because the kit is a table of plain function pointers
// without a context. Its state outlives a test, so SetUp has to clear it.
Script script;
std::string modelFolder;
VoskModel* fakeModel(const char* path) {
  modelFolder = path;
  // An empty path plays the model that fails to load. Otherwise the address of `script` is a mere
  // non-null handle: the double never reads through it.
  return *path ? reinterpret_cast<VoskModel*>(&script) : nullptr;
}
void fakeModelFree(VoskModel*) {}
VoskRecognizer* fakeNew(VoskModel*, float) {
  ++script.recognizers;
  return reinterpret_cast<VoskRecognizer*>(&script);
}
void fakeFree(VoskRecognizer*) {}
void fakeReset(VoskRecognizer*) {}
void fakeGrm(VoskRecognizer*, const char* g) {
  std::unique_lock<std::mutex> hold(script.lock);
  script.grammar = g;
  script.holding = true;
  script.changed.notify_all();
  // Waiting gives up the lock, so the test can see `holding` and later clear `hold`. With `hold`
  // unset the call returns at once.
  script.changed.wait(hold, [] { return !script.hold; });
  script.holding = false;
}
void fakeWords(VoskRecognizer*, int) {}
int fakeAccept(VoskRecognizer*, const char*, int size) {
  // The pre-roll is told by its size alone and uses up no answer, so the first scripted answer
  // meets the first 2048-byte block. Blocks fed by the tests must therefore never be 6400 bytes
  // long.
  if (size == 6400) return 0;  // the pre-roll, before each utterance's blocks
  if (script.answers.empty()) {
    script.last = "{\"partial\": \"\"}";
    return 0;
  }
  auto a = script.answers.front();
  script.answers.pop_front();
  // Set before returning, since the worker asks for the document after it has seen the accept
  // value.
  script.last = a.second;
  return a.first;
}
const char* fakeResult(VoskRecognizer*) { return script.last.c_str(); }
// Filled by position, so the order must match RecognitionKit. Both document slots share
// fakeResult: the script alone decides whether a document is a partial or a result.
const RecognitionKit fakeKit{fakeModel, fakeModelFree, fakeNew,   fakeFree,   fakeReset, fakeGrm,
                             fakeWords, fakeWords,     fakeAccept, fakeResult, fakeResult};

class Sink : public RecognitionEventSink {
 public:
  void post(uint64_t, RecognitionEvent e, std::unique_ptr<cbData> record) override {
    std::lock_guard<std::mutex> hold(lock);
    static const char* names[] = {"END", "TEXT", "PARTIAL", "ALT", "START"};
    events.push_back(std::string(names[static_cast<int>(e)]) + (record ? " " + record->text : ""));
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> hold(lock);
    return events;
  }
  std::mutex lock;
  std::vector<std::string> events;
};

class RecognitionTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("speech");
    script.answers.clear();
    script.grammar.clear();
    script.recognizers = 0;
    script.hold = script.holding = false;
  }
  std::string loud(size_t bytes) {
    std::string s(bytes, '\0');
    for (size_t i = 0; i + 1 < bytes; i += 2) s[i + 1] = (i / 2) % 2 ? 0x40 : static_cast<char>(0xC0);
    return s;
  }
  // Waits until the sink saw `n` events (bounded), then lets the worker settle a little.
  std::vector<std::string> waitFor(size_t n) {
    // Waits about three seconds at most. On a timeout the shorter list is returned, and the
    // caller's comparison fails and prints it.
    for (int i = 0; i < 300 && sink.seen().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sink.seen();
  }
  Sink sink;
};

TEST_F(RecognitionTest, TheModelFolderIsThePathUpToItsLastSeparator) {
  // No separator in the path gives an empty folder, which the double refuses; the log line
  // therefore ends in "in " with nothing after it.
  Recognition none(sink, "final.mdl", "", fakeKit);
  EXPECT_FALSE(none.initializeObjects());
  EXPECT_TRUE(log->contains("Speech recognition failed to load model in \n"));
  EXPECT_EQ(modelFolder, "");
  Recognition loaded(sink, "models/fr/am/final.mdl", "", fakeKit);
  EXPECT_TRUE(loaded.initializeObjects());
  EXPECT_EQ(modelFolder, "models/fr/am");
  // initializeObjects() isn't called here, yet the folder has changed: the constructor itself
  // loads the model. A backslash counts as a separator too.
  Recognition windows(sink, "models\\fr\\final.mdl", "", fakeKit);
  EXPECT_EQ(modelFolder, "models\\fr");
  Recognition deprecated(sink, fakeKit);
  EXPECT_FALSE(deprecated.initializeObjects());
}

// A recogniser whose worker stands still in a grammar change until release().
class HeldRecognitionTest : public RecognitionTest {
 protected:
  void SetUp() override {
    RecognitionTest::SetUp();
    // Must be set before AddWord, or the worker could pass through fakeGrm and start taking the
    // audio that these tests want to find in the buffer.
    script.hold = true;
    r = std::make_unique<Recognition>(sink, "m/x", "", fakeKit);
    r->AddWord("t", "word");
    std::unique_lock<std::mutex> hold(script.lock);
    // The worker may have reached fakeGrm before this wait begins; the predicate catches that
    // case, where a bare wait would miss the notification.
    ASSERT_TRUE(script.changed.wait_for(hold, std::chrono::seconds(10), [] { return script.holding; }));
  }
  void TearDown() override {
    // Comes first so that the worker can leave fakeGrm before its recogniser is destroyed.
    release();
    r.reset();
    RecognitionTest::TearDown();
  }
  void release() {
    std::lock_guard<std::mutex> hold(script.lock);
    script.hold = false;
    script.changed.notify_all();
  }
  void fill(const std::string& bytes) { r->fillAudioBuffer(bytes.data(), bytes.size()); }
  std::unique_ptr<Recognition> r;
};

TEST_F(HeldRecognitionTest, AnAppendPastTheMostKeepsOnlyTheNewBytes) {
  // 30000 and 40000 bytes together are more than the buffer takes. The older 30000 are dropped
  // whole, not trimmed to fit, so exactly the second piece remains.
  fill(std::string(30000, '\1'));
  fill(std::string(40000, '\2'));
  EXPECT_EQ(r->bufferedAudio(), std::vector<char>(40000, '\2'));
  EXPECT_EQ(script.grammar, "[\"word\", \"[unk]\"]");
}

TEST_F(HeldRecognitionTest, TooLittleAudioMakesNoCalibrationAttempt) {
  // One byte short of the 6400 that an attempt needs, so the threshold keeps its starting value.
  // The single byte below completes the amount: what counts is the audio gathered over calls, not
  // the size of one call.
  fill(std::string(6399, '\0'));
  EXPECT_FALSE(r->isCalibrated());
  EXPECT_FLOAT_EQ(r->threshold(), 0.00018f);
  fill(std::string(1, '\0'));
  EXPECT_TRUE(r->isCalibrated());
}

TEST_F(HeldRecognitionTest, DigitalSilenceTakesTheLowestFloor) {
  fill(std::string(6400, '\0'));
  EXPECT_TRUE(r->isCalibrated());
  // Zeros have no energy, and a floor of 0 would give a threshold of 0. The floor is raised to
  // 0.00005, and the threshold is 1.5 times that, 0.000075.
  EXPECT_FLOAT_EQ(r->noiseFloorValue(), 0.00005f);
  EXPECT_FLOAT_EQ(r->threshold(), 0.000075f);
}

TEST_F(HeldRecognitionTest, FiveLoudAttemptsFallBackToTheQuietestSeen) {
  // Samples of alternating sign and equal size, low byte first, so the mean square is exactly the
  // square of amplitude / 32768. For 0x2000 that is 0.25 * 0.25 = 0.0625, for 0x1000 0.125 * 0.125
  // = 0.015625.
  auto loud = [](int amplitude) {
    std::string bytes(6400, '\0');
    for (size_t i = 0; i < bytes.size(); i += 2) {
      int16_t s = static_cast<int16_t>((i / 2) % 2 ? amplitude : -amplitude);
      bytes[i] = static_cast<char>(s & 0xFF);
      bytes[i + 1] = static_cast<char>((s >> 8) & 0xFF);
    }
    return bytes;
  };
  fill(loud(0x2000));  // 0.0625
  // Attempts 2 to 4: each further 6400 bytes make one more attempt, and all of them stay above the
  // acceptable 0.0008.
  for (int i = 0; i < 3; ++i) {
    fill(loud(0x1000));  // 0.015625
    EXPECT_FALSE(r->isCalibrated());
  }
  EXPECT_TRUE(log->contains("Speech calibration: quietest region 0.062500 exceeds max acceptable 0.000800 (attempt 1)\n"));
  EXPECT_TRUE(log->contains("Speech calibration: quietest region 0.015625 exceeds max acceptable 0.000800 (attempt 4)\n"));
  // The fifth attempt gives up and takes the lowest value seen, 0.015625 rather than the first
  // 0.0625. It logs the fallback line in place of another "exceeds" line.
  fill(loud(0x1000));
  EXPECT_TRUE(r->isCalibrated());
  EXPECT_TRUE(log->contains("Speech calibration: using fallback noise floor 0.015625 after 5 attempts\n")) << log->text();
  EXPECT_FALSE(log->contains("(attempt 5)"));
  EXPECT_FLOAT_EQ(r->threshold(), 0.015625f * 1.5f);
}

TEST_F(RecognitionTest, EqualPartialsPostOnceAndALowConfidencePostsOnlyTheEnd) {
  // One answer per block. Block 1 posts START and PARTIAL st; 2 repeats it and 3 is only "[unk]",
  // so both are silent; 4 has 0.84, below the limit, and posts just END. Blocks 5 and 6 hold
  // nothing but "[unk]" and open no utterance at all. Block 7 posts START and PARTIAL yes, and 8
  // with 0.85, which is enough, TEXT yes and END.
  script.answers = {{0, "{\"partial\": \"st\"}"},
                    {0, "{\"partial\": \"st\"}"},
                    {0, "{\"partial\": \"[unk]\"}"},
                    {1, "{\"text\": \"stop\", \"result\": [{\"word\": \"stop\", \"conf\": 0.84}]}"},
                    {0, "{\"partial\": \"[unk]\"}"},
                    {1, "{\"text\": \"[unk]\"}"},
                    {0, "{\"partial\": \"yes\"}"},
                    {1, "{\"text\": \"yes\", \"result\": [{\"word\": \"yes\", \"conf\": 0.85}]}"}};
  Recognition r(sink, "m/x", "", fakeKit);
  r.AddWord("t", "stop");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the grammar goes in first
  std::string voice(2048 * 8, '\0');
  // Only the high bytes are set, giving samples of 8192 and -8192. Their mean square of 0.0625 is
  // far above the starting threshold of 0.00018, so the blocks count as voice.
  for (size_t i = 0; i < voice.size(); i += 2) voice[i + 1] = (i / 2) % 2 ? 0x20 : static_cast<char>(0xE0);
  r.fillAudioBuffer(voice.data(), voice.size());
  EXPECT_EQ(waitFor(7), (std::vector<std::string>{"START", "PARTIAL st", "END", "START", "PARTIAL yes", "TEXT yes", "END"}));
}

TEST_F(RecognitionTest, EmptyingTheWordsAfterAPartialEndsTheUtteranceWithAFreeRecogniser) {
  // No answer closes the utterance, so an END can come only from the change of words.
  script.answers = {{0, "{\"partial\": \"st\"}"}};
  Recognition r(sink, "m/x", "", fakeKit);
  r.AddWord("t", "stop");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string voice(2048, '\0');
  for (size_t i = 0; i < voice.size(); i += 2) voice[i + 1] = (i / 2) % 2 ? 0x20 : static_cast<char>(0xE0);
  r.fillAudioBuffer(voice.data(), voice.size());
  ASSERT_EQ(waitFor(2).size(), 2u);
  int before = script.recognizers;
  r.ResetWords();
  EXPECT_EQ(waitFor(3), (std::vector<std::string>{"START", "PARTIAL st", "END"}));
  // The END may be posted before the new recogniser is made, so the counter is polled rather than
  // read once.
  for (int i = 0; i < 300 && script.recognizers == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(script.recognizers, before + 1);
}

}  // namespace
