// Recognition on the real kit and real speech: words made by our voice kit (and by the espeak-ng
// program) fed in 2048-byte pieces with silence around, heard in a grammar and in free speech, and
// the events scripts would see.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "kits/vosk/vosk_test_audio.h"
#include "plugin_fixture.h"
#include "recognition.h"

namespace {

// The recogniser's worker posts here while the test thread reads, so each method locks and the
// readers get copies rather than references.
class Events : public RecognitionEventSink {
 public:
  void post(uint64_t, RecognitionEvent e, std::unique_ptr<cbData> record) override {
    // Indexed by the enum's numeric value, so the order of the names must follow RecognitionEvent.
    static const char* names[] = {"END", "TEXT", "PARTIAL", "ALT", "START"};
    std::lock_guard<std::mutex> hold(lock_);
    // An event without a record is stored as its bare name, one with a record as name, space and
    // text: "END", but "TEXT stop".
    seen_.push_back(std::string(names[static_cast<int>(e)]) + (record ? " " + record->text : ""));
    changed_.notify_all();
  }
  void clear() {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.clear();
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }
  // Waits (bounded) until an END came; what was seen.
  std::vector<std::string> untilEnd(int ms = 8000) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate is tested before the first wait, so an END that is already there returns at
    // once. A timeout is no failure here: the caller gets the events so far and judges them.
    changed_.wait_for(hold, std::chrono::milliseconds(ms),
                      [&] { return std::find(seen_.begin(), seen_.end(), "END") != seen_.end(); });
    return seen_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
};

class RecognitionSpokenTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("speech");
    folder.write("model/model.conf", "model");
    for (const char* part : {"en-us", "cmudict-en-us.dict", "en-us.lm.bin", "en-us-phone.lm.bin"})
      ASSERT_EQ(symlink((std::string(ZELM_SPHINX_MODEL) + "/" + part).c_str(), folder.at(std::string("model/") + part).c_str()), 0);
  }
  std::unique_ptr<Recognition> make(const std::vector<std::string>& words) {
    auto r = std::make_unique<Recognition>(events, folder.at("model/model.conf"), "");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // method returns a pointer.
    EXPECT_TRUE(r->initializeObjects());
    for (const auto& w : words) r->AddWord("w", w);
    // Audio handed over before the worker took the word list would be dropped with the change.
    for (int i = 0; i < 500 && r->wordsPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return r;
  }
  // Hands the audio over in 2048-byte pieces, as fast as the worker takes it without the buffer
  // overflowing; then two seconds of silence.
  void feed(Recognition& r, const std::string& audio) {
    std::string all = audio + vosk_test::silence(2.0);
    for (size_t at = 0; at < all.size(); at += 2048) {
      // A piece goes in when at most 16384 bytes wait, so the buffer then holds no more than
      // 18432. The wait ends after about two seconds even if the worker stands still, so a stuck
      // worker can't hang the test.
      for (int i = 0; i < 1000 && r.bufferedBytes() > 16384; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      r.fillAudioBuffer(all.data() + at, std::min<size_t>(2048, all.size() - at));
    }
  }
  Events events;
  TempFolder folder;
};

TEST_F(RecognitionSpokenTest, GrammarWordsSaidAloneComeWithStartPartialsTextAndEnd) {
  const struct {
    const char* word;
    bool voiceKit;
  } rows[] = {{"yes", true}, {"no", true}, {"stop", true}, {"stop", false}, {"hello", false}};
  for (const auto& row : rows) {
    // The rows share one sink. The previous row's recogniser is already destroyed here, so none of
    // its events can arrive after the clearing.
    events.clear();
    auto r = make({"yes", "no", "hello", "goodbye", "stop"});
    feed(*r, row.voiceKit ? vosk_test::spoken(row.word) : vosk_test::spokenByProgram(row.word));
    std::vector<std::string> seen = events.untilEnd();
    r.reset();
    // START, at least one PARTIAL, TEXT and END make four. The check must be fatal, since the
    // lines below index the second and the last but one entry.
    ASSERT_GE(seen.size(), 4u) << row.word << ": " << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), "START") << row.word;
    EXPECT_EQ(seen[1].rfind("PARTIAL ", 0), 0u) << row.word;
    EXPECT_EQ(seen[seen.size() - 2], std::string("TEXT ") + row.word);
    EXPECT_EQ(seen.back(), "END");
    // Exactly one TEXT, so a word split into two recognised utterances fails although its last
    // events look right.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& e) { return e.rfind("TEXT", 0) == 0; }), 1);
  }
}

TEST_F(RecognitionSpokenTest, OtherWordsPostNoText) {
  for (const char* word : {"banana", "computer"}) {
    events.clear();
    auto r = make({"yes", "no", "hello", "goodbye", "stop"});
    feed(*r, vosk_test::spoken(word));
    // An END isn't required: if none comes, the wait ends after three seconds and the events so
    // far are checked.
    std::vector<std::string> seen = events.untilEnd(3000);
    r.reset();
    // START, PARTIAL and END are all allowed for a foreign word; only a TEXT is a false
    // recognition.
    for (const auto& e : seen) EXPECT_NE(e.rfind("TEXT", 0), 0u) << word << ": " << e;
  }
}

TEST_F(RecognitionSpokenTest, FreeSpeech) {
  // With no words nothing is added, so the recogniser runs without a grammar.
  auto r = make({});
  feed(*r, vosk_test::spoken("hello world"));
  std::vector<std::string> seen = events.untilEnd();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), "START");
  EXPECT_EQ(seen[seen.size() - 2], "TEXT hello world");
}

TEST_F(RecognitionSpokenTest, DestroyingDuringAnUtterancePostsNothing) {
  auto r = make({"yes", "no", "stop"});
  std::string audio = vosk_test::spoken("stop");
  // Feeding stops at the first event, so the recogniser is destroyed in the middle of the
  // utterance, before any closing silence.
  for (size_t at = 0; at < audio.size() && events.seen().empty(); at += 2048) {
    r->fillAudioBuffer(audio.data() + at, std::min<size_t>(2048, audio.size() - at));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int i = 0; i < 200 && events.seen().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Without an event no utterance would be open and the test would prove nothing; back() below
  // also needs a non-empty list.
  ASSERT_FALSE(events.seen().empty());
  size_t before = events.seen().size();
  r.reset();
  // Leaves time for a late post to show up before the count is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(events.seen().size(), before);
  EXPECT_NE(events.seen().back(), "END");
}

}  // namespace
